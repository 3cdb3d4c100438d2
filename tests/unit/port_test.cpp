/*
 * Checks how a server port is found: a start port is read from the setting's text, the first free
 * candidate from there on is chosen, and a port is probed on loopback. The choice takes its probe
 * as a callable, so its cases run without sockets. Only the last test opens a real listener.
 */
#include <gtest/gtest.h>

#include <set>

#include "helfer/helfer.h"
#include "server/server.h"

namespace wh {
namespace {

TEST(Port, StartPortAusDerEinstellung) {
    struct Fall {
        std::string text;
        std::uint16_t erwartet;
    };
    // Text that is no whole decimal number from 0 to 65535 gives 8765; one plus sign and leading
    // zeros are accepted.
    const std::vector<Fall> faelle = {
        {"8765", 8765},   {"abc", 8765},      {"70000", 8765}, {"-5", 8765},    {"", 8765},
        {"+8770", 8770},  {"-0", 0},  // a minus is accepted for zero only
        {"65535", 65535}, {"65536", 8765},    {"0", 0},        {"08800", 8800}, {" 8800", 8765},
        {"8800 ", 8765},  {"+", 8765},        {"-", 8765},     {"++1", 8765},   {"99999999999999999999999", 8765},
        {"8800x", 8765},  {"\xD9\xA1", 8765},  // an Arabic-Indic digit is no decimal ASCII digit
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(startPort(f.text), f.erwartet) << "text: \"" << f.text << "\"";
    }
}

TEST(Port, Kandidatenwahl) {
    std::vector<std::uint16_t> gefragt;
    // Calls every port taken, so the search runs to its end and `gefragt` keeps the candidates in
    // order.
    const auto alleBelegt = [&gefragt](std::uint16_t p) {
        gefragt.push_back(p);
        return true;
    };
    EXPECT_EQ(portWaehlen(8765, alleBelegt), std::nullopt);
    // The start port counts as the first candidate: 8765 + 39 = 8804.
    ASSERT_EQ(gefragt.size(), 40u);
    EXPECT_EQ(gefragt.front(), 8765);
    EXPECT_EQ(gefragt.back(), 8804);

    // The probe appends to the same vector, so the first search's ports must go.
    gefragt.clear();
    EXPECT_EQ(portWaehlen(65530, alleBelegt), std::nullopt);
    EXPECT_EQ(gefragt, (std::vector<std::uint16_t>{65530, 65531, 65532, 65533, 65534, 65535}))
        << "candidates never pass 65535 and never wrap to 0";

    const std::set<std::uint16_t> belegt{8765, 8766};
    EXPECT_EQ(portWaehlen(8765, [&belegt](std::uint16_t p) { return belegt.count(p) > 0; }), 8767);
    EXPECT_EQ(portWaehlen(65535, [](std::uint16_t) { return false; }), 65535);
    EXPECT_EQ(portWaehlen(0, [](std::uint16_t) { return false; }), 1) << "port 0 is never chosen";
}

TEST(Port, ProbenAufLoopback) {
    const std::uint16_t port = test::freiePorts(1);
    EXPECT_FALSE(portBelegt(port));
    EXPECT_FALSE(portAntwortet(port));
    {
        // The listener lives only in this block; its end frees the port for the last check.
        test::Lauscher lauscher(port);
        ASSERT_TRUE(lauscher.aktiv());
        EXPECT_TRUE(portBelegt(port));
        EXPECT_TRUE(portAntwortet(port));
    }
    EXPECT_FALSE(portBelegt(port));
}

}  // namespace
}  // namespace wh
