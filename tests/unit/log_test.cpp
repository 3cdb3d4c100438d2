/*
 * Checks the starter log: one call to log appends a stamp, two spaces, the text and a line feed to
 * the file at Pfade::starterLog(), and its answer says whether that happened. The fixture points
 * the shared roots of Pfade into a temporary folder and creates the folders before a test body
 * runs, so the real data folder stays out of it. The tests then look at the bytes on disk, at the
 * size limit and at what happens when something else lies in the file's place.
 */
#include "storage/log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "storage/pfade.h"

namespace wh {
namespace {

class StarterLog : public ::testing::Test {
protected:
    // The roots have to be set first, because anlegen creates its folders below them.
    void SetUp() override {
        Pfade::wurzelnSetzen(ordner / "res", ordner / "data");
        Pfade::anlegen();
    }
    std::string inhalt() const { return test::dateiLesen(Pfade::starterLog()).value_or("<none>"); }
    test::TempOrdner ordner;
};

const std::regex stempel("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}  ");

TEST_F(StarterLog, ErsteZeileMitZeitstempel) {
    log("Starte PHP auf 127.0.0.1:8765");
    const std::string text = inhalt();
    EXPECT_TRUE(std::regex_match(text, std::regex("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}  "
                                                  "Starte PHP auf 127\\.0\\.0\\.1:8765\n")))
        << text;
    log("");
    // Cutting off the first line's length leaves what the second call appended; otherwise the
    // first stamp would satisfy the search.
    EXPECT_TRUE(std::regex_search(inhalt().substr(text.size()), stempel));
    EXPECT_EQ(inhalt().size(), text.size() + 19 + 2 + 1) << "an empty text gives stamp, two spaces, line feed";
}

TEST_F(StarterLog, ZeilenumbruecheBleibenUnveraendert) {
    log("Startfehler: eins\nzwei\n");
    const std::string text = inhalt();
    ASSERT_GE(text.size(), 21u);
    // The text starts at 21: 19 characters of stamp and two spaces. Its own final line feed stays
    // and the log adds another, hence two at the end.
    EXPECT_EQ(text.substr(21), "Startfehler: eins\nzwei\n\n");
}

TEST_F(StarterLog, Groessengrenze) {
    struct Fall {
        std::size_t groesse;
        bool bleibt;
    };
    // The size before writing decides. 1,000,000 bytes are still appended to and give 1,000,025,
    // with 21 for the prefix and 4 for "neu" and its line feed. One byte more, and 25 bytes are
    // all that remain.
    for (const Fall& f : std::vector<Fall>{{1'000'000, true}, {1'000'001, false}}) {
        test::dateiSchreiben(Pfade::starterLog(), std::string(f.groesse, 'x'));
        log("neu");
        const std::string text = inhalt();
        if (f.bleibt) {
            EXPECT_EQ(text.size(), f.groesse + 21 + 4) << "appended to a file of " << f.groesse;
            EXPECT_EQ(text.substr(0, f.groesse), std::string(f.groesse, 'x'));
        } else {
            EXPECT_EQ(text.size(), 21u + 4) << "a file of " << f.groesse << " starts anew";
        }
    }
}

TEST_F(StarterLog, OhneOrdnerNichtsUndKeinFehler) {
    std::filesystem::remove_all(Pfade::logs());
    EXPECT_FALSE(log("verloren"));
    EXPECT_FALSE(test::existiert(Pfade::logs()));
}

// Only a regular file is the log: a link in its place is not followed, and nothing waits on a FIFO. The answer
// says whether the line is in the file.
TEST_F(StarterLog, NurEineGewoehnlicheDateiWirdGeschrieben) {
    const std::string ziel = ordner / "ziel";
    struct Fall {
        const char* name;
        std::function<void()> anlegen;
        bool geschrieben;
    };
    const std::vector<Fall> faelle = {
        {"keine Datei", [] {}, true},
        {"Datei", [] { test::dateiSchreiben(Pfade::starterLog(), "alt\n"); }, true},
        {"Verweis auf eine Datei",
         [&] {
             test::dateiSchreiben(ziel, "fremd");
             std::filesystem::create_symlink(ziel, Pfade::starterLog());
         },
         false},
        {"Verweis ins Leere", [&] { std::filesystem::create_symlink(ziel, Pfade::starterLog()); }, false},
        {"Verweis auf eine große Datei",
         [&] {
             test::dateiSchreiben(ziel, std::string(1'000'001, 'x'));
             std::filesystem::create_symlink(ziel, Pfade::starterLog());
         },
         false},
        {"FIFO", [] { ASSERT_EQ(::mkfifo(Pfade::starterLog().c_str(), 0644), 0); }, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // remove deletes a link itself and not its target, and a missing file is no error, so a
        // case starts with neither file left over from the one before.
        std::filesystem::remove(Pfade::starterLog());
        std::filesystem::remove(ziel);
        fall.anlegen();
        // For the dangling link this is an empty optional, so a target created through the link
        // would show up as a difference too.
        const auto zielVorher = test::dateiLesen(ziel);
        EXPECT_EQ(log("neu"), fall.geschrieben);
        EXPECT_EQ(test::dateiLesen(ziel), zielVorher) << "the link's target was touched";
        if (fall.geschrieben) {
            EXPECT_TRUE(inhalt().ends_with("  neu\n")) << inhalt();
        } else {
            // symlink_status does not follow links. With status, a link to a regular file would
            // count as a regular file and fail here.
            EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Pfade::starterLog())));
        }
    }
}

}  // namespace
}  // namespace wh
