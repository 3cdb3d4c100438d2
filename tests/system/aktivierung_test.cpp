// The program started by the session bus, as a desktop starts a DBusActivatable application: the bus finds the
// service file of the build tree's share folder and starts the program, which then opens its main window. A
// further activation reaches the one running process, which brings its main window back.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

class Aktivierung : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sitzung.fehler(), "");
        std::filesystem::create_directories(daten);
        dateiSchreiben(daten + "/einstellungen.ini",
                       "port=" + std::to_string(freiePorts(40)) + "\nschliessen=leiste\n");
        // What the desktop's session gives the programs that its bus starts.
        ASSERT_TRUE(
            gelungen(befehl({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.UpdateActivationEnvironment",
                             "{'HOME': '" + home.pfad() + "', 'DISPLAY': '" + sitzung.anzeige() + "'}"})));
    }

    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            EXPECT_TRUE(warten([&] { return !prozessLebt(pid); }, 30s));
        }
    }

    // The process that owns the application's name on the bus, or 0.
    pid_t besitzer() {
        const auto e =
            befehl({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                    "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", anwendung});
        unsigned nummer = 0;
        if (!gelungen(e) || std::sscanf(e->ausgabe.c_str(), "(uint32 %u,)", &nummer) != 1) {
            return 0;
        }
        return static_cast<pid_t>(nummer);
    }

    bool starten() { return gelungen(befehl({"gapplication", "launch", anwendung}, 60s)); }

    TempOrdner home{"wh-aktivierung"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    // The bus reads the service files of the build tree, before those of the system.
    Umgebung dienste{"XDG_DATA_DIRS", std::string(WH_TEST_BIN) + "/../share:/usr/local/share:/usr/share"};
    Sitzung sitzung;
    pid_t pid = 0;
};

TEST_F(Aktivierung, DerBusStartetDasProgrammUndEinWeitererStartErreichtEs) {
    ASSERT_TRUE(starten()) << "gapplication launch ohne laufendes Programm";
    ASSERT_TRUE(warten([&] { return (pid = besitzer()) > 0; }, wartegrenze));
    auto fenster = fensterAbwarten(pid, verwaltung, wartegrenze);
    ASSERT_TRUE(fenster);

    // Closed, it keeps running (the setting says so); the next activation brings the main window back, from
    // the same process.
    ASSERT_TRUE(tastenDruecken(*fenster, "ctrl+w"));
    ASSERT_TRUE(fensterZuAbwarten(pid, verwaltung));
    ASSERT_TRUE(starten());
    EXPECT_TRUE(fensterAbwarten(pid, verwaltung, wartegrenze));
    EXPECT_EQ(besitzer(), pid);
    EXPECT_EQ(fensterMitTitel(pid, verwaltung).size(), 1u);
}

}  // namespace

}  // namespace wh::test
