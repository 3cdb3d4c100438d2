#include "browser/browserfenster.h"

#include <sys/stat.h>

#include <set>
#include <string_view>
#include <utility>

#include "browser/downloads.h"
#include "browser/entscheidungen.h"
#include "browser/seitendialoge.h"

namespace wh {

namespace {

// lstat does not follow a symbolic link, so a link whose target is missing still counts as a taken
// name. A failed call counts as free.
bool vorhanden(const std::string& pfad) {
    struct stat info {};
    return lstat(pfad.c_str(), &info) == 0;
}

// What stays of a window whose platform window and web view were released: its title. It shows nothing, and
// every call that would change or load something does nothing.
class GeschlossenesFenster final : public plattform::Fenster {
public:
    GeschlossenesFenster(const plattform::Plattform& plattform, std::string titel)
        : Fenster(plattform), titel_(std::move(titel)) {}
    void titelSetzen(const std::string&) override {}
    std::string titel() const override { return titel_; }
    bool sichtbar() const override { return false; }
    void laden(const std::string&, double) override {}
    void downloadZeigen(plattform::DownloadKennung, const plattform::Downloadzeile&) override {}
    void downloadAusblenden(plattform::DownloadKennung) override {}
    std::string adresse() const override { return {}; }
    void webProzessBeenden() override {}

private:
    void zeigen() override {}
    void blaetterAbbrechen() override {}
    void verbergen() override {}
    void seiteNeuLaden() override {}
    bool webProzessReagiert() const override { return true; }
    // It has no downloads: none ever began in it.
    void downloadStoppen(plattform::DownloadKennung) override {}
    bool ereignisseAbwarten(std::chrono::steady_clock::time_point) override { return false; }

    std::string titel_;
};

plattform::FensterParameter parameterFuer(const std::string& titel, plattform::Rahmen rahmen) {
    plattform::FensterParameter parameter;
    parameter.titel = titel;
    parameter.rahmen = rahmen;
    return parameter;
}

}  // namespace

std::string startUrl(std::uint16_t port, const std::string& pfad) {
    return "http://127.0.0.1:" + std::to_string(port) + pfad;
}

std::optional<std::string> aufPort(const std::string& url, std::uint16_t alt, std::uint16_t neu) {
    const std::string anfang = startUrl(alt, "");
    if (!url.starts_with(anfang)) {
        return std::nullopt;
    }
    const std::string rest = url.substr(anfang.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') {
        return std::nullopt;
    }
    return startUrl(neu, rest);
}

void Browserfenster::serverGewechselt(std::uint16_t neuerPort, bool neuLaden) {
    // While a move waits, the page still comes from the port in umzugVon_, not from port_. If the
    // server goes from 5000 to 5001 and then 5002 during one dialog, umzugVon_ stays 5000 and
    // umziehen still recognises the page's address.
    const std::uint16_t seite = umzugVon_.value_or(port_);
    // Set before the early return, so that windows made later by neuesFenster use the new port in
    // any case.
    port_ = neuerPort;
    if (freigegeben_ || geschlossen_ || (!neuLaden && seite == neuerPort && !umzugVon_)) {
        return;
    }
    umzugVon_ = seite;
    if (offeneSeitendialoge_ > 0) {
        // A load now would end the page's dialog under the user's hands; the page follows once it is answered.
        return;
    }
    umziehen();
}

// Needs a value in umzugVon_, which both callers ensure. It is cleared before the load; a page
// that is not from the old port, such as about:blank, stays as it is.
void Browserfenster::umziehen() {
    const std::uint16_t seite = *std::exchange(umzugVon_, std::nullopt);
    if (const std::optional<std::string> ziel = aufPort(fenster_->adresse(), seite, port_)) {
        fenster_->laden(*ziel, 60.0);
    }
}

auto Browserfenster::seitendialogOeffnen() {
    ++offeneSeitendialoge_;
    return [this, lebt = std::weak_ptr<bool>(lebt_)] {
        if (lebt.expired()) {
            return;
        }
        --offeneSeitendialoge_;
        if (offeneSeitendialoge_ == 0 && umzugVon_ && !freigegeben_ && !geschlossen_) {
            umziehen();
        }
    };
}

// umfeld_ is declared before plattform_ and so is initialised first; plattform_ must read the
// member, because the parameter has been moved from. konfig also fixes the origin, which later
// decides whether the page may close the window.
Browserfenster::Browserfenster(std::shared_ptr<Fensterumfeld> umfeld, std::uint16_t port, const std::string& pfad,
                               const std::string& titel, plattform::WebKonfig* konfig, plattform::Rahmen rahmen)
    : umfeld_(std::move(umfeld)),
      plattform_(umfeld_->plattform),
      port_(port),
      herkunft_(konfig != nullptr ? Herkunft::Seite : Herkunft::Shell) {
    plattform::FensterParameter parameter = parameterFuer(titel, rahmen);
    parameter.spurlos = spurlos(pfad);
    fenster_ = plattform_.fensterErzeugen(parameter, *this, konfig);
    if (konfig == nullptr) {
        std::string url = startUrl(port_, pfad);
        if (gueltigeUrl(url)) {
            fenster_->laden(url, 60.0);
        }
    }
    fenster_->nachVorne();
}

void Browserfenster::vorbereiten(plattform::Plattform& plattform, const std::string& titel, plattform::Rahmen rahmen) {
    plattform.fensterVorbereiten(parameterFuer(titel, rahmen));
}

// The set is shared, so entries left behind would keep their names taken for the other windows.
// lebt_ is the last member declared and is destroyed first; callbacks holding a weak pointer then
// see that the window is gone.
Browserfenster::~Browserfenster() {
    for (const auto& [download, ziel] : downloadZiele_) {
        umfeld_->laufendeZiele.erase(ziel);
    }
}

bool Browserfenster::sollSchliessen() {
    if (!vorSchliessen_) {
        return true;
    }
    // The question may run a loop of its own, in which anything can close this window; its release waits for
    // the answer, because the platform's close is still under way.
    ++offeneFragen_;
    bool antwort = vorSchliessen_();
    --offeneFragen_;
    freigabeVormerken();
    return antwort;
}

void Browserfenster::wirdGeschlossen() {
    geschlossen_ = true;
    if (!laufendeDownloads_.empty()) {
        // The page stops as in any browser's closed window; the view itself stays until its downloads have
        // ended, because they run in it.
        fenster_->laden("about:blank", 0);
    }
    freigabeVormerken();
    if (umfeld_->besitzer != nullptr) {
        umfeld_->besitzer->fensterGeschlossen();
    }
}

void Browserfenster::freigabeVormerken() {
    // vorgemerkt_ lets only one release wait at a time, whichever callers arrive.
    if (!geschlossen_ || vorgemerkt_ || freigegeben_ || offeneFragen_ > 0 || !laufendeDownloads_.empty()) {
        return;
    }
    vorgemerkt_ = true;
    std::weak_ptr<bool> lebt = lebt_;
    plattform_.spaeter([this, lebt] {
        if (!lebt.expired()) {
            freigeben();
        }
    });
}

void Browserfenster::freigeben() {
    vorgemerkt_ = false;
    if (fenster_->sichtbar()) {
        // Shown again before the release came: it is an open window once more.
        geschlossen_ = false;
        return;
    }
    if (offeneFragen_ > 0 || !laufendeDownloads_.empty()) {
        return;
    }
    // Releasing the platform window ends its web view, the view's buffers and, unless a related view still uses
    // it, its web process.
    fenster_ = std::make_unique<GeschlossenesFenster>(plattform_, fenster_->titel());
    freigegeben_ = true;
}

void Browserfenster::navigationBeendet(const std::string& seitentitel) {
    // A page that finishes a load answers again: when it hangs once more, it is asked about at once.
    gewartet_.reset();
    if (!seitentitel.empty()) {
        fenster_->titelSetzen(seitentitel);
    }
}

void Browserfenster::webProzessBeendet() {
    gewartet_.reset();
    // A page whose end the user asked for comes back at once. One that ended without being asked waits a moment:
    // at the end of the desktop session every process of the session hears SIGTERM, the shell perhaps last, and
    // WebKit aborts the shell when the helper of a web process started in between is ended while it still waits for
    // it. The shell's own SIGTERM comes within that moment and ends it cleanly.
    if (std::exchange(prozessEndeGewuenscht_, false)) {
        fenster_->neuLaden();
        return;
    }
    neuLadenNachEnde_ = plattform_.wiederholen(neuLadenNachProzessende, [this] {
        neuLadenNachEnde_.reset();
        fenster_->neuLaden();
    });
}

void Browserfenster::webProzessReagiertNicht() {
    if (!reagiertNichtFragen(reagiertNichtOffen_, gewartet_, plattform_.jetzt())) {
        return;
    }
    reagiertNichtOffen_ = true;
    std::weak_ptr<bool> lebt = lebt_;
    plattform_.alarmAlsBlatt(*fenster_, reagiertNichtDialog(), [this, lebt](const plattform::AlarmAntwort& a) {
        if (lebt.expired()) {
            return;
        }
        reagiertNichtOffen_ = false;
        if (reagiertNichtNeuLaden(a)) {
            prozessEndeGewuenscht_ = true;
            gewartet_.reset();
            fenster_->webProzessBeenden();
        } else {
            gewartet_ = plattform_.jetzt();
        }
    });
}

void Browserfenster::seiteSchliesst() {
    if (seiteDarfSchliessen(herkunft_)) {
        fenster_->schliessen();
    }
}

plattform::Navigationsentscheidung Browserfenster::navigationEntscheiden(const plattform::Navigationsaktion& aktion) {
    // A drop goes on only with an address that abwurfLaden accepts; otherwise the page shown
    // stays.
    if (aktion.abgeworfen && !(aktion.url && abwurfLaden(*aktion.url))) {
        return plattform::Navigationsentscheidung::Abbrechen;
    }
    // The wh:: is needed: inside the class the plain name finds this method, not the free
    // function.
    Navigationsurteil urteil = wh::navigationEntscheiden(aktion.url, aktion.herunterladen);
    if (urteil.anSystem) {
        plattform_.arbeitsplatz().urlOeffnen(*aktion.url);
        // A window that a page opened just for, say, a mailto link has shown no page of its own
        // and would stay behind empty.
        if (leerZurueckgelassen(herkunft_, eigeneSeite_)) {
            fenster_->schliessen();
        }
    } else if (urteil.entscheidung == plattform::Navigationsentscheidung::Erlauben && eigeneSeite(aktion.url)) {
        // Stays set from the first allowed page on, so a later outside link does not close a
        // window with content.
        eigeneSeite_ = true;
    }
    return urteil.entscheidung;
}

plattform::Antwortentscheidung Browserfenster::antwortEntscheiden(const plattform::Antwort& antwort) {
    return wh::antwortEntscheiden(antwort);
}

plattform::Fenster* Browserfenster::neuesFenster(plattform::WebKonfig& konfig, const std::optional<std::string>& url) {
    Popupurteil urteil = popupEntscheiden(url);
    if (urteil.anSystem) {
        plattform_.arbeitsplatz().urlOeffnen(*url);
    }
    if (!urteil.fensterMachen || umfeld_->besitzer == nullptr) {
        return nullptr;
    }
    auto neues = std::make_unique<Browserfenster>(umfeld_, port_, "", "WettkampfHaus", &konfig);
    // Taken before the move. Only the Browserfenster changes owner; the platform window keeps its
    // place on the heap, so the pointer stays good until its release.
    plattform::Fenster* web = &neues->fenster();
    umfeld_->besitzer->aufnehmen(std::move(neues));
    return web;
}

void Browserfenster::downloadBegonnen(plattform::DownloadKennung download) {
    // Counted before downloadZiel has named a destination, so a running download may be missing
    // from downloadZiele_; the other methods therefore look it up first.
    laufendeDownloads_.insert(download);
}

void Browserfenster::downloadBeendet(plattform::DownloadKennung download) {
    // Must come before freigabeVormerken, which posts nothing while the set still has entries.
    laufendeDownloads_.erase(download);
    fenster_->downloadAusblenden(download);
    freigabeVormerken();
}

void Browserfenster::downloadFortschritt(plattform::DownloadKennung download, std::uint64_t erhalten,
                                         std::uint64_t gesamt) {
    auto eintrag = downloadZiele_.find(download);
    // Both tests matter: downloadFehlgeschlagen drops the destination while the download still
    // counts as running, and progress reported then must not bring the row back.
    if (eintrag == downloadZiele_.end() || !laufendeDownloads_.contains(download)) {
        return;
    }
    const std::string& ziel = eintrag->second;
    // In "/tmp/a.pdf" the last slash is at 4, which gives "a.pdf". Without a slash, npos + 1 wraps
    // to 0 and keeps the whole text.
    const std::string name = ziel.substr(ziel.rfind('/') + 1);
    fenster_->downloadZeigen(download, {fortschrittText(name, erhalten, gesamt), "Abbrechen"});
}

std::vector<std::string> Browserfenster::downloadsAbbrechen() {
    std::vector<std::string> abgebrochen;
    // A copy: each cancel ends its download before it returns, which takes it out of the set.
    const std::set<plattform::DownloadKennung> laufend = laufendeDownloads_;
    for (plattform::DownloadKennung download : laufend) {
        // Read before the cancel, because downloadAbgebrochen removes the entry. A download
        // without a destination is cancelled but not listed.
        if (auto eintrag = downloadZiele_.find(download); eintrag != downloadZiele_.end()) {
            abgebrochen.push_back(eintrag->second);
        }
        fenster_->downloadAbbrechen(download);
    }
    return abgebrochen;
}

void Browserfenster::downloadAbgebrochen(plattform::DownloadKennung download) {
    if (auto eintrag = downloadZiele_.find(download); eintrag != downloadZiele_.end()) {
        umfeld_->laufendeZiele.erase(eintrag->second);
        downloadZiele_.erase(eintrag);
    }
    downloadBeendet(download);
}

std::string Browserfenster::downloadZiel(plattform::DownloadKennung download, const std::string& vorgeschlagenerName) {
    std::string ordner = downloadsOrdner();
    // Without the folder the web view could not write anything; a user expects it to be made.
    mkdir(ordner.c_str(), 0755);
    // If the same download asks again, its earlier destination is given up first; otherwise its
    // own entry would count as taken and lead to "a (2).pdf".
    if (auto alt = downloadZiele_.find(download); alt != downloadZiele_.end()) {
        umfeld_->laufendeZiele.erase(alt->second);
    }
    std::string ziel = downloadZielWaehlen(
        ordner, vorgeschlagenerName,
        [this](const std::string& pfad) { return vorhanden(pfad) || umfeld_->laufendeZiele.contains(pfad); },
        plattform_.downloadNamensgrenze(ordner));
    // Entered in both containers together; the methods that end a download and the destructor find
    // the shared name through this map.
    downloadZiele_[download] = ziel;
    umfeld_->laufendeZiele.insert(ziel);
    return ziel;
}

void Browserfenster::downloadFertig(plattform::DownloadKennung download) {
    auto eintrag = downloadZiele_.find(download);
    if (eintrag == downloadZiele_.end()) {
        downloadBeendet(download);
        return;
    }
    std::string ziel = eintrag->second;
    downloadZiele_.erase(eintrag);
    umfeld_->laufendeZiele.erase(ziel);
    plattform_.arbeitsplatz().dateiZeigen(ziel);
    downloadBeendet(download);
}

void Browserfenster::downloadFehlgeschlagen(plattform::DownloadKennung download, const std::string& fehlertext) {
    if (auto eintrag = downloadZiele_.find(download); eintrag != downloadZiele_.end()) {
        umfeld_->laufendeZiele.erase(eintrag->second);
        downloadZiele_.erase(eintrag);
    }
    // The row goes before the alert: the download has ended.
    fenster_->downloadAusblenden(download);
    // The alert is modal, and the download counts as running until it returns. So freigeben cannot
    // replace the platform window meanwhile, even if the user closes it.
    meldung(plattform_, "Download fehlgeschlagen", fehlertext);
    downloadBeendet(download);
}

// The platform hands on the end of each sheet exactly once and never from inside the call that opened it; so the
// page gets its answer once, later: `lesen` reads it from the sheet's end (an alert's answer carries nothing).
template <auto lesen, typename... Wert>
void Browserfenster::seitendialog(const plattform::Alarm& alarm, std::function<void(Wert...)> antwort) {
    plattform_.alarmAlsBlatt(
        *fenster_, alarm,
        [antwort = std::move(antwort), beendet = seitendialogOeffnen()](const plattform::AlarmAntwort& a) {
            if (antwort) {
                if constexpr (sizeof...(Wert) == 0) {
                    antwort();
                } else {
                    antwort(lesen(a));
                }
            }
            beendet();
        });
}

void Browserfenster::seitenAlarm(const std::string& text, std::function<void()> antwort) {
    seitendialog(seitenAlarmDialog(text), std::move(antwort));
}

void Browserfenster::seitenBestaetigung(const std::string& text, std::function<void(bool)> antwort) {
    seitendialog<bestaetigungAntwort>(seitenBestaetigungsDialog(text), std::move(antwort));
}

void Browserfenster::seitenVerlassen(const std::string& seitentitel, std::function<void(bool)> antwort) {
    // The handler uses only its own antwort and nothing of the window, so it needs no lebt test.
    plattform_.alarmAlsBlatt(*fenster_, seiteVerlassenDialog(seitentitel),
                             [antwort = std::move(antwort)](const plattform::AlarmAntwort& a) {
                                 if (antwort) {
                                     antwort(bestaetigungAntwort(a));
                                 }
                             });
}

void Browserfenster::seitenEingabe(const std::string& text, const std::optional<std::string>& vorgabe,
                                   std::function<void(std::optional<std::string>)> antwort) {
    seitendialog<eingabeAntwort>(seitenEingabeDialog(text, vorgabe), std::move(antwort));
}

void Browserfenster::seitenDateiauswahl(bool mehrere, std::function<void(plattform::Dateiwahl)> antwort) {
    plattform_.dateiauswahlAlsBlatt(
        *fenster_, mehrere, [antwort = std::move(antwort), beendet = seitendialogOeffnen()](plattform::Dateiwahl wahl) {
            if (antwort) {
                antwort(std::move(wahl));
            }
            beendet();
        });
}

plattform::Alarm okAlarm(std::string titel, std::string text) {
    plattform::Alarm alarm;
    alarm.nachricht = std::move(titel);
    alarm.information = std::move(text);
    alarm.knoepfe = {"OK"};
    return alarm;
}

void meldung(plattform::Plattform& plattform, const std::string& titel, const std::string& text) {
    plattform.alarmModal(okAlarm(titel, text));
}

}  // namespace wh
