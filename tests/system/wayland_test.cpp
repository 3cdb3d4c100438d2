// The real program on a Wayland desktop without any tray (sway without a bar): the compositor is weston, nested in
// the session's X server so that it has a keyboard and a pointer, and no status-notifier watcher runs. The status
// item has nowhere to go and the menu bar carries its menu; nothing may raise a critical on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <string>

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

}  // namespace

}  // namespace wh::test
