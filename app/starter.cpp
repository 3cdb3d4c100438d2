#include "app/starter.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>

#include "app/passwort.h"
#include "app/regeln.h"
#include "app/texte.h"
#include "firewall/firewall.h"
#include "server/netzwerk.h"
#include "storage/atomar.h"
#include "storage/datei.h"
#include "storage/einstellung.h"
#include "storage/log.h"
#include "storage/pfade.h"

namespace wh {

namespace {

constexpr const char* haupttitel = "WettkampfHaus";
// Every window of the shell has the default size of a window, but the one for a projector or television, which
// gets that screen's usual size.
constexpr plattform::Rahmen fensterrahmen{};
constexpr plattform::Rahmen beamerrahmen{1280, 720};

}  // namespace

Starter::Starter(plattform::Plattform& plattform, Firewall::Zugang firewall,
                 std::function<std::vector<std::string>()> adressenLesen)
    : plattform_(plattform),
      umfeld_(std::make_shared<Fensterumfeld>(plattform, this)),
      firewall_(std::move(firewall)),
      adressenLesen_(std::move(adressenLesen)),
      server_(firewall_) {
    server_.computerWortSetzen(plattform_.worte().computer);
    server_.nachJedemStart([this] { ueberwachen(); });
}

Starter::~Starter() {
    umfeld_->besitzer = nullptr;
    ende_.reset();
    takt_.reset();
}

// ---- Lifecycle ---------------------------------------------------------------------------------------------

void Starter::fertigGestartet() {
    Pfade::anlegen();
    if (const auto fehler = Pfade::unbeschreibbar()) {
        startfehler(*fehler);
        return;
    }
    // Another instance may run on this data folder from a second session, where this one did not reach it over the
    // session bus. It owns the folder's server and port file; this one starts nothing, shows nothing and ends.
    if (!server_.sperren()) {
        if (const auto& fehler = server_.sperrfehler()) {
            startfehler(*fehler);
            return;
        }
        std::fprintf(stderr, "wettkampfhaus: %s Dieser Start wird beendet.\n", datenordnerBelegt().c_str());
        plattform_.beenden(1);
        return;
    }
    menueLeiste();
    statusSymbol();
    try {
        // While the interpreter comes up, the main window is built hidden, and with its web view WebKit starts
        // its processes: that work fills the interpreter's own start, so that the first probe finds it listening
        // instead of a poll interval being slept. The window loads and shows once the server answers.
        server_.starten([this] { Browserfenster::vorbereiten(plattform_, haupttitel, fensterrahmen); });
    } catch (const std::exception& fehler) {
        // Any failure of the start ends here: this runs inside the platform's event loop, which no exception
        // may leave. An interpreter that had listened is up to the supervision, as later in the run: a device
        // that ends it again and again must not keep the program from starting.
        if (!endeNachDemLauschen(fehler)) {
            startfehler(fehler.what());
            return;
        }
    }
    oeffnen();
    plattform_.aktivieren();
}

void Starter::startfehler(const std::string& nachricht) {
    // The alert points to the log only when the log holds the line.
    const bool protokolliert = log("Startfehler: " + nachricht);
    plattform_.alarmModal(okAlarm("WettkampfHaus konnte nicht gestartet werden",
                                  protokolliert ? nachricht + "\n\nProtokoll: " + Pfade::starterLog() : nachricht));
    plattform_.beenden(1);
}

void Starter::wiedereroeffnet(bool sichtbareFenster) {
    if (!sichtbareFenster) {
        oeffnen();
    }
}

std::vector<Browserfenster*> Starter::alleFenster() {
    std::vector<Browserfenster*> alle;
    if (hauptfenster_) {
        alle.push_back(hauptfenster_.get());
    }
    for (const auto* liste : {&fruehereHauptfenster_, &weitereFenster_}) {
        for (const auto& fenster : *liste) {
            alle.push_back(fenster.get());
        }
    }
    return alle;
}

bool Starter::sollBeenden() {
    std::size_t laufend = 0;
    for (Browserfenster* fenster : alleFenster()) {
        laufend += fenster->laufendeDownloads();
    }
    return laufend == 0 || beendenAntwort(plattform_.alarmModal(beendenDialog(laufend)));
}

void Starter::wirdBeendet() {
    endet_ = true;
    // Nothing of the supervision may start a server after the stop below.
    neustart_.reset();
    takt_.reset();
    ende_.reset();
    // A download left to run to the end of the process would leave its partial file behind, under its own name.
    for (Browserfenster* fenster : alleFenster()) {
        for (const std::string& ziel : fenster->downloadsAbbrechen()) {
            log("Download abgebrochen: " + ziel);
        }
    }
    server_.stoppen();
}

void Starter::aufnehmen(std::unique_ptr<Browserfenster> fenster) {
    weitereFenster_.push_back(std::move(fenster));
}

void Starter::fensterGeschlossen() {
    // What shows once the close is done is known from the event loop: a command may replace the window at once
    // (the network switch), and a quit chosen in the close question runs before this.
    std::weak_ptr<bool> lebt = lebt_;
    plattform_.spaeter([this, lebt] {
        if (!lebt.expired() && !endet_) {
            weiterlaufenMelden();
        }
    });
}

// ---- Supervision -------------------------------------------------------------------------------------------

void Starter::ueberwachen() {
    const bool neuLaden = std::exchange(neuLadenNachStart_, false);
    for (auto* liste : {&weitereFenster_, &fruehereHauptfenster_}) {
        for (const auto& fenster : *liste) {
            fenster->serverGewechselt(server_.port(), neuLaden);
        }
    }
    if (hauptfenster_) {
        hauptfenster_->serverGewechselt(server_.port(), neuLaden);
    }
    ueberwachterLauf_ = server_.lauf();
    // A start from elsewhere (the network switch) ends the wait for a restart.
    neustart_.reset();
    lebenszeichen_.reset();
    zuletztLebendig_ = plattform_.jetzt();
    ende_.reset();
    endeMelder_ = server_.endeMelder();
    if (endeMelder_) {
        ende_ = plattform_.lesbarBeobachten(endeMelder_.fd(), [this] {
            ende_.reset();
            pruefen();
        });
    }
    if (!takt_) {
        takt_ = plattform_.wiederholen(pruefTakt, [this] { pruefen(); });
    }
    if (!server_.schreibfehler().empty() && !schreibfehlerGemeldet_) {
        schreibfehlerGemeldet_ = true;
        // Once the windows of the start are there: the notice goes on the main window.
        std::weak_ptr<bool> lebt = lebt_;
        plattform_.spaeter([this, lebt, text = schreibfehlerNachricht(server_.schreibfehler(), Pfade::portDatei())] {
            if (!lebt.expired()) {
                hinweis("Daten können nicht gespeichert werden", text);
            }
        });
    }
}

void Starter::pruefen() {
    // Read at every beat, so that the pipe never fills and drops the lines that name the latest connections.
    server_.ausgabeLesen();
    // While an application-modal alert waits, nothing changes under the code that asked it; the next beat comes.
    if (neustart_ || server_.lauf() != ueberwachterLauf_ || plattform_.modalOffen()) {
        return;
    }
    if (server_.vonSelbstBeendet()) {
        log(ausfallZeile(server_.ende(), server_.letzteVerbindung()));
        ausgefallen(/*haengend=*/false);
        return;
    }
    if (!server_.laeuft()) {
        return;
    }
    // One question is always under way: the one asked at the beat before tells at this one whether the server
    // still read its connections then.
    const Zeitpunkt jetzt = plattform_.jetzt();
    if (lebenszeichen_ && lebenszeichen_->beantwortet()) {
        zuletztLebendig_ = gefragt_;
        lebenszeichen_.reset();
    }
    if (!lebenszeichen_) {
        lebenszeichen_.emplace(server_.port());
        gefragt_ = jetzt;
        return;
    }
    if (haengt(zuletztLebendig_, jetzt, server_.erschoepft())) {
        log("PHP nimmt keine Verbindungen mehr an: alle Dateideskriptoren sind belegt.");
        ausgefallen(/*haengend=*/true);
    }
}

void Starter::ausgefallen(bool haengend) {
    lebenszeichen_.reset();
    ende_.reset();
    ausfaelle_ = ausfallZaehlen(ausfaelle_, plattform_.jetzt());
    // One end is no news for the user; an episode of them is, and so is a server that stopped answering.
    if ((haengend || ausfaelle_.anzahl >= 2) && gemeldeteFolge_ != ausfaelle_.beginn) {
        gemeldeteFolge_ = ausfaelle_.beginn;
        ausfallMelden(haengend);
    }
    neustart_ = plattform_.wiederholen(neustartPause(ausfaelle_.anzahl), [this] {
        // The restart waits for an application-modal alert's answer, beat by beat of its pause.
        if (plattform_.modalOffen()) {
            return;
        }
        neustart_.reset();
        neuStarten();
    });
}

bool Starter::endeNachDemLauschen(const std::exception& fehler) {
    const auto* serverfehler = dynamic_cast<const ServerFehler*>(&fehler);
    if (serverfehler == nullptr || serverfehler->domaene != "WH" || serverfehler->code != 7) {
        return false;
    }
    log(ausfallZeile(server_.ende(), server_.letzteVerbindung()));
    ausgefallen(/*haengend=*/false);
    return true;
}

void Starter::neuStarten() {
    neuLadenNachStart_ = true;
    try {
        server_.starten({}, Server::Neustart::nachAusfall);
    } catch (const std::exception& fehler) {
        neuLadenNachStart_ = false;
        if (endeNachDemLauschen(fehler)) {
            return;
        }
        const std::string nachricht = fehler.what();
        log("Startfehler: " + nachricht);
        aufgeben(nachricht);
    }
}

void Starter::aufgeben(const std::string& grund) {
    lebenszeichen_.reset();
    plattform::Alarm alarm;
    alarm.nachricht = "WettkampfHaus läuft nicht mehr";
    alarm.information = grund + "\n\nProtokoll: " + Pfade::starterLog();
    alarm.knoepfe = {"Server neu starten", "Später"};
    // The restart runs from the event loop, after the alert has gone.
    std::weak_ptr<bool> lebt = lebt_;
    const auto antwort = [this, lebt](const plattform::AlarmAntwort& gewaehlt) {
        if (!lebt.expired() && gewaehlt.knopf == plattform::ersterKnopf) {
            plattform_.spaeter([this, lebt] {
                if (!lebt.expired()) {
                    neuStarten();
                }
            });
        }
    };
    if (plattform::Fenster* fenster = plattform_.schluesselFenster()) {
        plattform_.alarmAlsBlatt(*fenster, alarm, antwort);
    } else {
        antwort(plattform_.alarmModal(alarm));
    }
}

void Starter::ausfallMelden(bool haengend) {
    const std::string titel = "Server neu gestartet";
    const std::string text = ausfallNachricht(haengend, server_.letzteVerbindung());
    if (plattform::Fenster* fenster = plattform_.schluesselFenster()) {
        plattform_.alarmAlsBlatt(*fenster, okAlarm(titel, text), {});
        return;
    }
    plattform::Mitteilung mitteilung;
    mitteilung.titel = titel;
    mitteilung.text = text;
    mitteilung.knopf = "WettkampfHaus öffnen";
    mitteilung.aktion = [this] { oeffnen(); };
    plattform_.mitteilen(mitteilung);
}

// ---- Menus -------------------------------------------------------------------------------------------------

Befehle Starter::befehle() {
    Befehle b;
    b.oeffnen = [this] { oeffnen(); };
    b.oeffentlich = [this] { oeffentlich(); };
    b.zweitesFenster = [this] { zweitesFenster(); };
    b.netzwerkUmschalten = [this] { netzwerkUmschalten(); };
    b.firewallMenue = [this] { firewallMenue(); };
    b.adressen = [this] { adressen(); };
    b.imBrowser = [this] { imBrowser(); };
    b.datenordner = [this] { datenordner(); };
    b.passwortZuruecksetzen = [this] { passwortZuruecksetzen(); };
    b.fragenUmschalten = [this] { fragenUmschalten(); };
    b.neuLaden = [this] { neuLaden(); };
    return b;
}

void Starter::menueLeiste() {
    plattform_.hauptmenueSetzen(hauptmenue(befehle(), plattform_.worte()));
}

void Starter::statusSymbol() {
    plattform::StatusSymbolParameter parameter;
    parameter.bild = plattform_.bildSuchen("Menueleiste");
    if (!parameter.bild) {
        parameter.titel = statusTitel;
    }
    parameter.tooltip = "WettkampfHaus";
    const bool fragen = Einstellung::lesen("schliessen", "fragen") == "fragen";
    statusItem_ = plattform_.statusSymbolErzeugen(
        parameter, statusmenue(befehle(), server_.netzwerk(), fragen, plattform_.worte()));
    netzMenue_ = &statusItem_->hakenzeile(netzSchluessel);
    fragenMenue_ = &statusItem_->hakenzeile(fragenSchluessel);
}

// ---- Window commands ---------------------------------------------------------------------------------------

void Starter::oeffnen() {
    if (hauptfenster_ && hauptfenster_->fenster().sichtbar()) {
        hauptfenster_->fenster().nachVorne();
        plattform_.aktivieren();
        return;
    }
    auto fenster =
        std::make_unique<Browserfenster>(umfeld_, server_.port(), "/admin/", haupttitel, nullptr, fensterrahmen);
    std::weak_ptr<bool> lebt = lebt_;
    fenster->fragtVorDemSchliessen([this, lebt] { return lebt.expired() ? true : schliessenFragen(); });
    if (hauptfenster_) {
        fruehereHauptfenster_.push_back(std::move(hauptfenster_));
    }
    hauptfenster_ = std::move(fenster);
    plattform_.aktivieren();
}

void Starter::weiteresFenster(const std::string& pfad, const std::string& titel, plattform::Rahmen rahmen) {
    weitereFenster_.push_back(std::make_unique<Browserfenster>(umfeld_, server_.port(), pfad, titel, nullptr, rahmen));
}

void Starter::oeffentlich() {
    weiteresFenster("/", "WettkampfHaus – Website", fensterrahmen);
}

void Starter::zweitesFenster() {
    weiteresFenster("/turniere.php", "WettkampfHaus – Beamer/Fernseher", beamerrahmen);
    hinweis("Zweites Fenster geöffnet", texte::zweitesFensterHinweis(plattform_.worte()));
}

void Starter::imBrowser() {
    plattform_.arbeitsplatz().urlOeffnen(startUrl(server_.port(), "/admin/"));
}

void Starter::adressen() {
    weiteresFenster("/admin/desktop.php", "WettkampfHaus", fensterrahmen);
}

void Starter::datenordner() {
    plattform_.arbeitsplatz().urlOeffnen(dateiUrl(Pfade::daten()));
}

void Starter::neuLaden() {
    if (plattform::Fenster* fenster = plattform_.schluesselFenster()) {
        fenster->neuLaden();
    }
}

void Starter::hinweis(const std::string& titel, const std::string& nachricht) {
    if (plattform::Fenster* fenster = plattform_.schluesselFenster()) {
        plattform_.alarmAlsBlatt(*fenster, okAlarm(titel, nachricht), {});
    } else {
        meldung(plattform_, titel, nachricht);
    }
}

// ---- Close policy ------------------------------------------------------------------------------------------

bool Starter::schliessenFragen() {
    Schliessen wahl = schliessenDeuten(Einstellung::lesen("schliessen", "fragen"));
    if (wahl == Schliessen::Fragen) {
        const plattform::AlarmAntwort antwort =
            plattform_.alarmModal(schliessenDialog(server_.netzwerk(), plattform_.worte(), statusort()));
        const std::optional<Schliessen> gewaehlt = schliessenAntwort(antwort);
        if (!gewaehlt) {
            return false;
        }
        wahl = *gewaehlt;
        if (antwort.unterdrueckt) {
            Einstellung::setzen("schliessen", schliessenWert(wahl));
            if (fragenMenue_ != nullptr) {
                fragenMenue_->zustandSetzen(false);
            }
        }
    }
    if (wahl == Schliessen::Beenden) {
        if (!sollBeenden()) {
            return false;
        }
        // The window closes first; the end runs afterwards from the event loop, on its normal path.
        plattform_.spaeter([this] { plattform_.beenden(); });
    }
    return true;
}

void Starter::weiterlaufenMelden() {
    if (statusItem_ != nullptr && statusItem_->angezeigt()) {
        return;
    }
    for (Browserfenster* fenster : alleFenster()) {
        if (fenster->fenster().sichtbar()) {
            return;
        }
    }
    plattform::Mitteilung mitteilung = weiterlaufenMitteilung();
    mitteilung.aktion = [this] { oeffnen(); };
    plattform_.mitteilen(mitteilung);
}

plattform::Worte::Statusort Starter::statusort() {
    return texte::statusort(plattform_.worte(), statusItem_ != nullptr && statusItem_->angezeigt());
}

void Starter::fragenUmschalten() {
    const bool fragen = Einstellung::lesen("schliessen", "fragen") == "fragen";
    Einstellung::setzen("schliessen", fragen ? "leiste" : "fragen");
    if (fragenMenue_ != nullptr) {
        fragenMenue_->zustandSetzen(!fragen);
    }
}

// ---- Network sharing ---------------------------------------------------------------------------------------

void Starter::netzwerkUmschalten() {
    const bool neu = !server_.netzwerk();
    server_.netzwerkSetzen(neu);
    Einstellung::setzen("netzwerk", neu ? "1" : "0");
    if (netzMenue_ != nullptr) {
        netzMenue_->zustandSetzen(neu);
    }
    if (neu) {
        // Whatever the user answers, sharing goes on; a missing release only adds a line to the notice.
        firewallEinrichten(/*vonHand=*/false);
    }
    try {
        server_.starten();
    } catch (const std::exception& fehler) {
        if (!endeNachDemLauschen(fehler)) {
            meldung(plattform_, "WettkampfHaus", fehler.what());
            return;
        }
    }
    if (hauptfenster_) {
        hauptfenster_->fenster().schliessen();
        fruehereHauptfenster_.push_back(std::move(hauptfenster_));
    }
    if (neu) {
        const std::vector<std::string> liste = adressenLesen_();
        adressen();
        const bool freigegeben = liste.empty() || Firewall::freigegeben(firewall_);
        hinweis("Im Netzwerk freigegeben",
                freigabeNachricht(liste, server_.port(), freigegeben, plattform_.worte(), statusort()));
    } else {
        oeffnen();
        hinweis(texte::nurNochHierTitel(plattform_.worte()),
                "Andere Geräte können WettkampfHaus nicht mehr erreichen.");
    }
}

// ---- Firewall ----------------------------------------------------------------------------------------------

bool Starter::firewallEinrichten(bool vonHand) {
    if (Firewall::freigegeben(firewall_)) {
        if (vonHand) {
            const Firewall::Worte worte = Firewall::worte(firewall_);
            hinweis("Firewall", Firewall::an(firewall_) ? texte::firewallBereitsFreigegeben(worte)
                                                        : texte::firewallAusgeschaltet(worte));
        }
        return true;
    }
    plattform::Alarm frage;
    frage.nachricht = "WettkampfHaus in der Firewall freigeben?";
    frage.information = texte::firewallFrage(Firewall::worte(firewall_));
    frage.knoepfe = {"Freigeben", "Später"};
    if (plattform_.alarmModal(frage).knopf != plattform::ersterKnopf) {
        return false;
    }
    if (Firewall::freigeben(firewall_)) {
        if (vonHand) {
            hinweis("Firewall", "WettkampfHaus ist jetzt freigegeben.");
        }
        return true;
    }
    meldung(plattform_, "Firewall", texte::firewallNichtEingerichtet(Firewall::worte(firewall_), statusort()));
    return false;
}

void Starter::firewallMenue() {
    if (firewallEinrichten(/*vonHand=*/true) && server_.netzwerk()) {
        // The restart only refreshes the release state in the server's environment; its failure stays silent.
        try {
            server_.starten();
        } catch (const std::exception& fehler) {
            endeNachDemLauschen(fehler);
        }
    }
}

// ---- Password reset ----------------------------------------------------------------------------------------

void Starter::passwortZuruecksetzen() {
    const std::optional<std::string> token = passwortToken();
    if (!token) {
        return;
    }
    const auto zeit =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string datei = Pfade::passwortDatei();
    // The token is a secret: the file is created with mode 0600 from its first byte. When the write fails, an
    // earlier file stays in place, and it too must not be readable by others. A link in its place is not
    // followed: the mode of whatever it points to is not the reset's business.
    atomarSchreiben(datei, tokenInhalt(*token, zeit), 0600);
    modusSetzen(datei, 0600);
    weitereFenster_.push_back(std::make_unique<Browserfenster>(umfeld_, server_.port(), "/_wh/?passwort=" + *token,
                                                               "WettkampfHaus – Passwort", nullptr, fensterrahmen));
    plattform_.aktivieren();
}

}  // namespace wh
