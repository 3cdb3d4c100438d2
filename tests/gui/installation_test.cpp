// The program installed somewhere else than the build tree: it finds its files by the paths between the install
// directories it was built with, and a guard missing from the install stops the start; the server never runs
// without it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "installation.h"
#include "storage/pfade.h"

namespace wh::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(Installation, OhneWaechterStartetKeinServer) {
    // The program and its resource folder where the install directories put them, but no guard.
    TempOrdner baum{"wh-ohne-waechter"};
    const fs::path programm = fs::path(baum.pfad()) / "bin/wettkampfhaus";
    fs::create_directories(programm.parent_path());
    std::error_code fehler;
    fs::create_hard_link(fs::path(WH_TEST_BIN) / "wettkampfhaus", programm, fehler);
    if (fehler) {
        fs::copy_file(fs::path(WH_TEST_BIN) / "wettkampfhaus", programm);
    }
    const fs::path ressourcen = Pfade::nebenDemProgramm(programm, Installation::ressourcen);
    fs::create_directories(ressourcen.parent_path());
    fs::create_directory_symlink(WH_TEST_RESSOURCEN, ressourcen);
    const std::string waechter = Pfade::nebenDemProgramm(programm, Installation::waechter);
    ASSERT_FALSE(existiert(waechter));

    TempOrdner home{"wh-programm"};
    const std::string log = home.pfad() + "/.local/share/WettkampfHaus/logs/starter.log";
    const std::string meldung = "Startfehler: Der Wächter des PHP-Servers (" + waechter +
                                ") fehlt im Programmpaket. Bitte WettkampfHaus neu installieren.";
    Programm lauf(home.pfad(), {{"G_DEBUG", "fatal-criticals"}}, programm);
    auto gemeldet = [&] { return dateiLesen(log).value_or("").find(meldung) != std::string::npos; };
    ASSERT_TRUE(warten([&] { return gemeldet() || !lauf.laeuft(); }, 60s)) << lauf.ausgabe();
    ASSERT_TRUE(gemeldet()) << dateiLesen(log).value_or("") << lauf.ausgabe();
    EXPECT_EQ(dateiLesen(log).value_or("").find("Starte PHP"), std::string::npos) << "no server without its guard";
    EXPECT_EQ(prozesseMit(home.pfad()), std::vector<pid_t>{});

    // The start failure's alert, and the end after its "OK".
    const auto alarm = fensterAbwarten(lauf.pid(), "WettkampfHaus", 60s);
    ASSERT_TRUE(alarm) << lauf.ausgabe();
    ASSERT_TRUE(tastenDruecken(*alarm, "Return"));
    const auto status = lauf.endeAbwarten(30s);
    ASSERT_TRUE(status) << "nach „OK“ nicht beendet";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "a failed start ends non-zero" << lauf.ausgabe();
}

}  // namespace
}  // namespace wh::test
