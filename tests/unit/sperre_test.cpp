#include "storage/sperre.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "helfer/helfer.h"

extern char** environ;

namespace wh {
namespace {

TEST(Sperre, EinHalterZurZeitUndFreiMitDemObjekt) {
    test::TempOrdner ordner;
    const std::string datei = ordner / "instanz.lock";
    {
        Sperre erste;
        ASSERT_TRUE(erste.nehmen(datei));
        EXPECT_TRUE(erste.gehalten());
        EXPECT_TRUE(erste.nehmen(datei)) << "the holder asking again keeps it";

        // Another open file of the same process counts as another holder, as another process does.
        Sperre zweite;
        EXPECT_FALSE(zweite.nehmen(datei));
        EXPECT_FALSE(zweite.gehalten());
    }
    Sperre spaeter;
    EXPECT_TRUE(spaeter.nehmen(datei)) << "the lock went with its object";
    EXPECT_TRUE(test::existiert(datei)) << "the file stays";
}

TEST(Sperre, EinKindProzessBehaeltSieNicht) {
    test::TempOrdner ordner;
    const std::string datei = ordner / "instanz.lock";
    pid_t kind = -1;
    {
        Sperre sperre;
        ASSERT_TRUE(sperre.nehmen(datei));
        // A child that inherits every descriptor its parent did not mark, as the interpreter or a helper would.
        const char* argumente[] = {"/bin/sleep", "600", nullptr};
        ASSERT_EQ(::posix_spawn(&kind, argumente[0], nullptr, nullptr, const_cast<char* const*>(argumente), environ),
                  0);
    }
    Sperre danach;
    EXPECT_TRUE(danach.nehmen(datei)) << "the child still holds the lock of its parent";
    ::kill(kind, SIGKILL);
    ::waitpid(kind, nullptr, 0);
}

// Whatever keeps the file from being locked keeps the caller from going on: a guard that fails open would let
// every instance through.
TEST(Sperre, WasSichNichtSperrenLaesstHaeltAuf) {
    test::TempOrdner ordner;
    const std::string datei = ordner / "instanz.lock";
    const std::string ziel = ordner / "ziel";
    const std::string keineDatei = "Die Sperrdatei " + datei +
                                   " ist keine gewöhnliche Datei. Bitte die Sperrdatei entfernen und WettkampfHaus "
                                   "neu starten.";
    struct Fall {
        const char* name;
        std::function<void()> anlegen;
        std::string pfad;
        std::string fehler;
    };
    const std::vector<Fall> faelle = {
        {"verweis ins Leere", [&] { std::filesystem::create_symlink(ziel, datei); }, datei, keineDatei},
        {"verweis auf eine Datei",
         [&] {
             test::dateiSchreiben(ziel, "");
             std::filesystem::create_symlink(ziel, datei);
         },
         datei, keineDatei},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(datei.c_str(), 0644), 0); }, datei, keineDatei},
        {"ordner", [&] { std::filesystem::create_directory(datei); }, datei, keineDatei},
        {"kein ordner", [] {}, ordner / "fehlt/instanz.lock",
         "Die Sperrdatei " + (ordner / "fehlt/instanz.lock") + " kann nicht geöffnet werden."},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        std::filesystem::remove_all(datei);
        std::filesystem::remove_all(ziel);
        fall.anlegen();
        Sperre sperre;
        EXPECT_FALSE(sperre.nehmen(fall.pfad));
        EXPECT_FALSE(sperre.gehalten());
        EXPECT_EQ(sperre.fehler(), fall.fehler);
        EXPECT_FALSE(test::existiert(ziel) && std::filesystem::file_size(ziel) != 0) << "the link was followed";
        // A second taker is stopped just the same: the guard fails closed for everyone.
        Sperre zweite;
        EXPECT_FALSE(zweite.nehmen(fall.pfad));
    }

    // Another holder is no fault of the file.
    std::filesystem::remove_all(datei);
    Sperre erste;
    ASSERT_TRUE(erste.nehmen(datei));
    Sperre zweite;
    EXPECT_FALSE(zweite.nehmen(datei));
    EXPECT_EQ(zweite.fehler(), std::nullopt);
}

}  // namespace
}  // namespace wh
