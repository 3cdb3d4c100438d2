// The command line: no arguments start the application, --help and --version answer and end, everything else
// is a wrong call.
#include "app/befehlszeile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "version.h"

namespace wh {
namespace {

TEST(Befehlszeile, KenntNurHilfeUndVersion) {
    struct Fall {
        std::vector<std::string> argumente;
        std::optional<int> status;  // nullopt: the application starts
        std::string ausgabeBeginn;
        std::string fehler;
    };
    const std::vector<Fall> faelle = {
        {{}, std::nullopt, "", ""},
        {{"--version"}, 0, std::string("wettkampfhaus ") + appVersion + "\n", ""},
        {{"--help"}, 0, "Aufruf: wettkampfhaus [--help | --version]\n", ""},
        {{"-h"}, 2, "", "wettkampfhaus: unbekanntes Argument „-h“\nMehr mit „wettkampfhaus --help“.\n"},
        {{"--Version"}, 2, "", "wettkampfhaus: unbekanntes Argument „--Version“\nMehr mit „wettkampfhaus --help“.\n"},
        {{""}, 2, "", "wettkampfhaus: unbekanntes Argument „“\nMehr mit „wettkampfhaus --help“.\n"},
        // A file a desktop hands over is not opened: the program takes none.
        {{"/tmp/turnier.sqlite"},
         2,
         "",
         "wettkampfhaus: unbekanntes Argument „/tmp/turnier.sqlite“\nMehr mit „wettkampfhaus --help“.\n"},
        {{"--help", "--version"},
         2,
         "",
         "wettkampfhaus: überzähliges Argument „--version“\nMehr mit „wettkampfhaus --help“.\n"},
    };
    for (const Fall& fall : faelle) {
        const auto antwort = befehlszeileDeuten(fall.argumente);
        const std::string name = ::testing::PrintToString(fall.argumente);
        ASSERT_EQ(antwort.has_value(), fall.status.has_value()) << name;
        if (!antwort) {
            continue;
        }
        EXPECT_EQ(antwort->status, *fall.status) << name;
        EXPECT_EQ(antwort->ausgabe.substr(0, fall.ausgabeBeginn.size()), fall.ausgabeBeginn) << name;
        EXPECT_EQ(antwort->ausgabe.empty(), fall.ausgabeBeginn.empty()) << name;
        EXPECT_EQ(antwort->fehler, fall.fehler) << name;
    }
}

}  // namespace
}  // namespace wh
