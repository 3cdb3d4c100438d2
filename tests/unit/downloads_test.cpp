#include "browser/downloads.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace wh {
namespace {

struct NamensFall {
    std::string vorgeschlagen;
    std::set<std::string> vorhanden;
    std::string erwartet;
};

TEST(Downloadziel, ErsterFreierNameMitZaehler) {
    const std::vector<NamensFall> faelle = {
        {"bericht.pdf", {}, "bericht.pdf"},
        {"bericht.pdf", {"bericht.pdf"}, "bericht (2).pdf"},
        {"bericht.pdf", {"bericht.pdf", "bericht (2).pdf"}, "bericht (3).pdf"},
        {"bericht.pdf", {"bericht.pdf", "bericht (3).pdf"}, "bericht (2).pdf"},  // a gap is filled again
        {"liste", {"liste"}, "liste (2)"},
        {"archiv.tar.gz", {"archiv.tar.gz"}, "archiv.tar (2).gz"},  // only the last extension is split off
        {".profil", {".profil"}, ".profil (2)"},                    // a leading dot is no extension
        {"../../.bashrc", {}, ".._.._.bashrc"},                     // never outside the folder
        {"a/b.txt", {"a_b.txt"}, "a_b (2).txt"},
        {"..", {}, "download"},
        {".", {}, "download"},
        {"", {}, "download"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.vorgeschlagen);
        std::string ziel = downloadZielWaehlen("/dl", fall.vorgeschlagen, [&](const std::string& pfad) {
            return fall.vorhanden.count(pfad.substr(4)) > 0;
        });
        EXPECT_EQ(ziel, "/dl/" + fall.erwartet);
    }
}

TEST(Downloadziel, UserDirsNenntDenOrdner) {
    struct Fall {
        std::string inhalt;
        std::optional<std::string> erwartet;
    };
    const std::vector<Fall> faelle = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/a/Downloads"},
        {"# kommentar\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n",
         "/home/a/Herunterladen"},
        {"XDG_DOWNLOAD_DIR=\"/daten/dl/\"\n", "/daten/dl"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", std::nullopt},  // the home folder itself means: none configured
        {"XDG_DOWNLOAD_DIR=relativ\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.inhalt);
        EXPECT_EQ(downloadsOrdnerAusUserDirs(fall.inhalt, "/home/a"), fall.erwartet);
    }
}

}  // namespace
}  // namespace wh
