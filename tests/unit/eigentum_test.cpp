// Reading whose a listening port is: the kernel's socket tables, descriptor links and limits, as the start and the
// supervision of the server read them; and the address a window follows the server to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/browserfenster.h"
#include "server/eigentum.h"

namespace wh {
namespace {

constexpr const char* kopf =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

TEST(Eigentum, NurLauschendeSocketsMitPortUndInode) {
    const std::string tabelle =
        std::string(kopf) +
        "   0: 0100007F:223D 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4711 1 0\n"
        "   1: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000 65534        0 815 1 0\n"
        // An established connection on the same port is no listener.
        "   2: 0100007F:223D 0100007F:D2F0 01 00000000:00000000 00:00000000 00000000  1000        0 999 1 0\n"
        // Cut short, or a port that is no hexadecimal number: left out.
        "   3: 0100007F:223E 00000000:0000 0A\n"
        "   4: 0100007F:XYZ 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 5 1 0\n";
    const std::vector<Lauschsocket> sockets = lauschsocketsLesen(tabelle);
    ASSERT_EQ(sockets.size(), 2u);
    EXPECT_EQ(sockets[0].port, 8765);
    EXPECT_EQ(sockets[0].inode, 4711u);
    EXPECT_EQ(sockets[1].port, 8080);
    EXPECT_EQ(sockets[1].inode, 815u);
}

TEST(Eigentum, Ipv6TabelleGibtDenPortEbenso) {
    const std::string tabelle =
        std::string(kopf) +
        "   0: 00000000000000000000000000000000:223D 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000 65534        0 123 1 0\n";
    const std::vector<Lauschsocket> sockets = lauschsocketsLesen(tabelle);
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(sockets[0].port, 8765);
    EXPECT_EQ(sockets[0].inode, 123u);
}

TEST(Eigentum, SocketInodeAusDemLinkziel) {
    const struct {
        const char* ziel;
        std::optional<unsigned long> inode;
    } faelle[] = {
        {"socket:[4711]", 4711},       {"socket:[]", std::nullopt}, {"socket:[12a]", std::nullopt},
        {"pipe:[4711]", std::nullopt}, {"/dev/null", std::nullopt}, {"socket:[4711", std::nullopt},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(socketInode(fall.ziel), fall.inode) << fall.ziel;
    }
}

TEST(Eigentum, WeicheGrenzeOffenerDateien) {
    const std::string limits =
        "Limit                     Soft Limit           Hard Limit           Units\n"
        "Max cpu time              unlimited            unlimited            seconds\n"
        "Max open files            1024                 524288               files\n";
    EXPECT_EQ(offeneDateienGrenze(limits), 1024u);
    EXPECT_EQ(offeneDateienGrenze("Max open files            unlimited            unlimited            files\n"),
              std::nullopt);
    EXPECT_EQ(offeneDateienGrenze(""), std::nullopt);
}

// A process keeps 16 descriptors for itself; with no more than these free it accepts nothing.
TEST(Eigentum, ErschoepftWennNurNochDieReserveFreiIst) {
    const struct {
        std::size_t offen;
        std::size_t grenze;
        bool erschoepft;
    } faelle[] = {
        {0, 1024, false},   {1007, 1024, false}, {1008, 1024, true}, {1024, 1024, true},
        {2000, 1024, true}, {0, 16, true},       {0, 17, false},     {1, 17, true},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(erschoepft(fall.offen, fall.grenze), fall.erschoepft) << fall.offen << " of " << fall.grenze;
    }
}

TEST(Eigentum, FensterFolgenDemServerAufDenNeuenPort) {
    const struct {
        const char* url;
        std::optional<std::string> neu;
    } faelle[] = {
        {"http://127.0.0.1:8765/admin/", "http://127.0.0.1:8766/admin/"},
        {"http://127.0.0.1:8765", "http://127.0.0.1:8766"},
        {"http://127.0.0.1:8765?x=1", "http://127.0.0.1:8766?x=1"},
        {"http://127.0.0.1:8765/_wh/?passwort=ab", "http://127.0.0.1:8766/_wh/?passwort=ab"},
        // Another port that begins with the same digits, another host, no page: not the server's.
        {"http://127.0.0.1:87650/", std::nullopt},
        {"http://localhost:8765/", std::nullopt},
        {"about:blank", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(aufPort(fall.url, 8765, 8766), fall.neu) << fall.url;
    }
}

}  // namespace
}  // namespace wh
