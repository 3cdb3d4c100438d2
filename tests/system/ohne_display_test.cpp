// The window tests on a machine without a display: they end at once with the cause, not inside the toolkit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "helfer/programm.h"
#include "helfer/sitzung.h"

namespace wh::test {

namespace {

#ifdef WH_GUI_TESTS
TEST(OhneDisplay, DieFenstertestsScheiternMitIhremGrund) {
    // One test of each kind: on a window of the test process, and one that starts a platform of its own.
    for (const char* test : {"Dialogtest.EinBlattSperrtNurSeinFenster",
                             "Anwendung.BeendenAusDemStartEndetDieSchleifeMitEinemWirdBeendet"}) {
        const auto lauf = befehl(
            {"sh", "-c", std::string("unset DISPLAY WAYLAND_DISPLAY; exec \"$0\" --gtest_filter=") + test + " 2>&1",
             WH_GUI_TESTS});
        ASSERT_TRUE(lauf) << test;
        EXPECT_TRUE(WIFEXITED(lauf->status) && WEXITSTATUS(lauf->status) == 1) << test << "\n" << lauf->ausgabe;
        EXPECT_NE(lauf->ausgabe.find("Kein Display"), std::string::npos) << lauf->ausgabe;
        EXPECT_EQ(fehlerAusgaben(lauf->ausgabe), "") << lauf->ausgabe;
    }
}
#endif

}  // namespace

}  // namespace wh::test
