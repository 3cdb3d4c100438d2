// Sharing as a user on a machine with firewalld meets it: the built program in a desktop session of its own, in a
// network of the test's own with firewalld on a private system bus, and a tablet at 192.0.2.77 behind a veth pair.
// The tablet reaches the shared server only after the release that the program's own question offers.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "helfer/firewalld.h"
#include "helfer/helfer.h"
#include "helfer/http.h"
#include "helfer/lan.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

class FirewallSystemtest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string warum = eigenesNetzUndDateisystem();
        if (!warum.empty()) {
            GTEST_SKIP() << warum;
        }
        if (const std::string fehlt = fehlendesProgramm({{"firewalld", "firewalld"}, {"nft", "nftables"}});
            !fehlt.empty()) {
            GTEST_SKIP() << fehlt;
        }
        // A /tmp of its own: the session's X server then picks its display and sockets apart from the sessions of
        // tests that run beside it in the machine's network.
        ASSERT_EQ(eigenesTmp(), "");
        ordner.emplace("wh-firewall-system");
        home.emplace("wh-system");
        daten = home->pfad() + "/.local/share/WettkampfHaus";
        geraet.emplace();
        ASSERT_EQ(geraet->fehler(), "");
        firewalld.emplace(ordner->pfad());
        ASSERT_TRUE(firewalld->starten()) << firewalld->fehler();
        // The session in this network too: its X server and bus are what the program reaches.
        sitzung.emplace();
        ASSERT_EQ(sitzung->fehler(), "");
        std::filesystem::create_directories(daten);
    }

    void TearDown() override {
        if (programm) {
            EXPECT_EQ(fehlerAusgaben(programm->ausgabe()), "") << programm->ausgabe();
        }
    }

    int starteZeilen() const { return interpreterStarts(daten); }

    // Waits for the n-th launch of the interpreter, its port file and its answer on loopback; answers the port.
    std::uint16_t gestartet(int n) {
        std::uint16_t port = 0;
        warten(
            [&] {
                const auto text = dateiLesen(daten + "/port.txt");
                // The port file comes before the interpreter listens: the tablet's checks mean something only
                // once the server answers on the machine itself.
                if (starteZeilen() >= n && text && !text->empty() &&
                    verbinden(static_cast<std::uint16_t>(std::stoi(*text)))) {
                    port = static_cast<std::uint16_t>(std::stoi(*text));
                }
                return port != 0 || !programm->laeuft();
            },
            wartegrenze, 50ms);
        return port;
    }

    // WH_FIREWALL in the environment of the interpreter that serves `port` on all interfaces.
    std::optional<std::string> firewallVariable(std::uint16_t port) {
        const auto pids = prozesseMit("0.0.0.0:" + std::to_string(port));
        for (const pid_t pid : pids) {
            const std::string umgebung = dateiLesen("/proc/" + std::to_string(pid) + "/environ").value_or("");
            std::istringstream eintraege(umgebung);
            for (std::string eintrag; std::getline(eintraege, eintrag, '\0');) {
                if (eintrag.rfind("WH_FIREWALL=", 0) == 0) {
                    return eintrag.substr(12);
                }
            }
        }
        return std::nullopt;
    }

    // Waits for an alert window that is not among `bekannte`.
    std::optional<std::string> neuerAlarm(const std::vector<std::string>& bekannte) {
        return neuesFensterAbwarten(*programm, alarmtitel, bekannte, wartegrenze);
    }

    std::optional<TempOrdner> ordner;
    std::optional<Geraet> geraet;
    std::optional<TestFirewalld> firewalld;
    std::optional<Sitzung> sitzung;
    std::optional<TempOrdner> home;
    std::string daten;
    std::unique_ptr<Programm> programm;
};

TEST_F(FirewallSystemtest, DasTabletKommtErstNachDerFreigabeDurch) {
    dateiSchreiben(daten + "/einstellungen.ini", "port=8765\n");
    programm = std::make_unique<Programm>(home->pfad(), std::vector<std::pair<std::string, std::string>>{
                                                            {"DBUS_SYSTEM_BUS_ADDRESS", firewalld->busAdresse()}});
    ASSERT_TRUE(fensterAbwarten(programm->pid(), verwaltung, wartegrenze)) << programm->ausgabe();
    const auto status = sitzung->beobachter().eintragAbwarten(wartegrenze);
    ASSERT_TRUE(status) << programm->ausgabe();

    // Sharing on: firewalld blocks, so the program asks; "Später" (Escape) shares all the same.
    ASSERT_TRUE(sitzung->statusmenueKlicken(*status, netzZeile));
    const auto frage = neuerAlarm({});
    ASSERT_TRUE(frage) << "keine Firewall-Frage\n" << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*frage, "Escape"));
    const std::uint16_t geteilt = gestartet(2);
    ASSERT_NE(geteilt, 0) << programm->ausgabe();
    EXPECT_EQ(firewallVariable(geteilt), "0");
    EXPECT_FALSE(geraet->verbindet(geteilt, 2s)) << "firewalld lets the tablet in before any release";

    // The addresses notice comes as a sheet with the same title as the alerts; it stays open.
    const auto hinweis = neuerAlarm({*frage});
    ASSERT_TRUE(hinweis) << programm->ausgabe();

    // By hand from the status menu: the same question, "Freigeben" (the default button), and the server restarts.
    const auto bekannt = fensterMitTitel(programm->pid(), alarmtitel);
    ASSERT_TRUE(sitzung->statusmenueKlicken(*status, "Firewall-Freigabe einrichten …"));
    const auto zweite = neuerAlarm(bekannt);
    ASSERT_TRUE(zweite) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*zweite, "Return"));
    const std::uint16_t freigegeben = gestartet(3);
    ASSERT_NE(freigegeben, 0) << programm->ausgabe();
    EXPECT_EQ(firewallVariable(freigegeben), "1");
    EXPECT_TRUE(geraet->verbindet(freigegeben, 20s)) << "the tablet does not get through after the release";
    EXPECT_EQ(befehl("firewall-cmd --permanent --zone=public --query-service=wettkampfhaus >/dev/null"), 0);

    programm->signal(SIGTERM);
    const auto ende = programm->endeAbwarten(30s);
    EXPECT_TRUE(mitCodeNull(ende)) << programm->ausgabe();
}

}  // namespace
}  // namespace wh::test
