// The rules the platform keeps for every backend: a sheet's end reaches the shell once and never inside the call
// that opened the sheet, a window's close reaches its delegate once, the key window follows the order in which
// windows came to the front, and a menu row's action runs as a command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "helfer/helfer.h"
#include "plattform/plattform.h"

namespace wh::plattform {
namespace {

// A workspace that opens nothing.
class Leerer final : public Arbeitsplatz {
public:
    bool urlOeffnen(const std::string&) override { return false; }
    void dateiZeigen(const std::string&) override {}
};

// A backend at its most careless: it reports a sheet's end at once, inside the call, and twice; or keeps the
// report for later and then gives it twice. Its clock moves only when a test (or a window's wait) moves it.
class Eilige final : public Plattform {
public:
    int ausfuehren(AppDelegate&) override { return 0; }
    void beenden(int) override { ++beendet; }
    void aktivieren() override {}
    void spaeter(std::function<void()> aufgabe) override { aufgaben.push_back(std::move(aufgabe)); }
    std::chrono::steady_clock::time_point jetzt() const override { return uhr; }
    std::unique_ptr<Beobachtung> lesbarBeobachten(int, std::function<void()>) override { return {}; }
    std::unique_ptr<Beobachtung> wiederholen(std::chrono::milliseconds, std::function<void()>) override { return {}; }
    Worte worte() const override { return {}; }
    void hauptmenueSetzen(std::vector<Menue>) override {}
    std::unique_ptr<StatusSymbol> statusSymbolErzeugen(const StatusSymbolParameter&, Menue) override { return {}; }
    std::optional<std::string> bildSuchen(const std::string&) override { return {}; }
    void mitteilen(const Mitteilung&) override {}
    Arbeitsplatz& arbeitsplatz() override { return arbeitsplatz_; }
    std::unique_ptr<Fenster> fensterErzeugen(const FensterParameter&, FensterDelegate&, WebKonfig*) override {
        return {};
    }
    void fensterVorbereiten(const FensterParameter&) override {}

    using Plattform::beendenWennGewollt;
    using Plattform::wiedergestartet;
    // These three open protected calls of Plattform to the tests: a window came to the front, a
    // window is gone, and the key window is to be asked of another platform.
    void vorne(Fenster& f) { fensterVorne(f); }
    void weg(Fenster& f) { fensterAbgemeldet(f); }
    void weitergeben(Plattform& innere) { schluesselFensterVon(innere); }
    void laufen() {
        while (!aufgaben.empty()) {
            // The task is moved out and its place removed before it runs, because it may queue
            // further tasks. The loop picks those up as well and ends when the queue is empty.
            auto aufgabe = std::move(aufgaben.front());
            aufgaben.pop_front();
            aufgabe();
        }
    }

    bool sofort = true;
    int blaetter = 0;
    bool ohneAbschluss = false;
    std::function<void(Dateiwahl)> gemerkt;
    std::deque<std::function<void()>> aufgaben;
    std::chrono::steady_clock::time_point uhr{std::chrono::hours(1)};
    int beendet = 0;  // calls of beenden

    std::vector<StandardAktion> standardAktionen;
    std::function<void()> waehrendModal;  // runs while an application-modal alert waits

private:
    // Writes the action down instead of carrying it out, so even StandardAktion::Beenden could be
    // tried without ending anything.
    void standardAusfuehren(StandardAktion aktion) override { standardAktionen.push_back(aktion); }
    AlarmAntwort modalZeigen(const Alarm&) override {
        // The hook runs while alarmModal is still on the stack, which is the moment when an alert
        // is waiting for its answer.
        if (waehrendModal) {
            waehrendModal();
        }
        return {};
    }
    void blattZeigen(Fenster&, const Alarm&, std::function<void(AlarmAntwort)> fertig) override {
        ++blaetter;
        ohneAbschluss = !fertig;
        // Calling an empty std::function throws, so the check has to come first. The two reports
        // name different buttons, so a test can tell which one was passed on.
        if (fertig) {
            fertig({ersterKnopf, false, {}});
            fertig({ersterKnopf + 1, false, {}});
        }
    }
    void dateiauswahlZeigen(Fenster&, bool, std::function<void(Dateiwahl)> fertig) override {
        if (sofort) {
            // A choice first and then none: if the second report got through, it would appear as a
            // further entry in the test's list.
            fertig(std::vector<std::string>{"/a"});
            fertig(std::nullopt);
        } else {
            gemerkt = std::move(fertig);
        }
    }

    Leerer arbeitsplatz_;
};

// A window that does nothing of its own.
class Stummfenster : public Fenster {
public:
    explicit Stummfenster(const Plattform& p) : Fenster(p) {}
    Stummfenster(const Plattform& p, FensterDelegate& d, bool aufAnfrage) : Fenster(p, d, aufAnfrage) {}
    void titelSetzen(const std::string&) override {}
    std::string titel() const override { return {}; }
    bool sichtbar() const override { return sichtbar_; }
    void laden(const std::string&, double) override {}
    void downloadZeigen(DownloadKennung, const Downloadzeile&) override {}
    void downloadAusblenden(DownloadKennung) override {}
    std::string adresse() const override { return {}; }
    void webProzessBeenden() override {}

    // Visible from the start, so that a window brought to the front can be key at once; a test
    // hides it by clearing the field.
    bool sichtbar_ = true;

protected:
    void zeigen() override {}
    void blaetterAbbrechen() override {}
    void verbergen() override {}
    void seiteNeuLaden() override {}
    bool webProzessReagiert() const override { return true; }
    void downloadStoppen(DownloadKennung) override {}
    bool ereignisseAbwarten(std::chrono::steady_clock::time_point) override { return false; }
};

// A delegate that writes down what it hears, and lets everything else pass.
class Aufzeichner final : public FensterDelegate {
public:
    bool sollSchliessen() override { return true; }
    void wirdGeschlossen() override {
        ++geschlossen;
        zeilen.emplace_back("geschlossen");
    }
    void navigationBeendet(const std::string&) override {}
    void webProzessBeendet() override {
        zeilen.emplace_back("prozess beendet");
        if (beimProzessende) {
            beimProzessende();
        }
    }
    void webProzessReagiertNicht() override { zeilen.emplace_back("reagiert nicht"); }
    void seiteSchliesst() override {}
    Navigationsentscheidung navigationEntscheiden(const Navigationsaktion&) override {
        return Navigationsentscheidung::Erlauben;
    }
    Antwortentscheidung antwortEntscheiden(const Antwort&) override { return Antwortentscheidung::Erlauben; }
    Fenster* neuesFenster(WebKonfig&, const std::optional<std::string>&) override { return nullptr; }
    void downloadBegonnen(DownloadKennung d) override { zeilen.push_back("begonnen " + std::to_string(d)); }
    std::string downloadZiel(DownloadKennung, const std::string& name) override { return ordner + name; }
    void downloadFortschritt(DownloadKennung d, std::uint64_t erhalten, std::uint64_t) override {
        zeilen.push_back("fortschritt " + std::to_string(d) + " " + std::to_string(erhalten));
    }
    void downloadFertig(DownloadKennung d) override { zeilen.push_back("fertig " + std::to_string(d)); }
    void downloadFehlgeschlagen(DownloadKennung d, const std::string& text) override {
        zeilen.push_back("fehlgeschlagen " + std::to_string(d) + " " + text);
    }
    void downloadAbgebrochen(DownloadKennung d) override { zeilen.push_back("abgebrochen " + std::to_string(d)); }
    void seitenAlarm(const std::string&, std::function<void()>) override {}
    void seitenBestaetigung(const std::string&, std::function<void(bool)>) override {}
    void seitenEingabe(const std::string&, const std::optional<std::string>&,
                       std::function<void(std::optional<std::string>)>) override {}
    void seitenDateiauswahl(bool, std::function<void(Dateiwahl)>) override {}
    void seitenVerlassen(const std::string&, std::function<void(bool)>) override {}

    int geschlossen = 0;
    std::vector<std::string> zeilen;
    std::function<void()> beimProzessende;
    // Where the downloads' files go: their names are put after it.
    std::string ordner = "/nirgends/";
};

// A backend's window at its most careless. Each hook writes what it did into the delegate's record, so that the
// order of the toolkit's part and the delegate's calls shows; it reports its close from its hide already, and its
// view tells a download's end as a test sets it: from inside the stop, after some rounds of waiting (each a
// second of the platform's clock), or never.
class Nachlaessiges final : public Stummfenster {
public:
    Nachlaessiges(Eilige& p, Aufzeichner& d, bool aufAnfrage = false)
        : Stummfenster(p, d, aufAnfrage), plattform_(p), zeilen_(d.zeilen) {}

    void bereit() { bereitMelden(); }
    void antwortet(bool ja) { reagiert_ = ja; }
    void reagiertNicht() { reagiertNichtMelden(); }
    void prozessEndet() { prozessEndeMelden(); }
    void beginnt(DownloadKennung k) { downloadBegonnenMelden(k); }
    std::string ziel(DownloadKennung k, const std::string& name) { return downloadZielErfragen(k, name); }
    void daten(DownloadKennung k, std::uint64_t erhalten) { downloadFortschrittMelden(k, erhalten, 0); }
    void ende(DownloadKennung k, Downloadausgang a) { downloadEndeMelden(k, {a, "weg"}); }
    void ende(DownloadKennung k, const Downloadende& e) { downloadEndeMelden(k, e); }
    bool laeuft(DownloadKennung k) const { return downloadLaeuft(k); }
    void webProzessBeenden() override { zeilen_.emplace_back("prozess beenden"); }

    std::optional<Downloadausgang> endeImStoppen;
    std::optional<int> endeNachRunden;  // the view tells the download cancelled in this round of waiting
    bool kannWarten = true;
    std::function<void()> beimWarten;  // runs in each round, as whatever the toolkit's events do
    int runden = 0;
    std::vector<std::chrono::steady_clock::time_point> fristen;

private:
    void zeigen() override { zeilen_.emplace_back("zeigen"); }
    void blaetterAbbrechen() override { zeilen_.emplace_back("blaetter"); }
    void verbergen() override {
        zeilen_.emplace_back("verbergen");
        geschlossenMelden();
    }
    void seiteNeuLaden() override { zeilen_.emplace_back("neu laden"); }
    bool webProzessReagiert() const override { return reagiert_; }
    void downloadStoppen(DownloadKennung k) override {
        zeilen_.emplace_back("stoppen");
        gestoppt_ = k;
        if (endeImStoppen) {
            ende(k, *endeImStoppen);
        }
    }
    bool ereignisseAbwarten(std::chrono::steady_clock::time_point frist) override {
        fristen.push_back(frist);
        if (!kannWarten) {
            return false;
        }
        ++runden;
        plattform_.uhr += std::chrono::seconds(1);
        if (endeNachRunden == runden) {
            ende(gestoppt_, Downloadausgang::Abgebrochen);
        }
        if (beimWarten) {
            beimWarten();
        }
        return true;
    }

    Eilige& plattform_;
    std::vector<std::string>& zeilen_;
    bool reagiert_ = true;
    DownloadKennung gestoppt_ = 0;
};

TEST(Plattformregeln, EinBlattEndetEinmalUndNieImAufruf) {
    Eilige p;
    Stummfenster f(p);
    std::vector<int> knoepfe;
    p.alarmAlsBlatt(f, {}, [&](AlarmAntwort a) { knoepfe.push_back(a.knopf); });
    EXPECT_TRUE(knoepfe.empty()) << "not from inside the call";
    p.laufen();
    EXPECT_EQ(knoepfe, std::vector<int>{ersterKnopf}) << "the first report only";

    std::vector<Dateiwahl> wahlen;
    p.dateiauswahlAlsBlatt(f, false, [&](Dateiwahl w) { wahlen.push_back(std::move(w)); });
    EXPECT_TRUE(wahlen.empty());
    p.laufen();
    ASSERT_EQ(wahlen.size(), 1u);
    EXPECT_EQ(wahlen[0], (std::vector<std::string>{"/a"}));

    // Reported after the call has returned, the end is handed on at once, still only once.
    p.sofort = false;
    wahlen.clear();
    p.dateiauswahlAlsBlatt(f, true, [&](Dateiwahl w) { wahlen.push_back(std::move(w)); });
    p.gemerkt(std::nullopt);
    p.gemerkt(std::vector<std::string>{"/b"});
    EXPECT_EQ(wahlen, std::vector<Dateiwahl>{std::nullopt});
    EXPECT_TRUE(p.aufgaben.empty());

    // Without a completion the backend gets none either.
    p.alarmAlsBlatt(f, {}, {});
    EXPECT_EQ(p.blaetter, 2);
    EXPECT_TRUE(p.ohneAbschluss);
    EXPECT_TRUE(p.aufgaben.empty());
}

// The window's toolkit reports the close from its hide already, and the seam once more after it.
TEST(Plattformregeln, EinFensterMeldetSeinenSchlussEinmalJeOeffnen) {
    Eilige p;
    Aufzeichner delegate;
    Nachlaessiges f(p, delegate);
    f.schliessen();
    EXPECT_EQ(delegate.geschlossen, 0) << "a window that never opened does not close";
    f.nachVorne();
    f.schliessen();
    EXPECT_EQ(delegate.geschlossen, 1) << "two reports, one close";
    f.schliessen();
    EXPECT_EQ(delegate.geschlossen, 1) << "a closed window closes no more";
    f.nachVorne();
    f.nachVorne();
    f.schliessen();
    EXPECT_EQ(delegate.geschlossen, 2) << "opened again, it closes again";
    // Its sheets end before it hides, and the delegate hears of it once it is hidden.
    EXPECT_EQ(delegate.zeilen, (std::vector<std::string>{"blaetter", "verbergen", "zeigen", "blaetter", "verbergen",
                                                         "geschlossen", "blaetter", "verbergen", "zeigen", "zeigen",
                                                         "blaetter", "verbergen", "geschlossen"}));
}

// A window made for a page's request shows once it is both asked to show and ready, in either order; the view's
// second "ready" (after its web process ended) brings no closed window back. `ereignisse`: v nachVorne, b the view
// is ready, s schliessen.
TEST(Plattformregeln, EinPopupZeigtSichErstWennEsBereitUndGewuenschtIst) {
    struct Fall {
        const char* name;
        bool aufAnfrage;
        std::string ereignisse;
        std::vector<std::string> zeilen;
    };
    const std::vector<Fall> faelle = {
        {"ein Fenster der Shell", false, "v", {"zeigen"}},
        {"nie bereit", true, "v", {}},
        {"erst gewuenscht, dann bereit", true, "vb", {"zeigen"}},
        {"erst bereit, dann gewuenscht", true, "bv", {"zeigen"}},
        {"zweimal bereit", true, "vbb", {"zeigen"}},
        {"geschlossen, bevor es bereit war", true, "vsb", {"blaetter", "verbergen", "geschlossen"}},
        {"nach einem Absturz wieder bereit", true, "vbsb", {"zeigen", "blaetter", "verbergen", "geschlossen"}},
        {"wieder gewuenscht", true, "vbsv", {"zeigen", "blaetter", "verbergen", "geschlossen", "zeigen"}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Eilige p;
        Aufzeichner delegate;
        Nachlaessiges f(p, delegate, fall.aufAnfrage);
        for (char e : fall.ereignisse) {
            if (e == 'v') {
                f.nachVorne();
            } else if (e == 'b') {
                f.bereit();
            } else {
                f.schliessen();
            }
        }
        EXPECT_EQ(delegate.zeilen, fall.zeilen);
    }
}

// A reload of a hung page ends its web process instead; while that end is reported, the view may still say the old
// process does not answer, and the reload goes to the view. A hang is told only while the process does not answer
// and has not just ended.
TEST(Plattformregeln, EineHaengendeSeiteWirdBeendetStattNeuGeladen) {
    struct Fall {
        const char* name;
        bool antwortet;
        bool imProzessende;  // neuLaden and the report of the hang come from the delegate's webProzessBeendet
        std::vector<std::string> zeilen;
    };
    const std::vector<Fall> faelle = {
        {"antwortet", true, false, {"neu laden"}},
        {"haengt", false, false, {"prozess beenden", "reagiert nicht"}},
        {"haengt, sein Ende wird gemeldet", false, true, {"prozess beendet", "neu laden"}},
        {"antwortet, sein Ende wird gemeldet", true, true, {"prozess beendet", "neu laden"}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Eilige p;
        Aufzeichner delegate;
        Nachlaessiges f(p, delegate);
        f.antwortet(fall.antwortet);
        auto handeln = [&] {
            f.neuLaden();
            f.reagiertNicht();
        };
        if (fall.imProzessende) {
            delegate.beimProzessende = handeln;
            f.prozessEndet();
            delegate.beimProzessende = nullptr;
            // Once the report is over, the view's word counts again.
            f.antwortet(false);
            f.neuLaden();
            EXPECT_EQ(delegate.zeilen.back(), "prozess beenden");
            delegate.zeilen.pop_back();
        } else {
            handeln();
        }
        EXPECT_EQ(delegate.zeilen, fall.zeilen);
    }
}

TEST(Plattformregeln, SchluesselfensterIstDasZuletztVorgeholteDasSichtbarIst) {
    Eilige p;
    Stummfenster a(p);
    Stummfenster b(p);
    EXPECT_EQ(p.schluesselFenster(), nullptr);
    p.vorne(a);
    p.vorne(b);
    EXPECT_EQ(p.schluesselFenster(), &b);
    p.vorne(a);
    EXPECT_EQ(p.schluesselFenster(), &a);
    a.sichtbar_ = false;
    EXPECT_EQ(p.schluesselFenster(), &b) << "a hidden window is not key";
    a.sichtbar_ = true;
    p.weg(a);
    EXPECT_EQ(p.schluesselFenster(), &b) << "a released window is forgotten";
    b.sichtbar_ = false;
    EXPECT_EQ(p.schluesselFenster(), nullptr);

    // A platform that passes its calls on answers the key window of the one it passes them to.
    Eilige weitergebend;
    weitergebend.weitergeben(p);
    b.sichtbar_ = true;
    EXPECT_EQ(weitergebend.schluesselFenster(), &b);
}

// The quit row ends the application only when the delegate that the event loop runs for agrees; before the loop
// runs and after it there is nobody to ask.
TEST(Plattformregeln, BeendenFragtDenDelegatenDerLaeuft) {
    struct Frage final : AppDelegate {
        bool antwort = true;
        int gefragt = 0;
        void fertigGestartet() override {}
        void wiedereroeffnet(bool) override {}
        bool sollBeenden() override {
            ++gefragt;
            return antwort;
        }
        void wirdBeendet() override {}
    };
    struct Fall {
        const char* name;
        bool mitDelegat;
        bool antwort;
        bool endet;
    };
    const Fall faelle[] = {
        {"ohne Delegaten", false, false, true},
        {"der Delegat will", true, true, true},
        {"der Delegat will nicht", true, false, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Eilige p;
        Frage delegate;
        delegate.antwort = f.antwort;
        EXPECT_EQ(p.beendenWennGewollt(f.mitDelegat ? &delegate : nullptr), f.endet);
        EXPECT_EQ(p.beendet, f.endet ? 1 : 0);
        EXPECT_EQ(delegate.gefragt, f.mitDelegat ? 1 : 0);
    }
}

// A further launch: the windows put away come back before the key window is chosen among those that show, so that a
// key window put away comes to the front; the delegate hears of it after that, with whether a window shows. Under an
// application-modal alert none of it happens.
TEST(Plattformregeln, EinWeitererStartHoltErstDieFensterDannDasSchluesselfensterDannMeldetEr) {
    struct Wiederkehr final : AppDelegate {
        std::function<void(bool)> gehoert;
        void fertigGestartet() override {}
        void wiedereroeffnet(bool sichtbareFenster) override { gehoert(sichtbareFenster); }
        void wirdBeendet() override {}
    };
    std::vector<std::string> zeilen;
    for (const bool mitFenster : {true, false}) {
        SCOPED_TRACE(mitFenster ? "ein Fenster weggelegt" : "kein Fenster");
        Eilige p;
        Aufzeichner fensterDelegate;
        Stummfenster weggelegt(p, fensterDelegate, false);  // hidden: put away by "ausblenden"
        weggelegt.sichtbar_ = false;
        if (mitFenster) {
            p.vorne(weggelegt);
        }
        Wiederkehr delegate;
        delegate.gehoert = [&](bool sichtbar) {
            // Only a window that was brought to the front reports its close.
            weggelegt.schliessen();
            zeilen.push_back(std::string("wiedereroeffnet ") + (sichtbar ? "sichtbar" : "unsichtbar") +
                             (fensterDelegate.geschlossen == 1 ? ", vorne" : ""));
        };
        zeilen.clear();
        EXPECT_TRUE(p.wiedergestartet(
            delegate,
            [&] {
                zeilen.emplace_back("einblenden");
                weggelegt.sichtbar_ = mitFenster;
            },
            [&] { return weggelegt.sichtbar_; }));
        EXPECT_EQ(zeilen, (std::vector<std::string>{"einblenden", mitFenster ? "wiedereroeffnet sichtbar, vorne"
                                                                             : "wiedereroeffnet unsichtbar"}));

        zeilen.clear();
        bool lief = true;
        p.waehrendModal = [&] {
            lief = p.wiedergestartet(
                delegate, [&] { zeilen.emplace_back("einblenden"); }, [] { return true; });
        };
        p.alarmModal({});
        EXPECT_FALSE(lief);
        EXPECT_TRUE(zeilen.empty()) << "held while the alert waits";
    }
}

TEST(Plattformregeln, EineZeileLoestIhreAktionAlsBefehlAus) {
    int befehle = 0;
    // The counter is captured by reference, so the same command serves several cases and the loop
    // can reset the count before each.
    const std::function<void()> zaehlen = [&] { ++befehle; };
    struct Fall {
        const char* name;
        Zeilenaktion aktion;
        bool modal;  // chosen while an application-modal alert waits
        bool lief;
        int befehle;
        std::vector<StandardAktion> standard;
    };
    // An action is a command, a standard action of the platform, or nothing. An empty command is
    // refused like a separator instead of being called, and under a waiting alert neither kind
    // runs.
    const Fall faelle[] = {
        {"ein Befehl der Shell", zaehlen, false, true, 1, {}},
        {"eine Aktion der Plattform", StandardAktion::Kopieren, false, true, 0, {StandardAktion::Kopieren}},
        {"ein Trenner", std::monostate{}, false, false, 0, {}},
        {"ein leerer Befehl", std::function<void()>{}, false, false, 0, {}},
        {"ein Befehl unter einem Alarm", zaehlen, true, false, 0, {}},
        {"eine Aktion unter einem Alarm", StandardAktion::Beenden, true, false, 0, {}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // A new platform per case, so that its list of standard actions starts empty and no alert
        // is left waiting.
        Eilige p;
        befehle = 0;
        bool lief = false;
        if (fall.modal) {
            // alarmModal returns the alert's answer, so the result of the row has to leave the
            // hook through the captured variable.
            p.waehrendModal = [&] { lief = p.zeileAusloesen(fall.aktion); };
            p.alarmModal({});
        } else {
            lief = p.zeileAusloesen(fall.aktion);
        }
        EXPECT_EQ(lief, fall.lief);
        EXPECT_EQ(befehle, fall.befehle);
        EXPECT_EQ(p.standardAktionen, fall.standard);
    }

    // A command may release the menu its row came from while it runs.
    Eilige p;
    // The command lies inside this vector, and clearing it destroys the row along with the stored
    // function and its captures.
    std::vector<Menuezeile> menue(1);
    auto gelaufen = std::make_shared<int>(0);
    menue[0].aktion = std::function<void()>([&menue, gelaufen] {
        menue.clear();
        // This line still reads a capture after the row is gone, so zeileAusloesen has to run a
        // function that outlives the row. The counter is shared with the test and can be read
        // after the menu has been cleared.
        ++*gelaufen;
    });
    EXPECT_TRUE(p.zeileAusloesen(menue[0].aktion));
    EXPECT_EQ(*gelaufen, 1);
}

}  // namespace
}  // namespace wh::plattform

namespace wh::plattform {
namespace {

TEST(Fenstergroesse, DerGewuenschteOderDerGroessteDerPasst) {
    struct Fall {
        const char* name;
        Rahmen gewuenscht, flaeche, zusatz;
        Rahmen groesse, minimum;
    };
    // Width and height are worked out separately: the wish, but no more than the area less the
    // extra for frame and bars. For "schullaptop" 736 - 60 leaves a height of 676, while 1366 - 10
    // would allow more than the wanted 1320. The minimum is 640 by 480 but never above the size
    // itself, and "nichts" shows that neither falls below 1.
    const Fall faelle[] = {
        {"passt", {1320, 880}, {1600, 1170}, {10, 60}, {1320, 880}, {640, 480}},
        {"genau", {1320, 880}, {1330, 940}, {10, 60}, {1320, 880}, {640, 480}},
        // 1366 × 768 with a panel of 32 points, frame and menu bar: lower than wanted, as wide as wanted.
        {"schullaptop", {1320, 880}, {1366, 736}, {10, 60}, {1320, 676}, {640, 480}},
        // 2560 × 1600 at scale 2.
        {"skala2", {1320, 880}, {1280, 800}, {10, 60}, {1270, 740}, {640, 480}},
        {"beamer", {1280, 720}, {1024, 700}, {0, 24}, {1024, 676}, {640, 480}},
        // Below the smallest size the pages are meant for, the window still fits.
        {"winzig", {1320, 880}, {600, 400}, {10, 60}, {590, 340}, {590, 340}},
        {"nichts", {1320, 880}, {0, 0}, {10, 60}, {1, 1}, {1, 1}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Fenstergroesse g = passendeGroesse(f.gewuenscht, f.flaeche, f.zusatz);
        EXPECT_EQ(g.groesse.breite, f.groesse.breite);
        EXPECT_EQ(g.groesse.hoehe, f.groesse.hoehe);
        EXPECT_EQ(g.minimum.breite, f.minimum.breite);
        EXPECT_EQ(g.minimum.hoehe, f.minimum.hoehe);
    }
}

}  // namespace
}  // namespace wh::plattform

namespace wh::plattform {
namespace {

TEST(Downloadschluss, AbgebrochenFehlgeschlagenOderFertig) {
    using enum Downloadausgang;
    struct Fall {
        const char* name;
        Downloadschluss schluss;
        Downloadausgang ausgang;
        std::string fehlertext;
        bool vonDerAnsicht = false;
    };
    const std::string kurz = "Die Netzwerkverbindung wurde unterbrochen: 4 von 10 Bytes sind angekommen.";
    const Fall faelle[] = {
        {"ganz", {false, {}, 10, 10, {}}, Fertig, ""},
        {"mehr als angekuendigt", {false, {}, 12, 10, {}}, Fertig, ""},
        {"ohne Laenge", {false, {}, 4, {}, {}}, Fertig, ""},
        {"leer", {false, {}, 0, 0, {}}, Fertig, ""},
        {"abgeschnitten", {false, {}, 4, 10, {}}, Fehlgeschlagen, kurz},
        {"nichts kam an",
         {false, {}, 0, 10, {}},
         Fehlgeschlagen,
         "Die Netzwerkverbindung wurde unterbrochen: 0 von 10 Bytes sind angekommen."},
        {"identity zaehlt", {false, {}, 4, 10, "Identity"}, Fehlgeschlagen, kurz},
        {"gzip zaehlt anders", {false, {}, 4, 10, "gzip"}, Fertig, ""},
        {"fehler", {false, "Verbindung abgelehnt", 4, 10, {}}, Fehlgeschlagen, "Verbindung abgelehnt", true},
        {"fehler ohne text", {false, "", 0, {}, {}}, Fehlgeschlagen, "", true},
        {"abgebrochen", {true, "Vom Benutzer abgebrochen", 4, 10, {}}, Abgebrochen, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Downloadende ende = downloadEnde(f.schluss);
        EXPECT_EQ(ende.ausgang, f.ausgang);
        EXPECT_EQ(ende.fehlertext, f.fehlertext);
        EXPECT_EQ(ende.vonDerAnsicht, f.vonDerAnsicht);
    }
}

// The toolkit tells of a download's end as it likes: twice, a failure and then "finished", an end of a download
// it never began. The delegate hears one end of each download that began.
TEST(Downloadschluss, DerDelegateHoertEinEndeJeDownload) {
    using enum Downloadausgang;
    Eilige p;
    Aufzeichner delegate;
    Nachlaessiges ansicht(p, delegate);
    ansicht.beginnt(1);
    ansicht.beginnt(2);
    EXPECT_TRUE(ansicht.laeuft(1));
    ansicht.daten(1, 5);
    ansicht.ziel(1, "a.pdf");
    ansicht.daten(1, 6);
    ansicht.ende(1, Fehlgeschlagen);
    ansicht.ende(1, Fertig);
    ansicht.daten(1, 7);
    EXPECT_FALSE(ansicht.laeuft(1));
    EXPECT_TRUE(ansicht.laeuft(2));
    ansicht.ende(2, Abgebrochen);
    ansicht.ende(2, Abgebrochen);
    ansicht.ende(3, Fertig);
    ansicht.downloadAbbrechen(2);
    EXPECT_EQ(delegate.zeilen, (std::vector<std::string>{"begonnen 1", "begonnen 2", "fortschritt 1 6",
                                                         "fehlgeschlagen 1 weg", "abgebrochen 2"}))
        << "progress only with a file, and nothing of an ended download";
}

// A cancel returns once the download has ended: however the view tells the end, and, when it tells none, once the
// bound has passed on the platform's clock or the backend cannot wait; an end told after that is not heard.
TEST(Downloadschluss, EinAbbruchEndetSpaetestensNachSeinerFrist) {
    using enum Downloadausgang;
    struct Fall {
        const char* name;
        std::optional<Downloadausgang> endeImStoppen;
        std::optional<int> endeNachRunden;
        bool kannWarten;
        std::string ende;  // what the delegate heard of the download after it began
        int runden;
    };
    const std::vector<Fall> faelle = {
        {"endet im Stoppen", Abgebrochen, {}, true, "abgebrochen 1", 0},
        {"war schon fertig", Fertig, {}, true, "fertig 1", 0},
        {"endet in der dritten Runde", {}, 3, true, "abgebrochen 1", 3},
        {"endet nie", {}, {}, true, "abgebrochen 1", 10},
        {"endet erst nach der Frist", {}, 11, true, "abgebrochen 1", 10},
        {"das Backend kann nicht warten", {}, {}, false, "abgebrochen 1", 0},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Eilige p;
        Aufzeichner delegate;
        Nachlaessiges f(p, delegate);
        f.endeImStoppen = fall.endeImStoppen;
        f.endeNachRunden = fall.endeNachRunden;
        f.kannWarten = fall.kannWarten;
        f.beginnt(1);
        const auto anfang = p.uhr;
        f.downloadAbbrechen(1);
        EXPECT_FALSE(f.laeuft(1));
        EXPECT_EQ(f.runden, fall.runden);
        for (const auto frist : f.fristen) {
            EXPECT_EQ(frist, anfang + downloadAbbruchfrist);
        }
        f.ende(1, Fertig);
        f.downloadAbbrechen(1);
        EXPECT_EQ(delegate.zeilen, (std::vector<std::string>{"begonnen 1", "stoppen", fall.ende}));
    }

    // What the toolkit's events do while the cancel waits may release the window: the wait ends with it.
    Eilige p;
    Aufzeichner delegate;
    auto f = std::make_unique<Nachlaessiges>(p, delegate);
    f->beginnt(1);
    f->beimWarten = [&f] { f.reset(); };
    f->downloadAbbrechen(1);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(delegate.zeilen, (std::vector<std::string>{"begonnen 1", "stoppen"}));
}

// A download that did not finish leaves no file under its name, whichever way it ended; the seam removes only the
// file the delegate chose, never what else the view wrote beside it (that is the backend's).
TEST(Downloadschluss, NurEinFertigerDownloadLaesstSeineDateiZurueck) {
    using enum Downloadausgang;
    struct Fall {
        const char* name;
        Downloadende ende;
        bool abbrechen;  // cancelled by the shell rather than ended by the view
        bool bleibt;
    };
    const std::vector<Fall> faelle = {
        {"fertig", {Fertig, ""}, false, true},
        {"abgeschnitten", {Fehlgeschlagen, "unterbrochen"}, false, false},
        // The view fails a download whose name another program took meanwhile: that file is not the download's.
        {"von der Ansicht fehlgeschlagen", {Fehlgeschlagen, "Datei existiert", true}, false, true},
        {"von der Ansicht abgebrochen", {Abgebrochen, ""}, false, false},
        {"von der Shell abgebrochen", {Abgebrochen, ""}, true, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        test::TempOrdner ordner;
        Eilige p;
        Aufzeichner delegate;
        delegate.ordner = ordner.pfad() + "/";
        Nachlaessiges f(p, delegate);
        f.beginnt(1);
        const std::string ziel = f.ziel(1, "bericht.pdf");
        EXPECT_EQ(ziel, ordner / "bericht.pdf");
        test::dateiSchreiben(ziel, "Teil");
        test::dateiSchreiben(ziel + ".zwischen", "Teil");
        if (fall.abbrechen) {
            f.downloadAbbrechen(1);
        } else {
            f.ende(1, fall.ende);
        }
        EXPECT_EQ(test::existiert(ziel), fall.bleibt);
        EXPECT_TRUE(test::existiert(ziel + ".zwischen"));
    }

    // Without a file asked for, an end removes nothing.
    test::TempOrdner ordner;
    Eilige p;
    Aufzeichner delegate;
    delegate.ordner = ordner.pfad() + "/";
    Nachlaessiges f(p, delegate);
    test::dateiSchreiben(ordner / "bericht.pdf", "fremd");
    f.beginnt(1);
    f.ende(1, Fehlgeschlagen);
    EXPECT_TRUE(test::existiert(ordner / "bericht.pdf"));
}

TEST(Zugriffstasten, JederTitelEinenBuchstabenKeinerZweimal) {
    using Stellen = std::vector<std::optional<std::size_t>>;
    struct Fall {
        std::vector<std::string> titel;
        Stellen stellen;
    };
    const std::vector<Fall> faelle = {
        {{"WettkampfHaus", "Bearbeiten", "Darstellung", "Fenster", "WH"}, {0, 0, 0, 0, 1}},
        // A word's first letter before any other; capitals and small letters are one key.
        {{"WettkampfHaus öffnen", "Über WettkampfHaus", "WettkampfHaus beenden"}, {0, 15, 14}},
        {{"Bearbeiten", "Beenden", "WettkampfHaus beenden"}, {0, 1, 0}},
        {{"Widerrufen", "Wiederholen", "Ausschneiden", "Alles auswählen"}, {0, 1, 0, 1}},
        // Beyond ASCII no letter is taken, and a word begins only after a space or a sign of ASCII.
        {{"Öffentliche Seite ansehen"}, {13}},
        {{"Zweites Fenster (Beamer/Fernseher)", "Firewall-Freigabe", "Fenster"}, {0, 0, 1}},
        // A separator's empty title, and a title of letters all taken, have none.
        {{"ab", "", "ba", "Ab"}, {0, std::nullopt, 0, std::nullopt}},
        {{"1 Zeile", "2 Zeilen"}, {0, 0}},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(zugriffstasten(f.titel), f.stellen) << ::testing::PrintToString(f.titel);
    }
}

}  // namespace
}  // namespace wh::plattform
