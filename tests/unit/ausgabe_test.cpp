// The release check of the build: debian/changelog's first entry must be this version's, and only the upstream part
// of its version counts, so that the distribution's own releases of it (rebuilds, updates, backports) configure.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "version.h"

namespace wh::test {
namespace {

// The version one step after this one: a changelog that announces it belongs to another release.
std::string naechsteVersion() {
    const std::string v = appVersion;
    const auto punkt = v.rfind('.');
    return v.substr(0, punkt + 1) + std::to_string(std::stoi(v.substr(punkt + 1)) + 1);
}

TEST(Ausgabe, NurDieVersionDerQuelleZaehlt) {
    const std::string v = appVersion;
    struct Fall {
        std::string version;
        bool nimmt;
    };
    const std::vector<Fall> faelle = {
        {v, true},
        {v + "+b1", true},              // a binNMU
        {v + "+nmu1", true},            // a non-maintainer upload
        {v + "+deb12u1", true},         // a stable or security update
        {"1:" + v + "~bpo12+1", true},  // a backport, with an epoch
        {naechsteVersion(), false},
        {naechsteVersion() + "+b1", false},
        {"1:" + v + "1", false},  // a longer number, not this version
    };
    TempOrdner ordner("wh-ausgabe");
    for (const Fall& f : faelle) {
        const std::string changelog = ordner / "changelog";
        dateiSchreiben(changelog, "wettkampfhaus (" + f.version +
                                      ") unstable; urgency=medium\n\n  * Eintrag.\n\n"
                                      " -- WettkampfHaus developers <desktop@wettkampfhaus.invalid>  Wed, 3 Dec 2026 "
                                      "12:00:00 +0000\n");
        const auto lauf = befehl({WH_TEST_CMAKE, "-DWH_CHANGELOG=" + changelog, "-DWH_VERSION=" + v, "-P",
                                  std::string(WH_TEST_QUELLE) + "/cmake/Ausgabe.cmake"});
        ASSERT_TRUE(lauf) << f.version;
        EXPECT_EQ(WIFEXITED(lauf->status) && WEXITSTATUS(lauf->status) == 0, f.nimmt) << f.version;
    }
}

}  // namespace
}  // namespace wh::test
