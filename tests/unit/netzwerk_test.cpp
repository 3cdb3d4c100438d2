/*
 * Checks which IPv4 addresses are offered from a list of network interfaces. Auswahlregeln feeds
 * hand-made lists to adressenWaehlen, one rule per case, while DiesesSystem takes the real
 * interfaces and checks the form of what comes out.
 */
#include "server/netzwerk.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <regex>

namespace wh {
namespace {

// The defaults describe an interface that is up and not loopback, so a case spells out just what
// differs. The fixed true says that the interface has an address.
Schnittstelle v4(std::string name, std::string adresse, bool oben = true, bool loopback = false) {
    return {std::move(name), true, AF_INET, oben, loopback, std::move(adresse)};
}

TEST(Netzwerk, Auswahlregeln) {
    struct Fall {
        std::string grund;
        std::vector<Schnittstelle> eingabe;
        std::vector<std::string> erwartet;
    };
    // A repeated address keeps its first place: the third interface of "duplicate" adds nothing,
    // and two results remain. An entry whose address could not be converted is skipped without
    // ending the search, so the one after it still counts.
    const std::vector<Fall> faelle = {
        {"only loopback", {v4("lo", "127.0.0.1", true, true)}, {}},
        {"order of the enumeration", {v4("en0", "192.168.1.20"), v4("en1", "10.0.0.5")}, {"192.168.1.20", "10.0.0.5"}},
        {"self-assigned", {v4("en0", "169.254.12.34")}, {}},
        {"duplicate",
         {v4("en0", "10.0.0.5"), v4("en1", "192.168.1.2"), v4("en2", "10.0.0.5")},
         {"10.0.0.5", "192.168.1.2"}},
        {"tunnel", {v4("utun3", "10.8.0.2")}, {}},
        {"down", {v4("en0", "192.168.1.20", false)}, {}},
        {"Linux names",
         {v4("eth0", "10.0.0.1"), v4("enp3s0", "10.0.0.2"), v4("wlp2s0", "10.0.0.3"), v4("wlan0", "10.0.0.4")},
         {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}},
        {"virtual interfaces",
         {v4("docker0", "172.17.0.1"), v4("br-1a2b", "172.18.0.1"), v4("virbr0", "192.168.122.1"),
          v4("veth12", "10.1.0.1"), v4("tun0", "10.8.0.1"), v4("wg0", "10.9.0.1"), v4("lo", "127.0.0.1")},
         {}},
        {"loopback flag beats the name", {v4("en9", "10.0.0.9", true, true)}, {}},
        {"IPv6", {{"en0", true, AF_INET6, true, false, "fe80::1"}}, {}},
        {"no address", {{"en0", false, 0, true, false, std::nullopt}}, {}},
        {"conversion failed", {{"en0", true, AF_INET, true, false, std::nullopt}, v4("en1", "10.0.0.5")}, {"10.0.0.5"}},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(adressenWaehlen(f.eingabe), f.erwartet) << f.grund;
    }
}

TEST(Netzwerk, DiesesSystem) {
    const std::regex punktform("\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}");
    // A machine without a network yields an empty list, and the test then passes without checking
    // an address.
    for (const std::string& adresse : netzwerkAdressen()) {
        EXPECT_TRUE(std::regex_match(adresse, punktform)) << adresse;
        EXPECT_FALSE(adresse.starts_with("127.")) << adresse;
    }
}

}  // namespace
}  // namespace wh
