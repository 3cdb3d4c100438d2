// The real program on a Wayland desktop without any tray (sway without a bar): the compositor is weston, nested in
// the session's X server so that it has a keyboard and a pointer, and no status-notifier watcher runs. The status
// item has nowhere to go and the menu bar carries its menu; nothing may raise a critical on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/sitzung.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

constexpr auto grenze = 60s;
const char* const startseite =
    "<!doctype html><meta charset=utf-8><title>Verwaltung – WettkampfHaus</title>"
    "<script>addEventListener('load', () => fetch('/melden.php?was=geladen'));</script><p>Wayland";

// The X window in which the nested compositor shows its output.
std::optional<std::string> sichtbaresFenster(const std::string& klasse) {
    std::optional<std::string> gefunden;
    warten(
        [&] {
            const auto e = befehl({"xdotool", "search", "--onlyvisible", "--class", klasse});
            if (e && !e->ausgabe.empty()) {
                gefunden = e->ausgabe.substr(0, e->ausgabe.find('\n'));
            }
            return gefunden.has_value();
        },
        grenze, 50ms);
    return gefunden;
}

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

TEST(Wayland, OhneTrayStartetDasProgrammOhneKritischeMeldung) {
    Sitzung sitzung(false);
    ASSERT_EQ(sitzung.fehler(), "");
    TempOrdner laufzeit{"wh-laufzeit"};
    ::chmod(laufzeit.pfad().c_str(), 0700);
    Umgebung laufzeitordner("XDG_RUNTIME_DIR", laufzeit.pfad());
    const std::string protokoll = laufzeit.pfad() + "/weston.log";
    Dienst weston({"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=wh-wayland", "--idle-time=0",
                   "--width=1400", "--height=1000"},
                  -1, protokoll);
    ASSERT_TRUE(warten([&] { return existiert(laufzeit.pfad() + "/wh-wayland") || !weston.laeuft(); }, grenze))
        << dateiLesen(protokoll).value_or("");
    ASSERT_TRUE(weston.laeuft()) << dateiLesen(protokoll).value_or("");

    TempOrdner home{"wh-wayland"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    std::filesystem::create_directories(daten + "/programm/admin");
    dateiSchreiben(daten + "/programm/admin/index.php", startseite);
    std::filesystem::copy_file(std::string(WH_TEST_QUELLE) + "/tests/seiten/fixtures/melden.php",
                               daten + "/programm/melden.php");
    dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\n");

    Programm programm(home.pfad(), {{"WAYLAND_DISPLAY", "wh-wayland"}, {"GDK_BACKEND", "wayland"}});
    // The main window's page has loaded: the start is over, the indicator has long found no watcher.
    ASSERT_TRUE(warten(
        [&] {
            return dateiLesen(daten + "/daten/melden.log").value_or("").find("geladen") != std::string::npos ||
                   !programm.laeuft();
        },
        grenze, 50ms))
        << programm.ausgabe();
    ASSERT_TRUE(programm.laeuft()) << programm.ausgabe();

    programm.signal(SIGTERM);
    const auto status = programm.endeAbwarten(30s);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << programm.ausgabe();
    EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "") << programm.ausgabe();
}

// A laptop's screen under weston with its panel: the main window's size with its frame does not fit, so it opens
// maximised and the compositor fits it below the panel. The page reports the size of its view: as wide as the
// screen, and no taller than what the panel leaves.
const char* const groessenseite =
    "<!doctype html><meta charset=utf-8><title>Verwaltung – WettkampfHaus</title>"
    "<script>const melde = () => fetch('/melden.php?was=groesse&wert=' + innerWidth + 'x' + innerHeight);"
    "addEventListener('load', melde); addEventListener('resize', melde);</script><p>Wayland";

TEST(Wayland, EinZuGrossesFensterOeffnetMaximiertUnterDerLeiste) {
    Sitzung sitzung(false);
    ASSERT_EQ(sitzung.fehler(), "");
    TempOrdner laufzeit{"wh-laufzeit"};
    ::chmod(laufzeit.pfad().c_str(), 0700);
    Umgebung laufzeitordner("XDG_RUNTIME_DIR", laufzeit.pfad());
    const std::string protokoll = laufzeit.pfad() + "/weston.log";
    constexpr int breite = 1366;
    constexpr int hoehe = 768;
    constexpr int leiste = 32;  // weston's panel
    Dienst weston({"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=wh-wayland", "--idle-time=0",
                   "--width=" + std::to_string(breite), "--height=" + std::to_string(hoehe)},
                  -1, protokoll);
    ASSERT_TRUE(warten([&] { return existiert(laufzeit.pfad() + "/wh-wayland") || !weston.laeuft(); }, grenze))
        << dateiLesen(protokoll).value_or("");
    ASSERT_TRUE(weston.laeuft()) << dateiLesen(protokoll).value_or("");

    TempOrdner home{"wh-wayland"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    std::filesystem::create_directories(daten + "/programm/admin");
    dateiSchreiben(daten + "/programm/admin/index.php", groessenseite);
    std::filesystem::copy_file(std::string(WH_TEST_QUELLE) + "/tests/seiten/fixtures/melden.php",
                               daten + "/programm/melden.php");
    dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\n");

    Programm programm(home.pfad(), {{"WAYLAND_DISPLAY", "wh-wayland"}, {"GDK_BACKEND", "wayland"}});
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
    EXPECT_TRUE(warten([&] { return groesse().first == breite || !programm.laeuft(); }, grenze, 50ms))
        << groesse().first << "x" << groesse().second << "\n"
        << programm.ausgabe();
    EXPECT_GT(groesse().second, 0);
    EXPECT_LE(groesse().second, hoehe - leiste);
    ASSERT_TRUE(programm.laeuft()) << programm.ausgabe();

    programm.signal(SIGTERM);
    const auto status = programm.endeAbwarten(30s);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << programm.ausgabe();
    EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "") << programm.ausgabe();
}

// The close question over the main window in full screen: it shows in the middle of the screen, where the page is
// all red, and takes the keyboard. (Weston lowers a full-screen window when another one of the program shows; X11
// needs the alert's transient hint for this, which Wayland does not have.)
TEST(Wayland, DieSchliessfrageStehtUeberDemVollbild) {
    Sitzung sitzung(false);
    ASSERT_EQ(sitzung.fehler(), "");
    TempOrdner laufzeit{"wh-laufzeit"};
    ::chmod(laufzeit.pfad().c_str(), 0700);
    Umgebung laufzeitordner("XDG_RUNTIME_DIR", laufzeit.pfad());
    const std::string protokoll = laufzeit.pfad() + "/weston.log";
    Dienst weston({"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=wh-wayland", "--idle-time=0",
                   "--width=1024", "--height=768"},
                  -1, protokoll);
    ASSERT_TRUE(warten([&] { return existiert(laufzeit.pfad() + "/wh-wayland") || !weston.laeuft(); }, grenze))
        << dateiLesen(protokoll).value_or("");
    const auto ausgabe = sichtbaresFenster("weston");
    ASSERT_TRUE(ausgabe);

    TempOrdner home{"wh-wayland"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    std::filesystem::create_directories(daten + "/programm/admin");
    dateiSchreiben(daten + "/programm/admin/index.php",
                   "<!doctype html><meta charset=utf-8><title>Rot</title><style>html{background:#f00}</style>"
                   "<script>addEventListener('resize', () => fetch('/melden.php?was=groesse&wert=' + innerWidth + 'x' "
                   "+ innerHeight));"
                   "</script>");
    std::filesystem::copy_file(std::string(WH_TEST_QUELLE) + "/tests/seiten/fixtures/melden.php",
                               daten + "/programm/melden.php");
    dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\n");
    Programm programm(home.pfad(), {{"WAYLAND_DISPLAY", "wh-wayland"}, {"GDK_BACKEND", "wayland"}});
    const std::string bild = laufzeit.pfad() + "/ausgabe.png";
    ASSERT_TRUE(warten([&] { return bildMitte(*ausgabe, bild) == "rot" || !programm.laeuft(); }, grenze, 100ms))
        << programm.ausgabe();
    ASSERT_TRUE(tastenDruecken(*ausgabe, "F11"));
    ASSERT_TRUE(warten(
        [&] {
            return dateiLesen(daten + "/daten/melden.log").value_or("").find("\t1024x768") != std::string::npos ||
                   !programm.laeuft();
        },
        grenze, 50ms))
        << programm.ausgabe();
    ASSERT_TRUE(tastenDruecken(*ausgabe, "ctrl+w"));
    EXPECT_TRUE(warten([&] { return bildMitte(*ausgabe, bild) == "anders" || !programm.laeuft(); }, grenze, 100ms))
        << programm.ausgabe();
    // It has the keyboard: Escape ends it, and the page shows again.
    ASSERT_TRUE(tastenDruecken(*ausgabe, "Escape"));
    EXPECT_TRUE(warten([&] { return bildMitte(*ausgabe, bild) == "rot" || !programm.laeuft(); }, grenze, 100ms))
        << programm.ausgabe();
    ASSERT_TRUE(programm.laeuft()) << programm.ausgabe();

    programm.signal(SIGTERM);
    const auto status = programm.endeAbwarten(30s);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << programm.ausgabe();
    EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "") << programm.ausgabe();
}

}  // namespace

}  // namespace wh::test
