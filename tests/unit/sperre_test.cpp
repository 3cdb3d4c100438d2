#include "storage/sperre.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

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

TEST(Sperre, OhneOrdnerKeineSperreAberKeinHindernis) {
    test::TempOrdner ordner;
    Sperre sperre;
    EXPECT_TRUE(sperre.nehmen(ordner / "fehlt/instanz.lock"));
    EXPECT_FALSE(sperre.gehalten());
}

}  // namespace
}  // namespace wh
