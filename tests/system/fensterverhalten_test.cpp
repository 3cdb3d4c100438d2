// The windows of the running program as an organiser meets them on a tournament evening, on a desktop session of its
// own with openbox: full screen shows the page alone, a window fits the screen it opens on, a further launch brings
// a window forward from wherever it went, a page may close the window a page opened, and a hung page is offered a
// reload. Every wait is for an event: a report of the page, a window's state as the window manager keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "helfer/xfenster.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

bool liegtIn(const Flaeche& innen, const Flaeche& aussen) {
    return innen.x >= aussen.x && innen.y >= aussen.y && innen.x + innen.breite <= aussen.x + aussen.breite &&
           innen.y + innen.hoehe <= aussen.y + aussen.hoehe;
}

bool verborgen(const std::string& fenster) {
    return eigenschaft(fenster, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") != std::string::npos;
}

class Fensterverhalten : public ::testing::Test {
protected:
    explicit Fensterverhalten(const std::string& bildschirm = "1600x1200x24") : sitzung(true, bildschirm) {}

    void SetUp() override {
        ASSERT_EQ(sitzung.fehler(), "");
        testseitenEinrichten(daten + "/programm");
    }

    void TearDown() override {
        if (programm) {
            EXPECT_EQ(fehlerAusgaben(ohneLetzteWorte(programm->ausgabe())), "") << programm->ausgabe();
            if (programm->laeuft()) {
                programm->signal(SIGTERM);
                EXPECT_TRUE(mitCodeNull(programm->endeAbwarten(30s))) << programm->ausgabe();
            }
        }
    }

    // The main window's page, instead of the stand-in's administration area.
    void verwaltungsseite(const std::string& html) { seite("/admin/index.php", html); }
    void seite(const std::string& pfad, const std::string& html) {
        const std::filesystem::path datei = daten + "/programm" + pfad;
        std::filesystem::create_directories(datei.parent_path());
        dateiSchreiben(datei.string(), html);
    }

    void starten(const std::string& titel, const std::vector<std::pair<std::string, std::string>>& umgebung = {}) {
        dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\n");
        programm = std::make_unique<Programm>(home.pfad(), umgebung);
        hauptfenster = fensterAbwarten(programm->pid(), titel, wartegrenze);
        ASSERT_TRUE(hauptfenster) << programm->ausgabe();
        status = sitzung.beobachter().eintragAbwarten(wartegrenze);
        ASSERT_TRUE(status) << programm->ausgabe();
    }

    // The values of the page's reports of kind `was`, in their order (melden.js).
    std::vector<std::string> meldungen(const std::string& was) const {
        std::vector<std::string> werte;
        std::istringstream zeilen(dateiLesen(daten + "/daten/melden.log").value_or(""));
        for (std::string zeile; std::getline(zeilen, zeile);) {
            const auto erster = zeile.find('\t');
            const auto zweiter = zeile.find('\t', erster + 1);
            if (erster != std::string::npos && zweiter != std::string::npos && zeile.substr(0, erster) == was) {
                werte.push_back(zeile.substr(zweiter + 1));
            }
        }
        return werte;
    }

    bool letzteMeldungAbwarten(const std::string& was, const std::string& wert) {
        return warten(
                   [&] {
                       const auto m = meldungen(was);
                       return (!m.empty() && m.back() == wert) || !programm->laeuft();
                   },
                   wartegrenze, 50ms) &&
               programm->laeuft();
    }

    // A web process that ended while the program recovered from a hung page (by its kill, which may catch WebKit in
    // the middle of its own work on another thread of that process) may leave that one critical of WebKit's; it is
    // not the program's. Which web process hung is the test's guess (the one with the most CPU time), so each web
    // process that ended then is excused that line, and every other line stays.
    std::string ohneLetzteWorte(const std::string& ausgabe) const {
        const std::regex letzteWorte(R"(\(WebKitWebProcess:([0-9]+)\): GLib-GObject-CRITICAL \*\*: [0-9:.]+: )"
                                     R"(g_object_ref: assertion 'G_IS_OBJECT \(object\)' failed)");
        std::string rest;
        std::istringstream zeilen(ausgabe);
        for (std::string zeile; std::getline(zeilen, zeile);) {
            std::smatch treffer;
            if (!std::regex_match(zeile, treffer, letzteWorte) ||
                beendeteWebprozesse.count(static_cast<pid_t>(std::stol(treffer[1].str()))) == 0) {
                rest += zeile + "\n";
            }
        }
        return rest;
    }

    Sitzung sitzung;
    TempOrdner home{"wh-abend"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    std::unique_ptr<Programm> programm;
    std::optional<std::string> hauptfenster;
    std::optional<Statuseintrag> status;
    std::set<pid_t> beendeteWebprozesse;
};

// ---- Full screen ---------------------------------------------------------------------------------------------------

// The page reports the size of its view at load and at every change.
const std::string groessenseite = R"(<!doctype html><title>Beamer</title>
<script src="/fixtures/melden.js"></script>
<script>
const groesse = () => melden('groesse', innerWidth + 'x' + innerHeight);
addEventListener('load', groesse);
addEventListener('resize', groesse);
// "v" asks for full screen as a projector view does, and leaves it again.
addEventListener('keydown', (e) => {
  if (e.key === 'v') {
    document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
  }
});
</script>)";

TEST_F(Fensterverhalten, VollbildZeigtNurDieSeiteUndDieTastenBleiben) {
    verwaltungsseite(groessenseite);
    ASSERT_NO_FATAL_FAILURE(starten("Beamer"));
    ASSERT_TRUE(warten([&] { return !meldungen("groesse").empty(); }, wartegrenze, 50ms)) << programm->ausgabe();
    const std::string imFenster = meldungen("groesse").back();
    ASSERT_NE(imFenster, "1600x1200");

    // F11, Ctrl+Super+F as the menu row's own key, and the page's own request: in full screen the page takes the
    // whole screen, and the keys of the hidden menu bar still reach their rows.
    for (const char* taste : {"F11", "ctrl+super+f", "v"}) {
        SCOPED_TRACE(taste);
        ASSERT_TRUE(tastenDruecken(*hauptfenster, taste));
        EXPECT_TRUE(letzteMeldungAbwarten("groesse", "1600x1200")) << ::testing::PrintToString(meldungen("groesse"));
        ASSERT_TRUE(tastenDruecken(*hauptfenster, taste));
        EXPECT_TRUE(letzteMeldungAbwarten("groesse", imFenster)) << ::testing::PrintToString(meldungen("groesse"));
    }
}

// ---- Sizes that fit the screen -----------------------------------------------------------------------------------

struct Bildschirm {
    const char* name;
    const char* groesse;
    const char* skala;  // GDK_SCALE, or nullptr
};

class Bildschirmgroesse : public Fensterverhalten, public ::testing::WithParamInterface<Bildschirm> {
protected:
    Bildschirmgroesse() : Fensterverhalten(GetParam().groesse) {}
};

TEST_P(Bildschirmgroesse, FensterUndBlaetterLiegenMittigAufDemBildschirm) {
    std::vector<std::pair<std::string, std::string>> umgebung;
    if (GetParam().skala != nullptr) {
        umgebung.emplace_back("GDK_SCALE", GetParam().skala);
    }
    ASSERT_NO_FATAL_FAILURE(starten(verwaltung, umgebung));
    const Flaeche flaeche = arbeitsflaeche();
    ASSERT_GT(flaeche.breite, 0);

    // The window manager places a window after it has mapped it; the frame settles with its extents.
    auto passt = [&](const std::string& fenster, bool mittig) {
        std::optional<Flaeche> f;
        const bool gut = warten(
            [&] {
                f = mitRahmen(fenster);
                if (!f || !liegtIn(*f, flaeche)) {
                    return false;
                }
                const long links = f->x - flaeche.x;
                const long rechts = flaeche.x + flaeche.breite - f->x - f->breite;
                const long oben = f->y - flaeche.y;
                const long unten = flaeche.y + flaeche.hoehe - f->y - f->hoehe;
                return !mittig || (std::abs(links - rechts) <= 2 && std::abs(oben - unten) <= 2);
            },
            wartegrenze, 50ms);
        EXPECT_TRUE(gut) << fenster << ": " << (f ? text(*f) : "keine Lage") << " in " << text(flaeche);
    };
    passt(*hauptfenster, true);

    // The window for the projector, and its notice as a sheet on it.
    ASSERT_TRUE(sitzung.statusmenueKlicken(*status, zweitesFenster));
    const auto zweites = fensterAbwarten(programm->pid(), beamer, wartegrenze);
    ASSERT_TRUE(zweites) << programm->ausgabe();
    passt(*zweites, true);
    std::optional<std::string> blatt;
    ASSERT_TRUE(warten(
        [&] {
            const auto alarme = fensterMitTitel(programm->pid(), alarmtitel);
            if (!alarme.empty()) {
                blatt = alarme.front();
            }
            return blatt.has_value();
        },
        wartegrenze, 50ms));
    passt(*blatt, false);
    // A sheet stands in the middle of its window, not of where the window would have been had the screen been
    // larger.
    const auto fenster = mitRahmen(*zweites);
    const auto notiz = mitRahmen(*blatt);
    ASSERT_TRUE(fenster && notiz);
    EXPECT_LE(std::abs((fenster->x + fenster->breite / 2) - (notiz->x + notiz->breite / 2)), 30)
        << text(*notiz) << " auf " << text(*fenster);
    EXPECT_LE(std::abs((fenster->y + fenster->hoehe / 2) - (notiz->y + notiz->hoehe / 2)), 30)
        << text(*notiz) << " auf " << text(*fenster);
}

INSTANTIATE_TEST_SUITE_P(Groessen, Bildschirmgroesse,
                         ::testing::Values(Bildschirm{"Schullaptop", "1024x700x24", nullptr},
                                           Bildschirm{"Skala2", "1600x1200x24", "2"}),
                         [](const auto& fall) { return std::string(fall.param.name); });

// ---- A further launch ----------------------------------------------------------------------------------------------

struct Versteck {
    const char* name;
    const char* taste;  // nullptr: another program's window covers it
};

class Wiederaufruf : public Fensterverhalten, public ::testing::WithParamInterface<Versteck> {};

TEST_P(Wiederaufruf, BringtDasFensterNachVorne) {
    ASSERT_NO_FATAL_FAILURE(starten(verwaltung));
    ASSERT_TRUE(warten([&] { return aktivesFenster() == *hauptfenster; }, wartegrenze, 50ms));
    std::unique_ptr<Dienst> anderes;
    if (GetParam().taste != nullptr) {
        ASSERT_TRUE(tastenDruecken(*hauptfenster, GetParam().taste));
        ASSERT_TRUE(warten([&] { return verborgen(*hauptfenster); }, wartegrenze, 50ms));
    } else {
        anderes =
            std::make_unique<Dienst>(std::vector<std::string>{"xmessage", "-name", "anderes", "Anderes Programm"});
        const std::optional<std::string> fremd = sichtbaresFensterAbwarten({"--classname", "anderes"});
        ASSERT_TRUE(fremd);
        ASSERT_TRUE(befehl({"xdotool", "windowactivate", *fremd}));
        ASSERT_TRUE(warten([&] { return aktivesFenster() == *fremd; }, wartegrenze, 50ms));
    }

    Programm zweiter(home.pfad());
    EXPECT_TRUE(mitCodeNull(zweiter.endeAbwarten(30s))) << zweiter.ausgabe();
    EXPECT_TRUE(
        warten([&] { return !verborgen(*hauptfenster) && aktivesFenster() == *hauptfenster; }, wartegrenze, 50ms))
        << eigenschaft(*hauptfenster, "_NET_WM_STATE") << " aktiv: " << aktivesFenster();
    // No second main window was made for it.
    EXPECT_EQ(fensterMitTitel(programm->pid(), verwaltung).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Verstecke, Wiederaufruf,
                         ::testing::Values(Versteck{"ImDock", "ctrl+m"}, Versteck{"Ausgeblendet", "ctrl+h"},
                                           Versteck{"Verdeckt", nullptr}),
                         [](const auto& fall) { return std::string(fall.param.name); });

// ---- Windows that pages open and close ---------------------------------------------------------------------------

// The main window's page: "c" tries to close the main window, "p" opens a pop-up, "x" closes that pop-up from here,
// "e" opens an empty pop-up and sends it to another host.
const std::string oeffnerseite = R"(<!doctype html><title>Öffner</title>
<script src="/fixtures/melden.js"></script>
<script>
let popup = null;
addEventListener('keydown', (e) => {
  if (e.key === 'c') { window.close(); }
  if (e.key === 'p') { popup = window.open('/popup.html'); }
  if (e.key === 'x') { popup.close(); }
  if (e.key === 'e') { const leer = window.open(''); leer.location = 'https://example.invalid/ziel'; }
});
</script>)";

// "c" closes the pop-up itself, as a media manager does after "Insert".
const std::string popupseite = R"(<!doctype html><title>Pop-up</title>
<script>addEventListener('keydown', (e) => { if (e.key === 'c') { window.close(); } });</script>)";

TEST_F(Fensterverhalten, EineSeiteSchliesstNurFensterDieEineSeiteOeffnete) {
    verwaltungsseite(oeffnerseite);
    seite("/popup.html", popupseite);
    // The system browser of this session writes down what it was given.
    const std::string uebergeben = home.pfad() + "/uebergeben.txt";
    std::filesystem::create_directories(home.pfad() + "/.local/share/applications");
    std::filesystem::create_directories(home.pfad() + "/.config");
    dateiSchreiben(home.pfad() + "/.local/share/applications/wh-browser.desktop",
                   "[Desktop Entry]\nType=Application\nName=Browser\nExec=sh -c 'echo \"$1\" >> " + uebergeben +
                       "' browser %u\nMimeType=x-scheme-handler/https;\n");
    dateiSchreiben(home.pfad() + "/.config/mimeapps.list",
                   "[Default Applications]\nx-scheme-handler/https=wh-browser.desktop\n");
    ASSERT_NO_FATAL_FAILURE(starten("Öffner"));

    // The main window does not close for its page; the pop-up opened after that does, for its own page.
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "c"));
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "p"));
    auto popup = fensterAbwarten(programm->pid(), "Pop-up", wartegrenze);
    ASSERT_TRUE(popup) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*popup, "c"));
    EXPECT_TRUE(fensterZuAbwarten(programm->pid(), "Pop-up", wartegrenze));
    EXPECT_EQ(fensterMitTitel(programm->pid(), "Öffner").size(), 1u);

    // The opener closes the pop-up it opened.
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "p"));
    popup = fensterAbwarten(programm->pid(), "Pop-up", wartegrenze);
    ASSERT_TRUE(popup) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "x"));
    EXPECT_TRUE(fensterZuAbwarten(programm->pid(), "Pop-up", wartegrenze));

    // An empty pop-up whose only navigation went to the system browser leaves no window behind.
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "e"));
    EXPECT_TRUE(warten([&] { return dateiLesen(uebergeben).value_or("") == "https://example.invalid/ziel\n"; },
                       wartegrenze, 50ms))
        << dateiLesen(uebergeben).value_or("");
    EXPECT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
    EXPECT_EQ(fensterMitTitel(programm->pid(), "Öffner").size(), 1u);
}

// ---- The icon ----------------------------------------------------------------------------------------------------

// The application's icon (its SVG at its own size; a window manager's stand-in is another size) reaches the window
// manager for the main window, which is shown before the icon is rendered, and for a window opened after.
TEST_F(Fensterverhalten, FensterTragenDasSymbolDerAnwendung) {
    verwaltungsseite(oeffnerseite);
    seite("/popup.html", popupseite);
    ASSERT_NO_FATAL_FAILURE(starten("Öffner"));
    const auto mitSymbol = [](const std::string& fenster) {
        return eigenschaft(fenster, "_NET_WM_ICON").find("Icon (128 x 128)") != std::string::npos;
    };
    EXPECT_TRUE(warten([&] { return mitSymbol(*hauptfenster); }, wartegrenze, 50ms))
        << eigenschaft(*hauptfenster, "_NET_WM_ICON").substr(0, 200);
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "p"));
    const auto popup = fensterAbwarten(programm->pid(), "Pop-up", wartegrenze);
    ASSERT_TRUE(popup) << programm->ausgabe();
    EXPECT_TRUE(warten([&] { return mitSymbol(*popup); }, wartegrenze, 50ms))
        << eigenschaft(*popup, "_NET_WM_ICON").substr(0, 200);
}

// ---- Drops ---------------------------------------------------------------------------------------------------------

// An area of 300 points that takes nothing, above a file field of 300 points. The page reports each element that a
// drag enters, the file the field got, and its own end; it lets every drop go its default way.
const std::string ablageseite = R"(<!doctype html><title>Ablage</title>
<script src="/fixtures/melden.js"></script>
<style>body { margin: 0 } #flaeche { height: 300px } #datei { display: block; width: 100%; height: 300px }</style>
<div id="flaeche">Fläche</div><input type="file" id="datei">
<script>
addEventListener('load', () => melden('hoehe', innerHeight));
addEventListener('pagehide', () => navigator.sendBeacon('/fixtures/melden.php?was=weg'));
addEventListener('dragenter', (e) => melden('ueber', e.target.id || e.target.parentElement.id));
datei.addEventListener('change', () => melden('datei', datei.files.length ? datei.files[0].name : ''));
</script>)";

bool maus(const std::vector<std::string>& schritte) {
    std::vector<std::string> argumente{"xdotool"};
    argumente.insert(argumente.end(), schritte.begin(), schritte.end());
    return gelungen(befehl(argumente));
}

TEST_F(Fensterverhalten, EinAbgeworfenerDateinameErsetztDieAnwendungNicht) {
    verwaltungsseite(ablageseite);
    const std::string datei = home.pfad() + "/Teilnehmer.csv";
    dateiSchreiben(datei, "Name;Verein\n");
    ASSERT_NO_FATAL_FAILURE(starten("Ablage"));
    ASSERT_TRUE(warten([&] { return !meldungen("hoehe").empty(); }, wartegrenze, 50ms));
    const long inhalt = std::stol(meldungen("hoehe").back());

    // The file manager's window in the corner that the centred main window leaves free.
    Dienst quelle({WH_ZIEHQUELLE, "file://" + datei});
    const std::optional<std::string> quellfenster = sichtbaresFensterAbwarten({"--name", "^Ziehquelle$"});
    ASSERT_TRUE(quellfenster);
    ASSERT_TRUE(maus({"windowmove", "--sync", *quellfenster, "0", "0"}));
    const auto q = ohneRahmen(*quellfenster);
    const auto h = ohneRahmen(*hauptfenster);
    ASSERT_TRUE(q && h);
    ASSERT_LT(q->x + q->breite, h->x);
    const long oben = h->y + h->hoehe - inhalt;

    // Drags the file onto the page at height `y` of its content, and lets go once the element `ziel` has seen it.
    auto ablegen = [&](long y, const std::string& ziel) {
        const std::size_t vorher = meldungen("ueber").size();
        const long qx = q->x + q->breite / 2;
        const long qy = q->y + q->hoehe / 2;
        const long zx = h->x + 300;
        ASSERT_TRUE(maus({"mousemove", "--sync", std::to_string(qx), std::to_string(qy), "mousedown", "1"}));
        for (long schritt = 1; schritt <= 4; ++schritt) {
            ASSERT_TRUE(maus({"mousemove", "--sync", std::to_string(qx + (zx - qx) * schritt / 4),
                              std::to_string(qy + (oben + y - qy) * schritt / 4)}));
        }
        long wackeln = 0;
        const bool gesehen = warten(
            [&] {
                // Each movement is a new position for the drop target to answer.
                maus({"mousemove", std::to_string(zx + (++wackeln % 2)), std::to_string(oben + y)});
                const auto m = meldungen("ueber");
                return std::find(m.begin() + static_cast<std::ptrdiff_t>(vorher), m.end(), ziel) != m.end();
            },
            wartegrenze, 50ms);
        ASSERT_TRUE(maus({"mouseup", "1"}));
        ASSERT_TRUE(gesehen) << ::testing::PrintToString(meldungen("ueber"));
    };

    ablegen(150, "flaeche");
    // A page that goes says so. The web view loads a dropped file in a web process of its own, which takes it a
    // while to start; within this bound it has always gone.
    EXPECT_FALSE(warten([&] { return !meldungen("weg").empty(); }, 10s, 50ms)) << "die Seite wurde ersetzt";
    // A drop onto the file field still sets its file, on the same page: the first drop left the page in place.
    ablegen(450, "datei");
    EXPECT_TRUE(letzteMeldungAbwarten("datei", "Teilnehmer.csv")) << programm->ausgabe();
    EXPECT_EQ(meldungen("hoehe").size(), 1u);
    EXPECT_EQ(fensterMitTitel(programm->pid(), "Ablage").size(), 1u);
}

// ---- Closing a page with unsaved input ---------------------------------------------------------------------------

// A form that asks before it is left while its field holds text; it reports each input.
const std::string berichtseite = R"(<!doctype html><title>Bericht</title>
<script src="/fixtures/melden.js"></script>
<input id="feld" autofocus>
<script>
feld.addEventListener('input', () => melden('eingabe', feld.value));
addEventListener('beforeunload', (e) => { if (feld.value !== '') { e.preventDefault(); e.returnValue = ''; } });
</script>)";

// Ctrl+W on the main window asks the page first; only once the page lets go comes the close question of the main
// window, and either keeps the window with what was typed.
TEST_F(Fensterverhalten, DasSchliessenFragtErstDieSeiteDannDasHauptfenster) {
    verwaltungsseite(berichtseite);
    ASSERT_NO_FATAL_FAILURE(starten("Bericht"));
    ASSERT_TRUE(warten([&] { return !meldungen("load").empty(); }, wartegrenze, 50ms)) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "x"));
    ASSERT_TRUE(letzteMeldungAbwarten("eingabe", "x")) << programm->ausgabe();
    auto alarmAbwarten = [&](const std::optional<std::string>& ausser) {
        return neuesFensterAbwarten(*programm, alarmtitel,
                                    ausser ? std::vector<std::string>{*ausser} : std::vector<std::string>{},
                                    wartegrenze);
    };
    auto keinAlarm = [&] {
        return warten([&] { return !programm->laeuft() || fensterMitTitel(programm->pid(), alarmtitel).empty(); },
                      wartegrenze, 50ms) &&
               programm->laeuft();
    };

    // Escape on the page's sheet keeps the page, and nothing else asks.
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "ctrl+w"));
    const auto seitenfrage = alarmAbwarten(std::nullopt);
    ASSERT_TRUE(seitenfrage) << "keine Frage der Seite\n" << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*seitenfrage, "Escape"));
    ASSERT_TRUE(keinAlarm()) << programm->ausgabe();

    // "Verlassen", its default button, lets the page go: then the main window's close question follows, whose
    // Escape keeps the window.
    ASSERT_TRUE(tastenDruecken(*hauptfenster, "ctrl+w"));
    const auto wieder = alarmAbwarten(std::nullopt);
    ASSERT_TRUE(wieder) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*wieder, "Return"));
    const auto schliessfrage = alarmAbwarten(wieder);
    ASSERT_TRUE(schliessfrage) << "keine Schließfrage nach der Seite\n" << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*schliessfrage, "Escape"));
    ASSERT_TRUE(keinAlarm()) << programm->ausgabe();
    EXPECT_EQ(fensterMitTitel(programm->pid(), "Bericht").size(), 1u);
    EXPECT_EQ(meldungen("load").size(), 1u) << "the page was kept, not loaded again";
}

// ---- A hung page -------------------------------------------------------------------------------------------------

// Its first load runs a script that never ends; a later load, which the server is asked for again, shows another
// title.
const std::string haengeseite = R"(<?php
$merker = getenv('WH_DATEN') . '/schon-gehangen';
$erstes = !file_exists($merker);
touch($merker);
header('Cache-Control: no-store');
?><!doctype html><title><?= $erstes ? 'Hängt' : 'Erholt' ?></title>
<?php if ($erstes): ?><script>setTimeout(() => { for (;;) {} }, 100);</script><?php endif; ?>)";

// The web process of the program that has used the most processor time: the one whose page runs without end.
// The program's web processes.
std::set<pid_t> webprozesse(const Programm& programm) {
    std::set<pid_t> pids;
    for (pid_t pid : programm.nachfahren()) {
        if (dateiLesen("/proc/" + std::to_string(pid) + "/comm").value_or("").rfind("WebKitWebProces", 0) == 0) {
            pids.insert(pid);
        }
    }
    return pids;
}

std::optional<pid_t> eifrigsterWebprozess(const Programm& programm) {
    std::optional<pid_t> gefunden;
    unsigned long meiste = 0;
    for (pid_t pid : programm.nachfahren()) {
        const std::string proc = "/proc/" + std::to_string(pid);
        if (dateiLesen(proc + "/comm").value_or("").rfind("WebKitWebProces", 0) != 0) {
            continue;
        }
        const auto stat = dateiLesen(proc + "/stat").value_or("");
        const auto klammer = stat.rfind(')');
        if (klammer == std::string::npos) {
            continue;
        }
        // After the name: state, then 10 further fields, then the user and system time.
        std::istringstream felder(stat.substr(klammer + 2));
        std::string feld;
        for (int i = 0; i < 11 && felder >> feld; ++i) {
        }
        unsigned long nutzer = 0;
        unsigned long system = 0;
        if (felder >> nutzer >> system && (!gefunden || nutzer + system > meiste)) {
            gefunden = pid;
            meiste = nutzer + system;
        }
    }
    return gefunden;
}

TEST_F(Fensterverhalten, EineHaengendeSeiteWirdNeuGeladen) {
    verwaltungsseite(haengeseite);
    ASSERT_NO_FATAL_FAILURE(starten("Hängt"));
    // The user types into the page until its question comes.
    auto frageAbwarten = [&](const std::vector<std::string>& ausser) {
        std::optional<std::string> blatt;
        warten(
            [&] {
                // WebKit notices a hung web process when it does not answer an event, as when the user types.
                tastenDruecken(*hauptfenster, "shift");
                for (const std::string& alarm : fensterMitTitel(programm->pid(), alarmtitel)) {
                    if (std::find(ausser.begin(), ausser.end(), alarm) == ausser.end()) {
                        blatt = alarm;
                    }
                }
                return blatt.has_value() || !programm->laeuft();
            },
            wartegrenze, 50ms);
        return blatt;
    };
    const std::optional<std::string> erstes = frageAbwarten({});
    ASSERT_TRUE(erstes) << "kein Blatt\n" << programm->ausgabe();
    // "Warten", its default button with the focus; the page still does not answer, and after a while the user's
    // keys bring the question again.
    ASSERT_TRUE(tastenDruecken(*erstes, "space"));
    ASSERT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
    const std::optional<std::string> blatt = frageAbwarten({*erstes});
    ASSERT_TRUE(blatt) << "nach „Warten“ nicht wieder gefragt\n" << programm->ausgabe();
    const std::optional<pid_t> haengender = eifrigsterWebprozess(*programm);
    ASSERT_TRUE(haengender);
    const std::set<pid_t> vorher = webprozesse(*programm);
    // "Warten" is the default button and has the focus; "Neu laden" stands left of it.
    ASSERT_TRUE(tastenDruecken(*blatt, "Left"));
    ASSERT_TRUE(tastenDruecken(*blatt, "space"));
    EXPECT_TRUE(fensterAbwarten(programm->pid(), "Erholt", wartegrenze)) << programm->ausgabe();
    EXPECT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
    // The page came back in a process of its own: the hung one was ended.
    EXPECT_FALSE(prozessLebt(*haengender));
    for (pid_t pid : vorher) {
        if (!prozessLebt(pid)) {
            beendeteWebprozesse.insert(pid);
        }
    }
}

}  // namespace

}  // namespace wh::test
