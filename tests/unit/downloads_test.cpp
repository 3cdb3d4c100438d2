/*
 * Runs tables of cases against the functions that pick a free target path, read the download
 * folder from the text of a user-dirs file and word the progress line. The tests pass in what
 * these functions need to know: a set of names stands for the folder's content and is asked
 * through a callback, and the home folder is a plain argument. Each test has its own table and
 * shares no state with the others. The checks are EXPECT, so a failing row does not stop the rows
 * after it.
 */
#include "browser/downloads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace wh {
namespace {

struct NamensFall {
    std::string vorgeschlagen;
    // Bare names without the folder, as the callback cuts the folder off before it looks here.
    std::set<std::string> vorhanden;
    std::string erwartet;
};

TEST(Downloadziel, ErsterFreierNameMitZaehler) {
    // The slash is replaced before the lookup: "a/b.txt" becomes "a_b.txt", which is taken, so the
    // counter goes before the extension and gives "a_b (2).txt". Counting starts at 2.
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
        // The callback gets the full path; substr(4) drops "/dl/", so "/dl/liste" is looked up as
        // "liste". A path shorter than four characters would make substr throw.
        std::string ziel = downloadZielWaehlen("/dl", fall.vorgeschlagen, [&](const std::string& pfad) {
            return fall.vorhanden.count(pfad.substr(4)) > 0;
        });
        EXPECT_EQ(ziel, "/dl/" + fall.erwartet);
    }
}

TEST(Downloadziel, EinZuLangerNameWirdAufDieGrenzeDesDateisystemsGekuerzt) {
    const std::string a300(300, 'a');
    // Here n counts characters, not bytes: std::string(n, c) can repeat only a single byte, while
    // "ä" has two in UTF-8.
    auto mal = [](const std::string& zeichen, std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) {
            text += zeichen;
        }
        return text;
    };
    struct Fall {
        const char* warum;
        // In bytes, for the name alone without its folder.
        std::size_t grenze;
        std::string vorgeschlagen;
        std::set<std::string> vorhanden;
        std::string erwartet;
    };
    // Extension and counter are taken off the limit first, and the stem gets the rest, in whole
    // characters. With 255 and ".txt", 251 bytes remain: 125 "ä" fill 250 of them, 83 "€" fill
    // 249. The counter " (2)" costs four more, so 61 trophies (244 bytes) fit into 247. A longer
    // counter shortens the stem again: with limit 8, " (2)" leaves "list" but " (10)" only "lis".
    const std::vector<Fall> faelle = {
        {"fits", 255, std::string(251, 'a') + ".pdf", {}, std::string(251, 'a') + ".pdf"},
        {"the extension stays", 255, a300 + ".pdf", {}, std::string(251, 'a') + ".pdf"},
        {"the counter fits too",
         255,
         a300 + ".pdf",
         {std::string(251, 'a') + ".pdf"},
         std::string(247, 'a') + " (2).pdf"},
        {"no extension", 255, a300, {}, std::string(255, 'a')},
        {"no extension, counter", 255, a300, {std::string(255, 'a')}, std::string(251, 'a') + " (2)"},
        {"two-byte characters stay whole", 255, mal("ä", 300) + ".txt", {}, mal("ä", 125) + ".txt"},
        {"three-byte characters stay whole", 255, mal("€", 100) + ".txt", {}, mal("€", 83) + ".txt"},
        {"four-byte characters stay whole",
         255,
         mal("🏆", 70) + ".txt",
         {mal("🏆", 62) + ".txt"},
         mal("🏆", 61) + " (2).txt"},
        {"bytes that start no character are cut at the limit",
         255,
         std::string(300, '\x88'),
         {std::string(255, '\x88')},
         std::string(251, '\x88') + " (2)"},
        {"dots before bytes that start no character are no folder's name",
         255,
         ".." + std::string(300, '\xb2'),
         {},
         ".." + std::string(253, '\xb2')},
        {"a dot and a character's start before bytes that start none is no folder's name",
         255,
         ".\xc3" + std::string(300, '\xb2'),
         {},
         ".\xc3" + std::string(253, '\xb2')},
        {"an extension of half the limit is part of the name", 255, "x." + a300, {}, "x." + std::string(253, 'a')},
        {"a long extension of a name that fits is one",
         255,
         "x." + std::string(200, 'a'),
         {"x." + std::string(200, 'a')},
         "x (2)." + std::string(200, 'a')},
        {"a small file system", 12, "bericht.pdf", {}, "bericht.pdf"},
        {"a small file system, counter", 12, "bericht.pdf", {"bericht.pdf"}, "beri (2).pdf"},
        {"a small file system, counter 10",
         8,
         "liste",
         {"liste", "list (2)", "list (3)", "list (4)", "list (5)", "list (6)", "list (7)", "list (8)", "list (9)"},
         "lis (10)"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.warum);
        std::string ziel = downloadZielWaehlen(
            "/dl", fall.vorgeschlagen,
            [&](const std::string& pfad) { return fall.vorhanden.count(pfad.substr(4)) > 0; }, fall.grenze);
        EXPECT_EQ(ziel, "/dl/" + fall.erwartet);
        // Checks the expected values too: a row whose expected name is itself too long fails here
        // even if the line above passes.
        EXPECT_LE(ziel.size() - 4, fall.grenze);
    }
}

TEST(Downloadziel, UserDirsNenntDenOrdner) {
    struct Fall {
        std::string inhalt;
        std::optional<std::string> erwartet;
    };
    // $HOME is replaced by the given home folder and a final slash is dropped. A relative path
    // gives nullopt, just like a missing entry.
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

TEST(Downloadzeile, NameUndWasAngekommenIstVonWievielWennEsBekanntIst) {
    struct Fall {
        std::uint64_t erhalten;
        std::uint64_t gesamt;
        const char* erwartet;
    };
    // Units are decimal, so 20'971'520 bytes are 21,0 MB. The unit is chosen after rounding:
    // 999'499 stays at 999 kB, while 999'500 would round to 1000 kB and so becomes 1,0 MB. Bytes
    // and kB have no decimals, MB and GB have one, after a comma.
    const std::vector<Fall> faelle = {
        {0, 0, "gross.bin – 0 Bytes"},  // the length is not known
        {1, 0, "gross.bin – 1 Byte"},
        {999, 20'000'000, "gross.bin – 999 Bytes von 20,0 MB"},
        {1'499, 2'000, "gross.bin – 1 kB von 2 kB"},
        {999'499, 0, "gross.bin – 999 kB"},
        {999'500, 0, "gross.bin – 1,0 MB"},
        {1'000'000, 0, "gross.bin – 1,0 MB"},
        {3'549'999, 20'971'520, "gross.bin – 3,5 MB von 21,0 MB"},
        {999'950'000, 0, "gross.bin – 1,0 GB"},  // rounds up into the next unit
        {12'345'678'901, 0, "gross.bin – 12,3 GB"},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(fortschrittText("gross.bin", fall.erhalten, fall.gesamt), fall.erwartet);
    }
}

}  // namespace
}  // namespace wh
