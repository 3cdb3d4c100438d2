// The window commands: which windows exist, what they show, who holds them, and the notices.
#include <filesystem>

#include "flows/umgebung.h"
#include "storage/pfade.h"

namespace wh::test {
namespace {

// Each test starts with a running shell and exactly one window, the main one. The tests act
// through the methods of starter() or through clicks on the test double p, then read what p
// recorded: windows, alarms, notifications, opened URLs. Work the shell puts off, such as
// releasing a closed window, runs only when a test calls p.spaeterAusfuehren(), so a check before
// that call and one after it see different states.
class Fensterbefehle : public Flow {
protected:
    // The base set-up has to come first, then the start, since the port can be read only from a
    // running server. The window count is asserted here because the tests use p.fenster[0] as the
    // main window and index 1 as the first further one.
    void SetUp() override {
        Flow::SetUp();
        starten();
        ASSERT_EQ(p.fenster.size(), 1u);
        port = std::to_string(starter().server().port());
    }
    // The port of the first start, as text for building expected addresses. It is not refreshed
    // when the network switch restarts the server, so a test that switches must read the port from
    // the server again.
    std::string port;
};

TEST_F(Fensterbefehle, OeffnenHebtDasSichtbareHauptfensterNurHervor) {
    auto haupt = hauptfensterProtokoll();
    // Taken as a baseline because starting the shell may already have activated the application;
    // only the two calls below are to be counted.
    const int aktivierungen = p.aktivierungen;
    starter().oeffnen();
    starter().oeffnen();
    EXPECT_EQ(p.fenster.size(), 1u) << "no new Browserfenster";
    EXPECT_EQ(haupt->nachVorneZahl, 3) << "once by construction, once per oeffnen";
    EXPECT_EQ(p.aktivierungen, aktivierungen + 2);
    EXPECT_EQ(hauptfensterProtokoll(), haupt);
}

TEST_F(Fensterbefehle, OeffnenNachDemSchliessenMachtEinNeuesMitFrischemHaken) {
    einstellen("schliessen", "leiste");
    auto altes = hauptfensterProtokoll();
    // Kept only to compare addresses. After the next oeffnen the object behind it may be gone, so
    // it must not be dereferenced from then on.
    Browserfenster* altesObjekt = starter().hauptfenster();
    schliessenAnfragen(altes);
    ASSERT_TRUE(altes->geschlossen);
    ASSERT_FALSE(altes->freigegeben) << "released from the event loop, not inside the close";
    p.spaeterAusfuehren();
    EXPECT_TRUE(altes->freigegeben);
    EXPECT_EQ(starter().hauptfenster(), altesObjekt) << "the object stays held until the next oeffnen";

    ASSERT_TRUE(p.statusKlick("WettkampfHaus öffnen"));
    ASSERT_EQ(p.fenster.size(), 2u);
    auto neues = p.fenster[1];
    EXPECT_EQ(hauptfensterProtokoll(), neues);
    EXPECT_EQ(neues->adresse(), "http://127.0.0.1:" + port + "/admin/");
    EXPECT_TRUE(neues->sichtbar);

    // The fresh hook asks the close policy again.
    einstellen("schliessen", "fragen");
    // The answer has to be queued before the close request, because the question is asked and
    // answered inside that request. Answers are button indexes counted from zero, so 2 is the
    // third button.
    p.antworte(2);  // "Abbrechen"
    schliessenAnfragen(neues);
    // The count also covers the first close of this test: under "leiste" it raised no question, so
    // the single alarm belongs to the close just made under "fragen".
    EXPECT_EQ(p.alarme.size(), 1u);
    EXPECT_TRUE(neues->sichtbar);
}

TEST_F(Fensterbefehle, WeitereFensterNachTabelle) {
    // One row of the table: the menu entry to click, the path and title the new window must get,
    // its size, and whether the click also raises a notice.
    struct Fall {
        const char* zeile;  // the status-menu row
        const char* pfad;
        const char* titel;
        double breite;
        double hoehe;
        bool hinweis;
    };
    const std::vector<Fall> faelle = {
        {"Öffentliche Seite ansehen", "/", "WettkampfHaus – Website", 1320, 880, false},
        {"Zweites Fenster (Beamer/Fernseher)", "/turniere.php", "WettkampfHaus – Beamer/Fernseher", 1280, 720, true},
        {"Adressen für andere Geräte", "/admin/desktop.php", "WettkampfHaus", 1320, 880, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.zeile);
        // The rows share one shell, so windows and alarms pile up and each row is measured against
        // its own baseline. The first row goes from 1 to 2 windows, the last from 3 to 4.
        const auto fenster = p.fenster.size();
        const auto weitere = starter().weitereFenster().size();
        const auto alarme = p.alarme.size();
        const int aktivierungen = p.aktivierungen;
        ASSERT_TRUE(p.statusKlick(fall.zeile));
        ASSERT_EQ(p.fenster.size(), fenster + 1);
        ASSERT_EQ(starter().weitereFenster().size(), weitere + 1);
        const auto& neu = *p.fenster.back();
        // Compares addresses: the newest window the double recorded must be the very one held at
        // the end of the shell's list, not merely a similar one.
        EXPECT_EQ(&starter().weitereFenster().back()->fenster(), neu.fenster);
        EXPECT_EQ(neu.parameter.titel, fall.titel);
        EXPECT_EQ(neu.parameter.rahmen.breite, fall.breite);
        EXPECT_EQ(neu.parameter.rahmen.hoehe, fall.hoehe);
        EXPECT_EQ(neu.konfig, nullptr);
        EXPECT_EQ(neu.adresse(), "http://127.0.0.1:" + port + fall.pfad);
        EXPECT_TRUE(neu.sichtbar);
        EXPECT_EQ(p.alarme.size(), alarme + (fall.hinweis ? 1 : 0));
        EXPECT_EQ(p.aktivierungen, aktivierungen) << "further windows do not activate the application";
    }
    // A further window never asks when it closes, and stays in the list.
    const auto weitere = starter().weitereFenster().size();
    const auto alarme = p.alarme.size();
    // Closing does not take an entry out of the list, which is what lets this loop close windows
    // while it walks over them. If a close ever erased its entry, the iteration would become
    // invalid.
    for (auto& fenster : starter().weitereFenster()) {
        p.schliessenKlicken(fenster->fenster());
        EXPECT_FALSE(fenster->fenster().sichtbar());
    }
    EXPECT_EQ(p.alarme.size(), alarme);
    EXPECT_EQ(starter().weitereFenster().size(), weitere);
}

TEST_F(Fensterbefehle, DreiZweiteFensterDreiHinweise) {
    const std::string text =
        "Fenster auf den Beamer bzw. Fernseher ziehen, Turnier wählen, „Beamer-Ansicht“ öffnen und mit ⌃⌘F auf "
        "Vollbild schalten.";
    for (int i = 0; i < 3; ++i) {
        starter().zweitesFenster();
    }
    ASSERT_EQ(starter().weitereFenster().size(), 3u);
    ASSERT_EQ(p.alarme.size(), 3u);
    // The main window sits at index 0, so notice i belongs to window 1 + i. For i = 2 that is
    // p.fenster[3], the third of the windows made above.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& alarm = p.alarme[i];
        EXPECT_EQ(alarm.alarm.nachricht, "Zweites Fenster geöffnet");
        EXPECT_EQ(alarm.alarm.information, text);
        EXPECT_EQ(alarm.alarm.knoepfe, std::vector<std::string>{"OK"});
        // Each notice hangs on the window that was key at that moment: the second window just made.
        EXPECT_EQ(alarm.fenster, p.fenster[1 + i]);
    }
}

TEST_F(Fensterbefehle, HinweisAlsBlattOderModal) {
    // Keeps a sheet open until the test ends it with blattBeenden, so the state between showing
    // the notice and answering it can be checked.
    p.blaetterHalten = true;
    starter().hinweis("Titel", "Text");
    ASSERT_EQ(p.alarme.size(), 1u);
    EXPECT_EQ(p.alarme[0].fenster, hauptfensterProtokoll());
    EXPECT_TRUE(p.alarme[0].offen()) << "a sheet returns before the user answered";
    EXPECT_FALSE(p.alarme[0].fertig) << "the notice has no completion";
    EXPECT_TRUE(p.blattBeenden(0, {plattform::ersterKnopf, false, {}}));

    // Without a window that shows there is no key window.
    hauptfensterProtokoll()->fenster->schliessen();
    // The main window was the only one, so nothing is left to carry a sheet and the notice turns
    // modal. It is already answered when the call returns, even though sheets are still being
    // held.
    starter().hinweis("Titel", "Text");
    ASSERT_EQ(p.alarme.size(), 2u);
    EXPECT_TRUE(p.alarme[1].modal());
    EXPECT_FALSE(p.alarme[1].offen());
    EXPECT_EQ(p.alarme[1].alarm.nachricht, "Titel");
    EXPECT_EQ(p.alarme[1].alarm.information, "Text");
    EXPECT_EQ(p.alarme[1].alarm.knoepfe, std::vector<std::string>{"OK"});
}

TEST_F(Fensterbefehle, NeuLadenNurImSchluesselfenster) {
    auto haupt = hauptfensterProtokoll();
    starter().oeffentlich();
    auto weiteres = p.fenster.back();

    // The window opened last is in front and therefore gets the reload. The two counters are
    // checked together, so a reload that reached both windows would show up.
    starter().neuLaden();
    EXPECT_EQ(weiteres->neuLadenZahl, 1) << "the front window is key";
    EXPECT_EQ(haupt->neuLadenZahl, 0);

    haupt->fenster->nachVorne();
    ASSERT_TRUE(p.menueKlick("Darstellung", "Neu laden"));
    EXPECT_EQ(haupt->neuLadenZahl, 1);

    // No key window (none of the browser windows shows): nothing happens.
    haupt->fenster->schliessen();
    weiteres->fenster->schliessen();
    starter().neuLaden();
    EXPECT_EQ(haupt->neuLadenZahl, 1);
    EXPECT_EQ(weiteres->neuLadenZahl, 1);
}

TEST_F(Fensterbefehle, ImBrowserImmerUeberLoopback) {
    ASSERT_TRUE(p.statusKlick("Im Browser öffnen"));
    // Also while shared: the host stays the loopback address.
    ASSERT_TRUE(p.statusKlick("Im Netzwerk freigeben (Tablets & Handys)"));
    ASSERT_TRUE(starter().server().netzwerk());
    const std::string geteilt = std::to_string(starter().server().port());
    // Counted after the network switch, because sharing raises an alarm of its own. From here on
    // any additional alarm could only come from the failed opening.
    const std::size_t alarme = p.alarme.size();
    p.arbeitsplatz().urlOeffnenGelingt = false;  // a failure of the workspace is ignored
    starter().imBrowser();
    const std::string url = "http://127.0.0.1:" + port + "/admin/";
    // Both attempts are recorded, the failing one included. The first URL carries the port from
    // the start of the test, the second the port read after the switch, and neither host is a
    // network address.
    EXPECT_EQ(p.arbeitsplatz().geoeffneteUrls,
              (std::vector<std::string>{url, "http://127.0.0.1:" + geteilt + "/admin/"}));
    EXPECT_EQ(p.alarme.size(), alarme);
}

TEST_F(Fensterbefehle, DatenordnerAlsDateiUrl) {
    ASSERT_TRUE(p.statusKlick("Datenordner im Finder"));
    ASSERT_EQ(p.arbeitsplatz().geoeffneteUrls.size(), 1u);
    // The path is compared without encoding, which holds only while the test's data folder has no
    // character that needs it. The encoded case follows below.
    EXPECT_EQ(p.arbeitsplatz().geoeffneteUrls[0], "file://" + daten());

    // A data folder whose path needs encoding.
    Pfade::wurzelnSetzen(WH_TEST_RESSOURCEN, "/tmp/Mein Ordner äß#?%/WettkampfHaus");
    starter().datenordner();
    ASSERT_EQ(p.arbeitsplatz().geoeffneteUrls.size(), 2u);
    // Every byte of the UTF-8 form is escaped on its own: ä becomes %C3%A4 and ß becomes %C3%9F.
    // Left as they are, # and ? would end the path and start a fragment or a query, and % would
    // read as the start of an escape. The slashes stay, as they separate the folders.
    EXPECT_EQ(p.arbeitsplatz().geoeffneteUrls[1], "file:///tmp/Mein%20Ordner%20%C3%A4%C3%9F%23%3F%25/WettkampfHaus");
    // Puts the test's own folder back, so that whatever asks for a path after this point no longer
    // gets the made-up one.
    Pfade::wurzelnSetzen(WH_TEST_RESSOURCEN, daten());
}

TEST_F(Fensterbefehle, PopupsLandenInWeitereFenster) {
    // A page's new window is handed to the owner that the Starter installed.
    auto fenster =
        std::make_unique<Browserfenster>(std::make_shared<Fensterumfeld>(p), starter().server().port(), "/", "Popup");
    // The address is taken before the move, since the unique_ptr is empty afterwards. The
    // comparison then shows that the list holds this object itself.
    Browserfenster* roh = fenster.get();
    starter().aufnehmen(std::move(fenster));
    ASSERT_EQ(starter().weitereFenster().size(), 1u);
    EXPECT_EQ(starter().weitereFenster()[0].get(), roh);
}

TEST_F(Fensterbefehle, OhneStarterSchliesstDasHauptfensterOhneFrage) {
    // The main window outlives its Starter only when taken out of it; its hook then lets it close.
    auto haupt = starter().hauptfensterAbgeben();
    // The record is fetched while everything still exists. The test now owns the main window, so
    // it survives the release of the Starter, and the close click reaches a hook that has no
    // Starter left to ask for a policy.
    auto protokoll = p.protokoll(&haupt->fenster());
    starterFreigeben();
    p.schliessenKlicken(haupt->fenster());
    EXPECT_FALSE(protokoll->sichtbar);
    EXPECT_TRUE(p.alarme.empty());
}

// ---- What a closed window keeps ----------------------------------------------------------------------------

TEST_F(Fensterbefehle, EinGeschlossenesFensterGibtSeinPlattformfensterFreiUndBleibtHarmlos) {
    starter().oeffentlich();
    // This reference stays usable after the platform window is released, because the list goes on
    // owning the Browserfenster. Only the platform part goes.
    Browserfenster& weiteres = *starter().weitereFenster().back();
    auto protokoll = p.fenster.back();
    p.schliessenKlicken(weiteres.fenster());
    EXPECT_FALSE(protokoll->freigegeben) << "never from inside the close";
    EXPECT_FALSE(weiteres.freigegeben());
    p.spaeterAusfuehren();
    EXPECT_TRUE(protokoll->freigegeben);
    EXPECT_TRUE(weiteres.freigegeben());
    ASSERT_EQ(starter().weitereFenster().size(), 1u) << "the object stays in the list";

    // Every later call is answered as by a closed window and changes nothing.
    plattform::Fenster& zu = weiteres.fenster();
    zu.nachVorne();
    zu.laden("http://127.0.0.1:" + port + "/", 60);
    zu.neuLaden();
    zu.titelSetzen("Neu");
    zu.schliessen();
    weiteres.navigationBeendet("Seite");
    weiteres.webProzessBeendet();
    EXPECT_FALSE(zu.sichtbar());
    EXPECT_EQ(zu.titel(), "WettkampfHaus – Website");
    EXPECT_EQ(p.fenster.size(), 2u) << "nothing new was made";
    EXPECT_EQ(p.sichtbareFenster(), std::vector<std::shared_ptr<FensterProtokoll>>{hauptfensterProtokoll()});
    // A result of 0 shows that none of the calls above queued work for the event loop; a second
    // release of the same window would appear here.
    EXPECT_EQ(p.spaeterAusfuehren(), 0u);
}

TEST_F(Fensterbefehle, EinDownloadLaeuftNachDemSchliessenZuEndeUndDanachGehtDasFenster) {
    struct Fall {
        const char* name;
        bool gelingt;
    };
    // Both ways a download can end must let the window go. Only what the user sees differs:
    // success shows the file in its folder, failure raises an alarm with the error text.
    const std::vector<Fall> faelle = {{"fertig", true}, {"fehlgeschlagen", false}};
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        starter().oeffentlich();
        Browserfenster& weiteres = *starter().weitereFenster().back();
        auto protokoll = p.fenster.back();
        const plattform::DownloadKennung kennung = protokoll->downloadBeginnt();
        const std::string ziel = protokoll->downloadZielFragen(kennung, "bericht.pdf");
        protokoll->downloadFortschritt(kennung, 7'000, 14'000);
        // Sizes are shown in steps of 1000, so 7'000 of 14'000 bytes reads as 7 kB of 14 kB and
        // not as 6.8 of 13.7.
        EXPECT_EQ(protokoll->downloadZeilen[kennung].text, "bericht.pdf – 7 kB von 14 kB");
        EXPECT_EQ(protokoll->downloadZeilen[kennung].knopf, "Abbrechen");

        weiteres.fenster().schliessen();
        // The page stops at once; the view stays while its download runs.
        EXPECT_EQ(protokoll->adresse(), "about:blank");
        // The release is queued by the close but must find the download still running and leave
        // the window alone. The end of the download has to bring the release about later.
        p.spaeterAusfuehren();
        EXPECT_FALSE(protokoll->freigegeben);

        const auto gezeigt = p.arbeitsplatz().gezeigteDateien.size();
        const auto alarme = p.alarme.size();
        // Described as a success first: the second value is the error, and it is empty. The
        // failing case only fills that in, so the two cases differ in nothing else.
        plattform::Downloadschluss schluss{false, std::nullopt, 14'000, 14'000, std::nullopt};
        if (!fall.gelingt) {
            schluss.fehler = "Abgebrochen";
        }
        protokoll->downloadEndet(kennung, schluss);
        EXPECT_TRUE(protokoll->downloadZeilen.empty());
        if (fall.gelingt) {
            EXPECT_EQ(p.arbeitsplatz().gezeigteDateien.size(), gezeigt + 1);
            EXPECT_EQ(p.arbeitsplatz().gezeigteDateien.back(), ziel);
        } else {
            EXPECT_EQ(p.alarme.size(), alarme + 1);
            EXPECT_EQ(p.alarme.back().alarm.information, "Abgebrochen");
        }
        EXPECT_FALSE(protokoll->freigegeben) << "not from inside the download's own report";
        p.spaeterAusfuehren();
        EXPECT_TRUE(protokoll->freigegeben);
    }
}

// Quitting while downloads run asks first, with their number; "Trotzdem beenden" cancels every one of them, in
// every window, and the starter log names each.
TEST_F(Fensterbefehle, BeendenWaehrendDownloadsFragtUndBrichtSieAb) {
    Browserfenster& haupt = *starter().hauptfenster();
    starter().oeffentlich();
    Browserfenster& weiteres = *starter().weitereFenster().back();
    auto hauptProtokoll = hauptfensterProtokoll();
    auto weiteresProtokoll = p.protokoll(&weiteres.fenster());
    const plattform::DownloadKennung eins = hauptProtokoll->downloadBeginnt();
    const std::string erstes = hauptProtokoll->downloadZielFragen(eins, "bericht.pdf");
    const plattform::DownloadKennung zwei = weiteresProtokoll->downloadBeginnt();
    const std::string zweites = weiteresProtokoll->downloadZielFragen(zwei, "bericht.pdf");
    EXPECT_NE(erstes, zweites) << "two downloads under way never share a file";
    // One that has not been told its destination yet counts too.
    const plattform::DownloadKennung drei = weiteresProtokoll->downloadBeginnt();

    // Queued before the click, because the question is answered while the quit command runs. Index
    // 0 refuses, so the application must stay and all three downloads must still be under way
    // afterwards.
    p.antworte(0);  // "Abbrechen"
    ASSERT_TRUE(p.statusKlick("WettkampfHaus beenden"));
    ASSERT_EQ(p.alarme.size(), 1u);
    EXPECT_EQ(p.alarme[0].alarm.nachricht, "Downloads laufen noch");
    EXPECT_EQ(p.alarme[0].alarm.information,
              "3 Downloads laufen noch. Beim Beenden werden sie abgebrochen und ihre Dateien gelöscht.");
    EXPECT_EQ(p.alarme[0].alarm.knoepfe, (std::vector<std::string>{"Abbrechen", "Trotzdem beenden"}));
    EXPECT_EQ(p.wirdBeendetZahl, 0);
    EXPECT_EQ(p.beendenAbgelehnt, 1);

    // One download ends well and one with an error, and neither may be counted any longer. That
    // leaves one of three, which also brings out the singular wording of the question.
    weiteresProtokoll->downloadEndet(zwei, {false, std::nullopt, 10, 10, std::nullopt});
    weiteresProtokoll->downloadEndet(drei, {false, "Abgebrochen", 0, std::nullopt, std::nullopt});
    p.antworte(1);  // "Trotzdem beenden"
    ASSERT_TRUE(p.statusKlick("WettkampfHaus beenden"));
    EXPECT_EQ(p.alarme.back().alarm.information,
              "1 Download läuft noch. Beim Beenden wird er abgebrochen und seine Datei gelöscht.");
    EXPECT_EQ(p.wirdBeendetZahl, 1);
    // The cancel list of the main window holds just its own download. Those of the other window
    // had ended before, so there was nothing left to cancel there.
    EXPECT_EQ(hauptProtokoll->abgebrochen, std::vector<plattform::DownloadKennung>{eins});
    EXPECT_EQ(haupt.laufendeDownloads(), 0u);
    const std::string log = inhalt(Pfade::starterLog());
    EXPECT_NE(log.find("  Download abgebrochen: " + erstes + "\n"), std::string::npos) << log;
    // Searches for the file name with its leading slash instead of the full path. Both downloads
    // were offered the same name, so this check relies on the destinations differing in the file
    // name and not just in the folder.
    EXPECT_EQ(log.find(zweites.substr(zweites.rfind('/'))), std::string::npos) << "it had finished";
}

// Running on after the last window closed: where no panel shows the status item and no window is left, a
// notification says so, and its button opens the main window again; whichever window closes last.
TEST_F(Fensterbefehle, WeiterlaufenOhneSichtbaresSymbolMeldetSich) {
    // One row: whether a panel shows the status item, whether a further window is open, whether
    // that one is closed last, and whether a notification is expected. A notification needs both
    // conditions, no visible item and no visible window.
    struct Fall {
        const char* name;
        bool symbolAngezeigt;
        bool weiteresFenster;
        // The further window closes after the main window, by its close button.
        bool weiteresZuletzt;
        bool meldet;
    };
    const std::vector<Fall> faelle = {
        {"ohne Symbol und Fenster", false, false, false, true},
        {"Symbol im Panel", true, false, false, false},
        {"ein weiteres Fenster bleibt", false, true, false, false},
        {"das weitere Fenster schließt zuletzt", false, true, true, true},
        {"Symbol im Panel, das weitere Fenster schließt zuletzt", true, true, true, false},
    };
    einstellen("schliessen", "leiste");
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        p.statusSymbole.back()->angezeigt = fall.symbolAngezeigt;
        if (fall.weiteresFenster) {
            starter().oeffentlich();
        }
        // The previous row may have left the main window closed, so it is opened again here. The
        // notifications are cleared after that and before the close, so that only this row's
        // closes are counted.
        starter().oeffnen();
        p.mitteilungen.clear();
        schliessenAnfragen(hauptfensterProtokoll());
        p.spaeterAusfuehren();
        if (fall.weiteresZuletzt) {
            ASSERT_TRUE(p.mitteilungen.empty()) << "the further window still shows";
            // Earlier rows may have made windows with the same title; the last match is the one
            // this row opened.
            schliessenAnfragen(p.fensterMitTitel("WettkampfHaus – Website").back());
            p.spaeterAusfuehren();
        }
        ASSERT_EQ(p.mitteilungen.size(), fall.meldet ? 1u : 0u);
        if (fall.meldet) {
            EXPECT_EQ(p.mitteilungen[0].titel, "WettkampfHaus läuft weiter");
            EXPECT_EQ(p.mitteilungen[0].knopf, "WettkampfHaus öffnen");
            // Runs the action behind the button as a click would. The main window was closed just
            // before, so seeing it again proves that the action opened one.
            p.mitteilungen[0].aktion();
            EXPECT_TRUE(hauptfensterProtokoll()->sichtbar);
        }
        if (fall.weiteresFenster && !fall.weiteresZuletzt) {
            // Removes the window this row left open on purpose, as it would otherwise count as
            // still showing in the next row. A notification caused by this close is dropped when
            // the next row clears the list.
            starter().weitereFenster().back()->fenster().schliessen();
        }
        p.spaeterAusfuehren();
    }
}

// Quitting in the close question, and the network switch that replaces the main window, leave no notification.
TEST_F(Fensterbefehle, WerBeendetOderDasFensterErsetztBekommtKeineMeldung) {
    // With the status item hidden, a missing notification cannot be explained by a visible symbol.
    p.statusSymbole.back()->angezeigt = false;
    starter().oeffnen();
    starter().netzwerkUmschalten();
    p.spaeterAusfuehren();
    EXPECT_TRUE(p.mitteilungen.empty());
    // Under this setting the close quits the application without an answer being queued. No window
    // is left then either, but nothing runs on, so there is nothing to announce.
    einstellen("schliessen", "beenden");
    starter().oeffnen();
    schliessenAnfragen(hauptfensterProtokoll());
    p.spaeterAusfuehren();
    EXPECT_EQ(p.wirdBeendetZahl, 1);
    EXPECT_TRUE(p.mitteilungen.empty());
}

// No answer is queued, and none is needed: without a running download the menu entry goes straight
// to quitting.
TEST_F(Fensterbefehle, BeendenOhneDownloadsFragtNicht) {
    ASSERT_TRUE(p.statusKlick("WettkampfHaus beenden"));
    EXPECT_TRUE(p.alarme.empty());
    EXPECT_EQ(p.wirdBeendetZahl, 1);
}

TEST_F(Fensterbefehle, WaehrendDerSchliessfrageBleibtDasFensterAuchWennEsZugehtBisZurAntwort) {
    // The close question runs a loop of its own; in it the network switch may close the main window directly
    // and the event loop runs. The window must stay until the question is answered.
    einstellen("schliessen", "fragen");
    auto haupt = hauptfensterProtokoll();
    bool inDerFrage = false;
    // Called while the question is open, which lets the test close the window and run the event
    // loop in the middle of it. The release queued by that close must be held back, since the code
    // asking the question still needs the window.
    p.beimAlarm = [&](const AlarmProtokoll&) {
        inDerFrage = true;
        haupt->fenster->schliessen();
        p.spaeterAusfuehren();
        EXPECT_FALSE(haupt->freigegeben);
    };
    p.antworte(2);  // "Abbrechen"
    schliessenAnfragen(haupt);
    // The callback refers to local variables of this test, so it is removed before they go out of
    // scope and before any later alarm could call it.
    p.beimAlarm = nullptr;
    // Without this check the test could pass even if the question never came and the expectation
    // inside the callback never ran.
    ASSERT_TRUE(inDerFrage);
    EXPECT_FALSE(haupt->freigegeben) << "released only from the loop after the answer";
    // The window goes although the answer was to cancel: it had already been closed directly
    // during the question, and the answer does not bring it back.
    p.spaeterAusfuehren();
    EXPECT_TRUE(haupt->freigegeben);
}

TEST_F(Fensterbefehle, EinVorDerFreigabeWiederGezeigtesFensterBleibt) {
    starter().oeffentlich();
    Browserfenster& weiteres = *starter().weitereFenster().back();
    auto protokoll = p.fenster.back();
    weiteres.fenster().schliessen();
    weiteres.fenster().nachVorne();
    // The close queued a release, but the window shows again by the time the loop runs. The
    // release therefore has to look at the state at that moment and not at the one when it was
    // queued.
    p.spaeterAusfuehren();
    EXPECT_FALSE(protokoll->freigegeben);
    EXPECT_TRUE(protokoll->sichtbar);
    // Closed once more, it goes.
    weiteres.fenster().schliessen();
    p.spaeterAusfuehren();
    EXPECT_TRUE(protokoll->freigegeben);
}

}  // namespace
}  // namespace wh::test
