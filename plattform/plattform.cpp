#include "plattform/plattform.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>
#include <utility>
#include <variant>

namespace wh::plattform {

namespace {

// `fertig` as a backend may call it: only its first call counts, and one made before `zeigen` has returned
// waits for the event loop.
template <typename Wert>
void einmalDanach(Plattform& plattform, std::function<void(Wert)> fertig,
                  const std::function<void(std::function<void(Wert)>)>& zeigen) {
    struct Offen {
        std::function<void(Wert)> fertig;
        bool imAufruf = true;
    };
    // Shared because std::function copies its callable: every copy the backend keeps must see the
    // same `fertig` and the same flag.
    auto offen = std::make_shared<Offen>();
    offen->fertig = std::move(fertig);
    zeigen([&plattform, offen](Wert wert) {
        // Emptied before it is run, so a second report, even one made from inside the callback,
        // finds nothing to call.
        std::function<void(Wert)> ausstehend = std::exchange(offen->fertig, nullptr);
        if (!ausstehend) {
            return;
        }
        if (offen->imAufruf) {
            plattform.spaeter([ausstehend = std::move(ausstehend), wert = std::move(wert)] { ausstehend(wert); });
        } else {
            ausstehend(std::move(wert));
        }
    });
    // From here on a report runs the callback directly, without the detour through spaeter.
    offen->imAufruf = false;
}

// Finds the record of one running download among a window's.
auto mitKennung(DownloadKennung download) {
    return [download](const auto& laufend) { return laufend.kennung == download; };
}

}  // namespace

Fenstergroesse passendeGroesse(Rahmen gewuenscht, Rahmen arbeitsflaeche, Rahmen zusatz) {
    // Not even a point of content would be no window at all.
    auto passend = [](double wunsch, double platz) { return std::max(1.0, std::min(wunsch, platz)); };
    // With a work area of 1280 x 800 and an addition of 0 x 60, 1280 x 740 is left: a wanted 1320
    // x 880 becomes 1280 x 740, and the minimum stays 640 x 480.
    const Rahmen platz{arbeitsflaeche.breite - zusatz.breite, arbeitsflaeche.hoehe - zusatz.hoehe};
    const Rahmen kleinste{640, 480};
    return {{passend(gewuenscht.breite, platz.breite), passend(gewuenscht.hoehe, platz.hoehe)},
            {passend(kleinste.breite, platz.breite), passend(kleinste.hoehe, platz.hoehe)}};
}

Downloadende downloadEnde(const Downloadschluss& schluss) {
    if (schluss.abgebrochen) {
        return {Downloadausgang::Abgebrochen, {}};
    }
    if (schluss.fehler) {
        return {Downloadausgang::Fehlgeschlagen, *schluss.fehler, true};
    }
    auto ungekodiert = [](const std::string& kodierung) {
        constexpr std::string_view keine = "identity";
        return std::equal(kodierung.begin(), kodierung.end(), keine.begin(), keine.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (schluss.laenge && (!schluss.kodierung || ungekodiert(*schluss.kodierung)) &&
        schluss.erhalten < *schluss.laenge) {
        return {Downloadausgang::Fehlgeschlagen,
                "Die Netzwerkverbindung wurde unterbrochen: " + std::to_string(schluss.erhalten) + " von " +
                    std::to_string(*schluss.laenge) + " Bytes sind angekommen."};
    }
    return {Downloadausgang::Fertig, {}};
}

std::size_t Plattform::downloadNamensgrenze(const std::string& ordner) {
    // pathconf answers -1 both on an error and when there is no limit.
    long grenze = pathconf(ordner.c_str(), _PC_NAME_MAX);
    // Without an answer the folder is taken to allow what the usual file systems do.
    return grenze > 0 ? static_cast<std::size_t>(grenze) : NAME_MAX;
}

AlarmAntwort Plattform::alarmModal(const Alarm& alarm) {
    // Counted, not flagged: an alert may come up while another waits (a failed download reported from inside
    // the close question), and the commands stay held until the outermost one is answered.
    struct Zaehler {
        int& stand;
        explicit Zaehler(int& s) : stand(++s) {}
        Zaehler(const Zaehler&) = delete;
        Zaehler& operator=(const Zaehler&) = delete;
        // Runs on an exception from modalZeigen too, so commands don't stay blocked.
        ~Zaehler() { --stand; }
    } offen(modaleAlarme_);
    return modalZeigen(alarm);
}

Fenster::Fenster(const Plattform& plattform, FensterDelegate& delegate, bool aufAnfrage)
    : plattform_(plattform), delegate_(&delegate), bereit_(!aufAnfrage) {}

Fenster::Fenster(const Plattform& plattform) : plattform_(plattform), delegate_(nullptr), bereit_(true) {}

void Fenster::nachVorne() {
    offen_ = true;
    gewuenscht_ = true;
    if (bereit_) {
        zeigen();
    }
}

void Fenster::bereitMelden() {
    if (std::exchange(bereit_, true)) {
        return;
    }
    if (gewuenscht_) {
        zeigen();
    }
}

void Fenster::schliessen() {
    gewuenscht_ = false;
    // A sheet's answer is for the window as it was; and the delegate hears of the close only once it is hidden.
    blaetterAbbrechen();
    verbergen();
    geschlossenMelden();
}

void Fenster::geschlossenMelden() {
    if (std::exchange(offen_, false) && delegate_ != nullptr) {
        delegate_->wirdGeschlossen();
    }
}

void Fenster::neuLaden() {
    // A web process that runs a script without end takes no reload; ended, it is started afresh, and the end of
    // the old one reloads the page.
    if (!imProzessende_ && !webProzessReagiert()) {
        webProzessBeenden();
        return;
    }
    seiteNeuLaden();
}

void Fenster::reagiertNichtMelden() {
    if (!imProzessende_ && !webProzessReagiert() && delegate_ != nullptr) {
        delegate_->webProzessReagiertNicht();
    }
}

void Fenster::prozessEndeMelden() {
    if (delegate_ == nullptr) {
        return;
    }
    // Cleared again however the delegate's call ends.
    struct Dabei {
        bool& stand;
        explicit Dabei(bool& s) : stand(s = true) {}
        Dabei(const Dabei&) = delete;
        Dabei& operator=(const Dabei&) = delete;
        ~Dabei() { stand = false; }
    } dabei(imProzessende_);
    delegate_->webProzessBeendet();
}

void Fenster::downloadBegonnenMelden(DownloadKennung download) {
    laufendeDownloads_.push_back({download, {}});
    if (delegate_ != nullptr) {
        delegate_->downloadBegonnen(download);
    }
}

Fenster::LaufenderDownload* Fenster::laufender(DownloadKennung download) {
    auto stelle = std::find_if(laufendeDownloads_.begin(), laufendeDownloads_.end(), mitKennung(download));
    return stelle != laufendeDownloads_.end() ? &*stelle : nullptr;
}

bool Fenster::downloadLaeuft(DownloadKennung download) const {
    return std::any_of(laufendeDownloads_.begin(), laufendeDownloads_.end(), mitKennung(download));
}

std::string Fenster::downloadZielErfragen(DownloadKennung download, const std::string& vorgeschlagenerName) {
    if (delegate_ == nullptr) {
        return {};
    }
    std::string ziel = delegate_->downloadZiel(download, vorgeschlagenerName);
    if (LaufenderDownload* laufend = laufender(download)) {
        laufend->ziel = ziel;
    }
    return ziel;
}

void Fenster::downloadFortschrittMelden(DownloadKennung download, std::uint64_t erhalten, std::uint64_t gesamt) {
    const LaufenderDownload* laufend = laufender(download);
    if (laufend != nullptr && !laufend->ziel.empty() && delegate_ != nullptr) {
        delegate_->downloadFortschritt(download, erhalten, gesamt);
    }
}

void Fenster::downloadEndeMelden(DownloadKennung download, const Downloadende& ende) {
    // Forgotten before the delegate hears it: what the delegate does about it may end the download once more.
    LaufenderDownload* laufend = laufender(download);
    if (laufend == nullptr) {
        return;
    }
    const std::string ziel = std::move(laufend->ziel);
    std::erase_if(laufendeDownloads_, mitKennung(download));
    // Removed before anyone hears of the end: the failure's alert may run the event loop, and the user must not
    // find half a file meanwhile. A failure that the view reported leaves the file to the view (see
    // Downloadende::vonDerAnsicht).
    if (ende.ausgang != Downloadausgang::Fertig && !ende.vonDerAnsicht && !ziel.empty()) {
        ::unlink(ziel.c_str());
    }
    if (delegate_ == nullptr) {
        return;
    }
    switch (ende.ausgang) {
        case Downloadausgang::Fertig:
            delegate_->downloadFertig(download);
            break;
        case Downloadausgang::Fehlgeschlagen:
            delegate_->downloadFehlgeschlagen(download, ende.fehlertext);
            break;
        case Downloadausgang::Abgebrochen:
            delegate_->downloadAbgebrochen(download);
            break;
    }
}

void Fenster::downloadAbbrechen(DownloadKennung download) {
    if (!downloadLaeuft(download)) {
        return;
    }
    downloadStoppen(download);
    const std::weak_ptr<char> lebt = lebt_;
    const auto frist = plattform_.jetzt() + downloadAbbruchfrist;
    while (downloadLaeuft(download) && plattform_.jetzt() < frist) {
        const bool weiter = ereignisseAbwarten(frist);
        // What ran meanwhile released the window: its release ended its downloads.
        if (lebt.expired()) {
            return;
        }
        if (!weiter) {
            break;
        }
    }
    // No end came in time, or none can come: the download counts as cancelled all the same.
    downloadEndeMelden(download, {Downloadausgang::Abgebrochen, {}});
}

// Follows `innere_` to the innermost platform, whose list counts. Hidden windows are skipped but
// keep their place for when they show again.
Fenster* Plattform::schluesselFenster() {
    const Plattform* quelle = this;
    while (quelle->innere_ != nullptr) {
        quelle = quelle->innere_;
    }
    for (Fenster* fenster : quelle->zuletztVorne_) {
        if (fenster->sichtbar()) {
            return fenster;
        }
    }
    return nullptr;
}

void Plattform::fensterVorne(Fenster& fenster) {
    // Removed first, so that a window is listed once: A, B, C becomes C, A, B when C comes to the
    // front.
    fensterAbgemeldet(fenster);
    zuletztVorne_.insert(zuletztVorne_.begin(), &fenster);
}

void Plattform::fensterAbgemeldet(Fenster& fenster) {
    // The list holds bare pointers, so a window must be taken out before it is destroyed; an
    // unlisted one changes nothing.
    std::erase(zuletztVorne_, &fenster);
}

void Plattform::alarmAlsBlatt(Fenster& fenster, const Alarm& alarm, std::function<void(AlarmAntwort)> fertig) {
    // An empty callback is passed on empty; wrapped by einmalDanach it would look to the backend
    // as if somebody waited.
    if (!fertig) {
        blattZeigen(fenster, alarm, {});
        return;
    }
    einmalDanach<AlarmAntwort>(*this, std::move(fertig), [&](std::function<void(AlarmAntwort)> weiter) {
        blattZeigen(fenster, alarm, std::move(weiter));
    });
}

void Plattform::dateiauswahlAlsBlatt(Fenster& fenster, bool mehrere, std::function<void(Dateiwahl)> fertig) {
    if (!fertig) {
        dateiauswahlZeigen(fenster, mehrere, {});
        return;
    }
    einmalDanach<Dateiwahl>(*this, std::move(fertig), [&](std::function<void(Dateiwahl)> weiter) {
        dateiauswahlZeigen(fenster, mehrere, std::move(weiter));
    });
}

bool Plattform::ausloesen(const std::function<void()>& befehl) {
    if (modalOffen() || !befehl) {
        return false;
    }
    befehl();
    return true;
}

bool Plattform::zeileAusloesen(Zeilenaktion aktion) {
    if (const auto* befehl = std::get_if<std::function<void()>>(&aktion)) {
        return ausloesen(*befehl);
    }
    if (const auto* standard = std::get_if<StandardAktion>(&aktion)) {
        // Capturing by reference is enough, because ausloesen runs the command before it returns.
        return ausloesen([&] { standardAusfuehren(*standard); });
    }
    return false;
}

bool Plattform::beendenWennGewollt(AppDelegate* delegate) {
    if (delegate != nullptr && !delegate->sollBeenden()) {
        return false;
    }
    beenden();
    return true;
}

bool Plattform::wiedergestartet(AppDelegate& delegate, const std::function<void()>& einblenden,
                                const std::function<bool()>& sichtbar) {
    return ausloesen([&] {
        // The key window is chosen among the windows that show, so the hidden ones come back first.
        einblenden();
        if (Fenster* schluessel = schluesselFenster()) {
            schluessel->nachVorne();
        }
        delegate.wiedereroeffnet(sichtbar());
    });
}

void Hakenzeile::zustandSetzen(bool an) {
    // Stored first, since zustandZeigen reads it. An unchanged state is shown again as well.
    zustand_ = an;
    zustandZeigen();
}

namespace {

// Bytes of a character beyond ASCII are never below 0x80, so an offset found here always begins a character.
bool buchstabe(char c) {
    return static_cast<unsigned char>(c) < 0x80 && std::isalnum(c) != 0;
}

// The letter of `titel` for its access key that no title before it took (`vergeben`, in lower case): first a
// word's first letter, then a capital inside a name ("WettkampfHaus"), then any letter.
std::optional<std::size_t> zugriffstaste(const std::string& titel, const std::string& vergeben) {
    const auto rang = [&titel](std::size_t i) {
        if (i == 0 || (static_cast<unsigned char>(titel[i - 1]) < 0x80 && !buchstabe(titel[i - 1]))) {
            return 0;
        }
        return std::isupper(titel[i]) != 0 && std::islower(titel[i - 1]) != 0 ? 1 : 2;
    };
    for (int gesucht = 0; gesucht <= 2; ++gesucht) {
        for (std::size_t i = 0; i < titel.size(); ++i) {
            const char c = titel[i];
            if (buchstabe(c) && vergeben.find(static_cast<char>(std::tolower(c))) == std::string::npos &&
                rang(i) == gesucht) {
                return i;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::optional<std::size_t>> zugriffstasten(const std::vector<std::string>& titel) {
    std::vector<std::optional<std::size_t>> stellen;
    std::string vergeben;
    for (const std::string& t : titel) {
        const std::optional<std::size_t> stelle = zugriffstaste(t, vergeben);
        if (stelle) {
            vergeben += static_cast<char>(std::tolower(t[*stelle]));
        }
        stellen.push_back(stelle);
    }
    return stellen;
}

}  // namespace wh::plattform
