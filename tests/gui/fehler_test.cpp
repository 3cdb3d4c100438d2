// The real program ended from outside: kill -9, which gives it no chance to clean up, and SIGTERM, which it must
// answer by stopping its server. Each case runs the built program in a home folder of its own and finds its PHP
// processes by that folder, which every one of them carries on its command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "server/server.h"

namespace wh::test {
namespace {

constexpr auto startGrenze = std::chrono::seconds(60);
constexpr auto endeGrenze = std::chrono::seconds(30);
const std::string verwaltung = "Verwaltung – WettkampfHaus";

struct Fall {
    const char* name;
    int signal;
    bool netzwerk;
    int workers;  // PHP_CLI_SERVER_WORKERS inherited from the desktop; 0: not set
};
void PrintTo(const Fall& fall, std::ostream* aus) {
    *aus << fall.name;
}

const Fall faelle[] = {
    {"KillLokal", SIGKILL, false, 0},
    {"KillFreigegeben", SIGKILL, true, 0},
    {"KillMitWorkern", SIGKILL, false, 4},
    {"TermMitWorkern", SIGTERM, false, 4},
    {"TermFreigegebenMitWorkern", SIGTERM, true, 4},
};

class Programmende : public ::testing::TestWithParam<Fall> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(daten());
        port = freiePorts(40);
        dateiSchreiben(daten() + "/einstellungen.ini",
                       "port=" + std::to_string(port) + "\nnetzwerk=" + (GetParam().netzwerk ? "1" : "0") + "\n");
    }

    void TearDown() override {
        for (pid_t pid : php()) {
            ::kill(pid, SIGKILL);
        }
        if (HasFailure()) {
            for (const auto& lauf : laeufe) {
                std::cerr << "Ausgabe des Programms:\n" << lauf->ausgabe() << "\n";
            }
        }
    }

    std::string home() const { return ordner / "home"; }
    std::string daten() const { return home() + "/.local/share/WettkampfHaus"; }
    std::string portDatei() const { return daten() + "/port.txt"; }
    std::vector<pid_t> php() const { return prozesseMit(ordner.pfad()); }

    Programm& starten() {
        std::vector<std::pair<std::string, std::string>> zusatz = {
            {"XDG_RUNTIME_DIR", home() + "/run"},
            // WebKit's processes outlive the program by a moment; their shader cache would write into a removed
            // home.
            {"MESA_SHADER_CACHE_DISABLE", "true"},
        };
        std::filesystem::create_directories(home() + "/run");
        std::filesystem::permissions(home() + "/run", std::filesystem::perms::owner_all);
        if (GetParam().workers > 0) {
            zusatz.emplace_back("PHP_CLI_SERVER_WORKERS", std::to_string(GetParam().workers));
        }
        laeufe.push_back(std::make_unique<Programm>(home(), zusatz));
        return *laeufe.back();
    }

    // The program is up when the port file names the port, the port answers, every PHP process has started and
    // the program shows the administration page: a mapped window that carries the page's title.
    bool bereit(const Programm& programm) const {
        const std::size_t erwartet = 1 + static_cast<std::size_t>(GetParam().workers);
        return warten(
            [&] {
                return dateiLesen(portDatei()) == std::to_string(port) && portAntwortet(port) &&
                       php().size() == erwartet && !fensterMitTitel(programm.pid(), verwaltung).empty();
            },
            startGrenze, std::chrono::milliseconds(50));
    }

    bool phpWeg(const std::vector<pid_t>& prozesse) const {
        return warten(
            [&] {
                return std::none_of(prozesse.begin(), prozesse.end(), [](pid_t p) { return prozessLebt(p); }) &&
                       php().empty() && !portBelegt(port);
            },
            endeGrenze);
    }

    TempOrdner ordner{"wh-abbruch-gui"};
    std::uint16_t port = 0;
    std::vector<std::unique_ptr<Programm>> laeufe;
};

TEST_P(Programmende, KeinPhpBleibtUndDerNaechsteStartGelingt) {
    const Fall& fall = GetParam();
    Programm& programm = starten();
    ASSERT_TRUE(bereit(programm)) << "the program did not come up";
    const std::vector<pid_t> prozesse = php();

    programm.signal(fall.signal);
    const std::optional<int> status = programm.endeAbwarten(endeGrenze);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(phpWeg(prozesse)) << "PHP outlived the program or still holds the port";

    if (fall.signal == SIGTERM) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
        EXPECT_FALSE(existiert(portDatei()));
        return;
    }
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    EXPECT_TRUE(existiert(portDatei())) << "kill -9 leaves the port file; the next start must cope with it";

    Programm& naechstes = starten();
    ASSERT_TRUE(bereit(naechstes)) << "the next start did not come up over the stale port file";
    const std::vector<pid_t> neue = php();
    naechstes.signal(SIGTERM);
    ASSERT_TRUE(naechstes.endeAbwarten(endeGrenze));
    EXPECT_TRUE(phpWeg(neue));
    EXPECT_FALSE(existiert(portDatei()));
}

INSTANTIATE_TEST_SUITE_P(Faelle, Programmende, ::testing::ValuesIn(faelle),
                         [](const auto& fall) { return std::string(fall.param.name); });

}  // namespace
}  // namespace wh::test
