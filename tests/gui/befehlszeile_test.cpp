// The built program on the command line: --help and --version answer on standard output and end with status 0,
// any other argument is a wrong call with a message on standard error and status 2. None of them needs a display
// or a session bus, nor makes the data folder or starts a server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <optional>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "version.h"

namespace wh::test {

namespace {

TEST(Befehlszeile, HilfeVersionUndFalscheArgumenteEndenVorJedemFenster) {
    struct Fall {
        std::vector<std::string> argumente;
        int status;
        std::string ausgabeBeginn;  // of standard output
        std::string fehlerBeginn;   // of standard error
    };
    const std::vector<Fall> faelle = {
        {{"--version"}, 0, std::string("wettkampfhaus ") + appVersion + "\n", ""},
        {{"--help"}, 0, "Aufruf: wettkampfhaus [--help | --version]\n", ""},
        {{"--gibtsnicht"}, 2, "", "wettkampfhaus: unbekanntes Argument „--gibtsnicht“\n"},
        {{"--version", "x"}, 2, "", "wettkampfhaus: überzähliges Argument „x“\n"},
    };
    const std::string programm = std::string(WH_TEST_BIN) + "/wettkampfhaus";
    for (const Fall& fall : faelle) {
        const std::string name = ::testing::PrintToString(fall.argumente);
        TempOrdner home("wh-befehlszeile");
        // An environment with nothing but HOME: without a display a window could not even open. The shell
        // writes the program's standard output to one file and its standard error to another.
        std::vector<std::string> aufruf = {"env",   "-i", "HOME=" + home.pfad(),
                                           "sh",    "-c", "exec \"$0\" \"$@\" >\"$HOME/aus\" 2>\"$HOME/fehler\"",
                                           programm};
        aufruf.insert(aufruf.end(), fall.argumente.begin(), fall.argumente.end());
        const auto ergebnis = befehl(aufruf);
        ASSERT_TRUE(ergebnis) << name;
        ASSERT_TRUE(WIFEXITED(ergebnis->status)) << name;
        EXPECT_EQ(WEXITSTATUS(ergebnis->status), fall.status) << name;
        const std::string aus = dateiLesen(home.pfad() + "/aus").value_or("?");
        const std::string fehler = dateiLesen(home.pfad() + "/fehler").value_or("?");
        EXPECT_EQ(aus.substr(0, fall.ausgabeBeginn.size()), fall.ausgabeBeginn) << name << "\n" << aus;
        EXPECT_EQ(aus.empty(), fall.ausgabeBeginn.empty()) << name << "\n" << aus;
        EXPECT_EQ(fehler.substr(0, fall.fehlerBeginn.size()), fall.fehlerBeginn) << name << "\n" << fehler;
        EXPECT_EQ(fehler.empty(), fall.fehlerBeginn.empty()) << name << "\n" << fehler;
        // Nothing but the two files of the shell: no data folder, no cache, no configuration.
        EXPECT_EQ(eintraege(home.pfad()), (std::vector<std::string>{"aus", "fehler"})) << name;
    }
}

}  // namespace

}  // namespace wh::test
