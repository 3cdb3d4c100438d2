/*
 * Checks how the device identifier is derived from the machine's sources and how the computer's
 * name is chosen. kennungAus, computerNameAus and schoenerNameAus get their input as arguments, so
 * most checks hold on any machine; only DiesesSystem reads the real one and can therefore test no
 * more than shape and stability.
 */
#include "server/geraet.h"

#include <gtest/gtest.h>

#include <regex>

namespace wh {
namespace {

TEST(Geraet, KennungFolgtDerReihenfolgeDerQuellen) {
    using O = std::optional<std::string>;
    const std::string ausKennung = kennungAus({"abc123", "Anna", "anna"});
    struct Fall {
        std::string grund;
        Maschinenquellen quellen;
        // The expected value comes from another kennungAus call, so a row says which sources must
        // be equivalent. A display name "Anna" gives the same identifier as a machine id "Anna":
        // the kind of source leaves no mark.
        std::string gleichWie;
    };
    const std::vector<Fall> faelle = {
        {"the name does not count while there is a machine id", {"abc123", "Bert", "bert"}, ausKennung},
        {"an empty machine id counts as missing", {"", "Anna", "x"}, kennungAus({O{}, "Anna", "y"})},
        {"no machine id: the display name", {O{}, "Anna", "x"}, kennungAus({"Anna", O{}, O{}})},
        {"no display name: the login name", {O{}, "", "anna"}, kennungAus({"anna", O{}, O{}})},
        {"nothing at all: the empty machine text", {O{}, O{}, O{}}, kennungAus({O{}, O{}, ""})},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(kennungAus(f.quellen), f.gleichWie) << f.grund;
    }
    // The equalities above would also hold if the function returned a constant; these two checks
    // rule that out.
    EXPECT_NE(kennungAus({O{}, O{}, "anna"}), kennungAus({O{}, O{}, "bert"})) << "two users, two identifiers";
    EXPECT_NE(kennungAus({O{}, "Anna", O{}}), kennungAus({O{}, "Bert", O{}}));
}

// The fixed value also catches a changed prefix or separator, which would give every device a new
// identifier while the comparisons between calls still pass.
TEST(Geraet, KennungIstDasSha256Praefix) {
    // The first 16 bytes of SHA-256 over "WettkampfHaus|abc123" in lowercase hex, as sha256sum prints them.
    EXPECT_EQ(kennungAus({"abc123", std::nullopt, std::nullopt}), "45d22b38fbadd077cc4c16beadf4fb4e");
}

TEST(Geraet, DiesesSystem) {
    const std::regex format("[0-9a-f]{32}");
    const std::string kennung = geraeteKennung();
    EXPECT_TRUE(std::regex_match(kennung, format)) << kennung;
    EXPECT_EQ(geraeteKennung(), kennung) << "stable between calls";
    EXPECT_FALSE(computerName("Computer").empty());
}

TEST(Geraet, Computername) {
    EXPECT_EQ(computerNameAus(std::nullopt, "Computer"), "Computer");
    EXPECT_EQ(computerNameAus("", "Computer"), "Computer");
    EXPECT_EQ(computerNameAus("Turnierrechner", "Computer"), "Turnierrechner");
}

TEST(Geraet, SchoenerNameAusMachineInfo) {
    struct Fall {
        std::string inhalt;
        std::optional<std::string> erwartet;
    };
    const std::vector<Fall> faelle = {
        {"PRETTY_HOSTNAME=\"Annas Laptop\"\n", "Annas Laptop"},
        {"CHASSIS=laptop\nPRETTY_HOSTNAME='Bert\\'s'\n", "Bert\\"},
        {"PRETTY_HOSTNAME=\"Caf\xC3\xA9 \\\"Eck\\\"\"\n", "Caf\xC3\xA9 \"Eck\""},
        {"PRETTY_HOSTNAME=Turnier\n", "Turnier"},
        {"PRETTY_HOSTNAME=\n", std::nullopt},
        {"PRETTY_HOSTNAME=\"\"\n", std::nullopt},
        {"CHASSIS=desktop\n", std::nullopt},
        {"PRETTY_HOSTNAME=a\nPRETTY_HOSTNAME=b\n", "b"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(schoenerNameAus(f.inhalt), f.erwartet) << f.inhalt;
    }
}

}  // namespace
}  // namespace wh
