// The release against the real firewalls: firewalld (on a system bus of the test's own, with nftables) and ufw,
// each in a network of its own where a device at 192.0.2.77 tries to reach the machine over a veth pair. Each
// firewall is one fixture for all its steps, since starting it costs seconds.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "firewall/firewall.h"
#include "firewall/linux/linux.h"
#include "helfer/firewalld.h"
#include "helfer/helfer.h"
#include "helfer/lan.h"
#include "storage/einstellung.h"
#include "storage/pfade.h"

namespace wh {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ausgabe(const std::string& zeile) {
    return Firewall::ausfuehren("/bin/sh", {"-c", zeile});
}

class EchteFirewall : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string warum = test::eigenesNetzUndDateisystem();
        if (!warum.empty()) {
            GTEST_SKIP() << warum;
        }

        // Made only now, so that its link joins the test's own network.
        geraet.emplace();
        ASSERT_EQ(geraet->fehler(), "");
        Pfade::wurzelnSetzen(ordner / "res", ordner / "data");
        fs::create_directories(ordner / "data");

        // ufw keeps its state in /etc: the test's copies take their place in this test's mount table, ufw off.
        ohneUfw = test::fehlendesProgramm({{"ufw", "ufw"}});
        if (!ohneUfw.empty()) {
            return;
        }
        const std::string etc = ordner / "ufw";
        const std::string vorgabe = ordner / "ufw-vorgabe";
        fs::copy("/etc/ufw", etc, fs::copy_options::recursive);
        fs::copy_file("/etc/default/ufw", vorgabe);
        fs::copy_file(std::string(WH_TEST_PAKET) + "/firewall/wettkampfhaus.ufw", etc + "/applications.d/wettkampfhaus",
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(mount(etc.c_str(), "/etc/ufw", nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(mount(vorgabe.c_str(), "/etc/default/ufw", nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(test::befehl("ufw --force disable >/dev/null"), 0);
    }
    // The machine's files again, for a further test in this process.
    void TearDown() override {
        umount2("/etc/default/ufw", MNT_DETACH);
        umount2("/etc/ufw", MNT_DETACH);
    }

    // Why firewalld cannot be tested here: it, its offline tool or nftables behind it is not installed.
    static std::string ohneFirewalld() {
        return test::fehlendesProgramm({{"firewalld", "firewalld"}, {"nft", "nftables"}});
    }
    // The candidates from `start` upward, with the server listening on one of them but the first.
    void startport(std::uint16_t start) {
        Einstellung::setzen("port", std::to_string(start));
        lauscher.emplace(static_cast<std::uint16_t>(start + 7));
        ASSERT_TRUE(lauscher->aktiv());
        port = static_cast<std::uint16_t>(start + 7);
    }
    // A connection that gets through is accepted at once; a firewall that drops gives no answer, so "blocked" is
    // what is still unanswered after a while.
    bool erreichbar() const { return geraet->verbindet(port, 20s); }
    bool gesperrt() const { return !geraet->verbindet(port, 2s); }

    // Another account asks firewalld on the bus in this folder.
    test::TempOrdner ordner{"wh-firewall", test::Erreichbar::AuchAndereKonten};
    std::optional<test::Geraet> geraet;
    std::optional<test::OffenerPort> lauscher;
    std::uint16_t port = 0;
    std::string ohneUfw;  // why ufw cannot be tested here
};

TEST_F(EchteFirewall, Firewalld) {
    if (const std::string fehlt = ohneFirewalld(); !fehlt.empty()) {
        GTEST_SKIP() << fehlt;
    }
    test::TestFirewalld firewalld(ordner.pfad());
    ASSERT_EQ(firewalld.fehler(), "");

    startport(8765);
    const Firewall::Zugang zugang = Firewall::Linux::systemZugang();

    // Nothing owns firewalld's name yet, and ufw is off: no firewall.
    EXPECT_FALSE(Firewall::an(zugang));
    EXPECT_TRUE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(erreichbar());

    ASSERT_TRUE(firewalld.starten()) << firewalld.fehler();

    // The package's service as firewalld reads it.
    EXPECT_NE(ausgabe("firewall-cmd --info-service=wettkampfhaus").find("ports: 8765-8804/tcp"), std::string::npos);

    EXPECT_TRUE(Firewall::an(zugang));
    EXPECT_FALSE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(gesperrt());
    // The texts name it, and what its administrator types: the service, which firewalld knows.
    EXPECT_EQ(Firewall::worte(zugang).name, "Firewall (firewalld)");
    EXPECT_EQ(Firewall::worte(zugang).vonHand,
              "im Terminal „sudo firewall-cmd --permanent --add-service=wettkampfhaus“ und danach „sudo firewall-cmd "
              "--reload“ eingeben");

    // Another account, whom firewalld here refuses even its queries (there is no polkit on this bus to allow
    // them): a firewall that cannot be asked is on and not released, and its refused release is no release.
    fs::permissions(ordner.pfad(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_EQ(ausgabe("setpriv --reuid=nobody --regid=nogroup --clear-groups " WH_FIREWALL_FRAGE " 2>&1"),
              "an=1 freigegeben=0 freigeben=0\n");
    EXPECT_TRUE(gesperrt());

    // Root on this bus passes firewalld's own check: the privileged step runs as it is.
    EXPECT_TRUE(Firewall::freigeben(zugang));
    EXPECT_TRUE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(erreichbar());
    EXPECT_EQ(test::befehl("firewall-cmd --permanent --zone=public --query-service=wettkampfhaus >/dev/null"), 0)
        << "the release survives a restart";

    // The LAN interface in a zone of its own: that zone decides, and the release goes there. Its permanent
    // configuration has the service already (not yet reloaded): that part of the release is done.
    ASSERT_EQ(test::befehl("firewall-cmd --zone=home --change-interface=wh0 >/dev/null"), 0);
    ASSERT_EQ(test::befehl("firewall-cmd --permanent --zone=home --add-service=wettkampfhaus >/dev/null"), 0);
    EXPECT_FALSE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(gesperrt());
    EXPECT_TRUE(Firewall::freigeben(zugang));
    EXPECT_TRUE(erreichbar());

    // A start port that the service does not cover: the range itself is opened.
    startport(9100);
    EXPECT_EQ(Firewall::worte(zugang).vonHand,
              "im Terminal „sudo firewall-cmd --permanent --add-port=9100-9139/tcp“ und danach „sudo firewall-cmd "
              "--reload“ eingeben");
    EXPECT_FALSE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(gesperrt());
    EXPECT_TRUE(Firewall::freigeben(zugang));
    EXPECT_TRUE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(erreichbar());
    EXPECT_EQ(test::befehl("firewall-cmd --permanent --zone=home --query-port=9100-9139/tcp >/dev/null"), 0);

    // firewalld gone: off again.
    firewalld.beenden();
    EXPECT_FALSE(Firewall::an(zugang));
}

TEST_F(EchteFirewall, Ufw) {
    if (!ohneUfw.empty()) {
        GTEST_SKIP() << ohneUfw;
    }
    // No firewalld to ask, whatever the machine runs.
    const test::Umgebung systembus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (ordner / "kein-bus"));

    startport(8765);
    // Root in the test is the administrator: the privileged step runs directly.
    const Firewall::Zugang zugang =
        Firewall::Linux::systemZugang([](const std::string& befehl) { return ausgabe(befehl); });

    EXPECT_FALSE(Firewall::an(zugang));
    EXPECT_TRUE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(erreichbar());

    ASSERT_EQ(test::befehl("ufw --force enable >/dev/null"), 0);
    EXPECT_TRUE(Firewall::an(zugang));
    EXPECT_EQ(Firewall::worte(zugang).name, "Firewall (ufw)");
    EXPECT_EQ(Firewall::worte(zugang).vonHand, "im Terminal „sudo ufw allow WettkampfHaus“ eingeben");
    EXPECT_FALSE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(gesperrt());
    // ufw's rules are root's: another account sees ufw on and cannot tell the release; its release through pkexec
    // finds no one here to allow it.
    EXPECT_EQ(ausgabe("setpriv --reuid=nobody --regid=nogroup --clear-groups " WH_FIREWALL_FRAGE " 2>&1"),
              "an=1 freigegeben=0 freigeben=0\n");

    EXPECT_TRUE(Firewall::freigeben(zugang));
    EXPECT_TRUE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(erreichbar());
    EXPECT_NE(ausgabe("ufw status").find("WettkampfHaus"), std::string::npos) << "released through the profile";

    startport(9100);
    EXPECT_FALSE(Firewall::freigegeben(zugang));
    EXPECT_TRUE(gesperrt());
    EXPECT_TRUE(Firewall::freigeben(zugang));
    EXPECT_TRUE(erreichbar());
    EXPECT_NE(ausgabe("ufw status").find("9100:9139/tcp"), std::string::npos);
}

// The package's removal as dpkg runs it: the script before the removal, then the files go (firewalld's service among
// them; ufw's profile, a configuration file, at the purge).
void paketEntfernen() {
    EXPECT_EQ(test::befehl("sh " WH_TEST_PAKET "/prerm remove"), 0);
    fs::remove("/usr/lib/firewalld/services/wettkampfhaus.xml");
}

// The release that the program made goes with the package, at once and from the permanent configuration, before
// the service's file goes: firewalld's configuration stays valid (a zone that names a missing service makes
// firewalld drop the administrator's whole configuration), and the administrator's own entries stay.
TEST_F(EchteFirewall, EntfernenNimmtDieFreigabeAusFirewalld) {
    if (const std::string fehlt = ohneFirewalld(); !fehlt.empty()) {
        GTEST_SKIP() << fehlt;
    }
    test::TestFirewalld firewalld(ordner.pfad());
    ASSERT_EQ(firewalld.fehler(), "");
    ASSERT_EQ(firewalld.anDieOrteDesSystems(), "");
    ASSERT_TRUE(firewalld.starten()) << firewalld.fehler();
    startport(8765);
    const Firewall::Zugang zugang = Firewall::Linux::systemZugang();
    ASSERT_TRUE(Firewall::freigeben(zugang));
    ASSERT_TRUE(erreichbar());
    // From an earlier evening the LAN was in the zone home; and the administrator's own port there.
    ASSERT_EQ(test::befehl("firewall-cmd --permanent --zone=home --add-service=wettkampfhaus >/dev/null"), 0);
    for (const char* art : {"", "--permanent "}) {
        ASSERT_EQ(test::befehl(std::string("firewall-cmd ") + art + "--zone=home --add-port=2222/tcp >/dev/null"), 0);
    }

    paketEntfernen();
    EXPECT_TRUE(gesperrt()) << "the release ends with the package";
    EXPECT_EQ(test::befehl("firewall-offline-cmd --check-config >/dev/null 2>&1"), 0)
        << ausgabe("firewall-offline-cmd --check-config 2>&1");
    EXPECT_EQ(ausgabe("grep -rl --include=*.xml wettkampfhaus /etc/firewalld"), "");
    EXPECT_EQ(test::befehl("firewall-cmd --zone=home --query-port=2222/tcp >/dev/null"), 0);

    // firewalld's next start takes the administrator's configuration, not its stock one.
    firewalld.beenden();
    ASSERT_TRUE(firewalld.starten()) << firewalld.fehler();
    EXPECT_EQ(test::dateiLesen(ordner / "firewalld.log").value_or("").find("Falling back"), std::string::npos)
        << test::dateiLesen(ordner / "firewalld.log").value_or("");
    EXPECT_EQ(test::befehl("firewall-cmd --zone=home --query-port=2222/tcp >/dev/null"), 0);
    EXPECT_NE(test::befehl("firewall-cmd --zone=public --query-service=wettkampfhaus >/dev/null 2>&1"), 0);
}

// firewalld not running at the removal: its permanent configuration is changed offline.
TEST_F(EchteFirewall, EntfernenOhneLaufendesFirewalld) {
    if (const std::string fehlt = ohneFirewalld(); !fehlt.empty()) {
        GTEST_SKIP() << fehlt;
    }
    test::TestFirewalld firewalld(ordner.pfad());
    ASSERT_EQ(firewalld.fehler(), "");
    ASSERT_EQ(firewalld.anDieOrteDesSystems(), "");
    ASSERT_EQ(test::befehl("firewall-offline-cmd --zone=public --add-service=wettkampfhaus >/dev/null 2>&1"), 0);
    ASSERT_EQ(test::befehl("firewall-offline-cmd --zone=public --add-port=2222/tcp >/dev/null 2>&1"), 0);

    paketEntfernen();
    EXPECT_EQ(test::befehl("firewall-offline-cmd --check-config >/dev/null 2>&1"), 0)
        << ausgabe("firewall-offline-cmd --check-config 2>&1");
    EXPECT_EQ(ausgabe("grep -rl --include=*.xml wettkampfhaus /etc/firewalld"), "");
    EXPECT_EQ(test::befehl("firewall-offline-cmd --zone=public --query-port=2222/tcp >/dev/null 2>&1"), 0);
}

// ufw's rule for the program goes with the package, in its rules files and in the running firewall; the
// administrator's rules stay.
TEST_F(EchteFirewall, EntfernenNimmtDieFreigabeAusUfw) {
    if (!ohneUfw.empty()) {
        GTEST_SKIP() << ohneUfw;
    }
    // A system bus without firewalld, and firewalld's folders the test's own: the script finds no firewalld to
    // change, and changes no file of the machine's.
    test::TestFirewalld ohneFirewalld(ordner.pfad());
    ASSERT_EQ(ohneFirewalld.fehler(), "");
    if (EchteFirewall::ohneFirewalld().empty()) {
        ASSERT_EQ(ohneFirewalld.anDieOrteDesSystems(), "");
    }
    startport(8765);
    const Firewall::Zugang zugang =
        Firewall::Linux::systemZugang([](const std::string& befehl) { return ausgabe(befehl); });
    ASSERT_EQ(test::befehl("ufw --force enable >/dev/null && ufw allow 2222/tcp >/dev/null"), 0);
    ASSERT_TRUE(Firewall::freigeben(zugang));
    ASSERT_TRUE(erreichbar());

    paketEntfernen();
    EXPECT_TRUE(gesperrt()) << "the release ends with the package";
    const std::string stand = ausgabe("ufw status");
    EXPECT_EQ(stand.find("WettkampfHaus"), std::string::npos) << stand;
    EXPECT_NE(stand.find("2222/tcp"), std::string::npos) << stand;
    EXPECT_EQ(ausgabe("grep -l WettkampfHaus /etc/ufw/user.rules /etc/ufw/user6.rules"), "");
}

}  // namespace
}  // namespace wh
