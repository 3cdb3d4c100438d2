// The real program on a Wayland desktop without any tray (sway without a bar): the compositor is weston, nested in
// the session's X server so that it has a keyboard and a pointer, and no status-notifier watcher runs. The status
// item has nowhere to go and the menu bar carries its menu; nothing may raise a critical on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "helfer/xfenster.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

const char* const startseite =
    "<!doctype html><meta charset=utf-8><title>Verwaltung – WettkampfHaus</title>"
    "<script>addEventListener('load', () => fetch('/melden.php?was=geladen'));</script><p>Wayland";

// What the middle of the window shows: "rot" where the page's red is, "anders" where something else stands. `bild`:
// a file for the screenshot.
std::string bildMitte(const std::string& fenster, const std::string& bild) {
    if (!befehl({"import", "-window", fenster, bild})) {
        return {};
    }
    const auto e = befehl({"convert", bild, "-gravity", "center", "-crop", "40x40+0+0", "+repage", "-scale", "1x1!",
                           "-format", "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"});
    if (!e || e->ausgabe.empty()) {
        return {};
    }
    int r = 0;
    int g = 0;
    int b = 0;
    std::istringstream(e->ausgabe) >> r >> g >> b;
    return r > 200 && g < 60 && b < 60 ? "rot" : "anders";
}

// A session with weston nested in its X server, on a runtime folder of its own, and the home folder of the
// program with a data folder whose administration page is `seite`.
class Wayland : public ::testing::Test {
protected:
    void westonStarten(int breite, int hoehe) {
        ASSERT_EQ(sitzung.fehler(), "");
        ::chmod(laufzeit.pfad().c_str(), 0700);
        laufzeitordner.emplace("XDG_RUNTIME_DIR", laufzeit.pfad());
        const std::string protokoll = laufzeit.pfad() + "/weston.log";
        weston.emplace(
            std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=wh-wayland",
                                     "--idle-time=0", "--width=" + std::to_string(breite),
                                     "--height=" + std::to_string(hoehe)},
            -1, protokoll);
        ASSERT_TRUE(
            warten([&] { return existiert(laufzeit.pfad() + "/wh-wayland") || !weston->laeuft(); }, wartegrenze))
            << dateiLesen(protokoll).value_or("");
        ASSERT_TRUE(weston->laeuft()) << dateiLesen(protokoll).value_or("");
    }

    void datenordnerMit(const std::string& seite) {
        std::filesystem::create_directories(daten + "/programm/admin");
        dateiSchreiben(daten + "/programm/admin/index.php", seite);
        std::filesystem::copy_file(std::string(WH_TEST_QUELLE) + "/tests/seiten/fixtures/melden.php",
                                   daten + "/programm/melden.php");
        dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\n");
    }

    Programm programmStarten() {
        return Programm(home.pfad(), {{"WAYLAND_DISPLAY", "wh-wayland"}, {"GDK_BACKEND", "wayland"}});
    }

    // Whether the page's reports through melden.php hold `eintrag`.
    bool gemeldet(const std::string& eintrag) const {
        return dateiLesen(daten + "/daten/melden.log").value_or("").find(eintrag) != std::string::npos;
    }

    static void sauberBeenden(Programm& programm) {
        programm.signal(SIGTERM);
        const auto status = programm.endeAbwarten(30s);
        EXPECT_TRUE(mitCodeNull(status)) << programm.ausgabe();
        EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "") << programm.ausgabe();
    }

    Sitzung sitzung{false};
    TempOrdner laufzeit{"wh-laufzeit"};
    std::optional<Umgebung> laufzeitordner;
    std::optional<Dienst> weston;
    TempOrdner home{"wh-wayland"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
};

TEST_F(Wayland, OhneTrayStartetDasProgrammOhneKritischeMeldung) {
    ASSERT_NO_FATAL_FAILURE(westonStarten(1400, 1000));
    datenordnerMit(startseite);
    Programm programm = programmStarten();
    // The main window's page has loaded: the start is over, the indicator has long found no watcher.
    ASSERT_TRUE(warten([&] { return gemeldet("geladen") || !programm.laeuft(); }, wartegrenze, 50ms))
        << programm.ausgabe();
    ASSERT_TRUE(programm.laeuft()) << programm.ausgabe();
    sauberBeenden(programm);
}

// A laptop's screen under weston with its panel: the main window's size with its frame does not fit, so it opens
// maximised and the compositor fits it below the panel. The page reports the size of its view: as wide as the
// screen, and no taller than what the panel leaves.
const char* const groessenseite =
    "<!doctype html><meta charset=utf-8><title>Verwaltung – WettkampfHaus</title>"
    "<script>const melde = () => fetch('/melden.php?was=groesse&wert=' + innerWidth + 'x' + innerHeight);"
    "addEventListener('load', melde); addEventListener('resize', melde);</script><p>Wayland";

TEST_F(Wayland, EinZuGrossesFensterOeffnetMaximiertUnterDerLeiste) {
    constexpr int breite = 1366;
    constexpr int hoehe = 768;
    constexpr int leiste = 32;  // weston's panel
    ASSERT_NO_FATAL_FAILURE(westonStarten(breite, hoehe));
    datenordnerMit(groessenseite);
    Programm programm = programmStarten();
    // The last size the page reported; the compositor's maximised size may come after the first one.
    auto groesse = [&] {
        const std::string log = dateiLesen(daten + "/daten/melden.log").value_or("");
        const auto stelle = log.rfind("groesse\t");
        if (stelle == std::string::npos) {
            return std::pair<int, int>{0, 0};
        }
        const std::string wert = log.substr(log.rfind('\t', log.find('\n', stelle)) + 1);
        return std::pair<int, int>{std::atoi(wert.c_str()), std::atoi(wert.substr(wert.find('x') + 1).c_str())};
    };
    EXPECT_TRUE(warten([&] { return groesse().first == breite || !programm.laeuft(); }, wartegrenze, 50ms))
        << groesse().first << "x" << groesse().second << "\n"
        << programm.ausgabe();
    EXPECT_GT(groesse().second, 0);
    EXPECT_LE(groesse().second, hoehe - leiste);
    ASSERT_TRUE(programm.laeuft()) << programm.ausgabe();
    sauberBeenden(programm);
}

// The close question over the main window in full screen: it shows in the middle of the screen, where the page is
// all red, and takes the keyboard. (Weston lowers a full-screen window when another one of the program shows; X11
// needs the alert's transient hint for this, which Wayland does not have.)
TEST_F(Wayland, DieSchliessfrageStehtUeberDemVollbild) {
    ASSERT_NO_FATAL_FAILURE(westonStarten(1024, 768));
    // The X window in which the nested compositor shows its output.
    const auto ausgabe = sichtbaresFensterAbwarten({"--class", "weston"});
    ASSERT_TRUE(ausgabe);
    datenordnerMit(
        "<!doctype html><meta charset=utf-8><title>Rot</title><style>html{background:#f00}</style>"
        "<script>addEventListener('resize', () => fetch('/melden.php?was=groesse&wert=' + innerWidth + 'x' "
        "+ innerHeight));"
        "</script>");
    Programm programm = programmStarten();
    const std::string bild = laufzeit.pfad() + "/ausgabe.png";
    ASSERT_TRUE(warten([&] { return bildMitte(*ausgabe, bild) == "rot" || !programm.laeuft(); }, wartegrenze, 100ms))
        << programm.ausgabe();
    ASSERT_TRUE(tastenDruecken(*ausgabe, "F11"));
    ASSERT_TRUE(warten([&] { return gemeldet("\t1024x768") || !programm.laeuft(); }, wartegrenze, 50ms))
        << programm.ausgabe();
    ASSERT_TRUE(tastenDruecken(*ausgabe, "ctrl+w"));
    EXPECT_TRUE(warten([&] { return bildMitte(*ausgabe, bild) == "anders" || !programm.laeuft(); }, wartegrenze, 100ms))
        << programm.ausgabe();
    // It has the keyboard: Escape ends it, and the page shows again.
    ASSERT_TRUE(tastenDruecken(*ausgabe, "Escape"));
    EXPECT_TRUE(warten([&] { return bildMitte(*ausgabe, bild) == "rot" || !programm.laeuft(); }, wartegrenze, 100ms))
        << programm.ausgabe();
    ASSERT_TRUE(programm.laeuft()) << programm.ausgabe();

    sauberBeenden(programm);
}

}  // namespace

}  // namespace wh::test
