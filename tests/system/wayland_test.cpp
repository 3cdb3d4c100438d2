// The real program on a Wayland desktop without any tray (sway without a bar): the compositor is weston, nested in
// the session's X server so that it has a keyboard and a pointer, and no status-notifier watcher runs. The status
// item has nowhere to go and the menu bar carries its menu; nothing may raise a critical on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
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

}  // namespace

}  // namespace wh::test
