// What the build makes for the package besides the program: the manual pages and the AppStream data carry the
// program's own version, and the manual pages name the files where this build installs them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "installation.h"
#include "storage/pfade.h"
#include "version.h"

namespace wh::test {
namespace {

// The English page for man1, the German one for de/man1: each carries the version, the release's date as man and
// lintian read it, and the program's files where this build installs them.
TEST(Paketdaten, HandbuchUndAppStreamTragenDieVersionUndDieOrteDesProgramms) {
    const std::string appstream =
        dateiLesen(std::string(WH_TEST_DOKU) + "/de.wettkampfhaus.WettkampfHaus.metainfo.xml").value_or("");
    std::smatch neueste;
    ASSERT_TRUE(std::regex_search(appstream, neueste, std::regex(R"re(<release version="([^"]*)" date="([^"]*)")re")));
    EXPECT_EQ(neueste[1], appVersion) << "the first release is the newest";
    EXPECT_TRUE(std::regex_match(neueste[2].str(), std::regex(R"(\d{4}-\d{2}-\d{2})"))) << neueste[2];

    struct Seite {
        const char* datei;
        const char* abschnitt;  // the first section's heading, in the page's language
    };
    for (const Seite& seite : {Seite{"wettkampfhaus.1", "NAME"}, Seite{"de/wettkampfhaus.1", "BEZEICHNUNG"}}) {
        SCOPED_TRACE(seite.datei);
        const std::string handbuch = dateiLesen(std::string(WH_TEST_DOKU) + "/quelle/" + seite.datei).value_or("");
        std::smatch kopf;
        ASSERT_TRUE(std::regex_search(
            handbuch, kopf, std::regex(R"re(\n\.TH WETTKAMPFHAUS 1 "([^"]*)" "([^"]*)" "[^"]+"\n\.SH (\S+)\n)re")))
            << handbuch.substr(0, 300);
        EXPECT_EQ(kopf[1], neueste[2]) << "the release's date";
        EXPECT_EQ(kopf[2], std::string("wettkampfhaus ") + appVersion);
        EXPECT_EQ(kopf[3], seite.abschnitt);

        std::smatch programm;
        ASSERT_TRUE(std::regex_search(handbuch, programm, std::regex(R"(\n\.I (/\S*/wettkampfhaus)\n)")));
        const std::string waechter = Pfade::nebenDemProgramm(programm[1], Installation::waechter);
        EXPECT_NE(handbuch.find("\n.I " + waechter + "\n"), std::string::npos) << waechter;
    }
}

// The texts for the user that come with the package name the Linux desktop's things, as the program's own do: no
// other desktop's computer, file manager, dock or keys. (The windows' menu bar is a menu bar here too.)
TEST(Paketdaten, HandbuchAppStreamUndReadmeNennenDenLinuxDesktop) {
    const std::vector<std::string> dateien = {
        std::string(WH_TEST_DOKU) + "/quelle/wettkampfhaus.1",
        std::string(WH_TEST_DOKU) + "/de.wettkampfhaus.WettkampfHaus.metainfo.xml",
        std::string(WH_TEST_QUELLE) + "/README.md"};
    const std::regex fremd(R"((^|[^A-Za-z])(Mac|macOS|Finder|Dock)([^A-Za-z]|$)|⌘|⌃)");
    for (const std::string& datei : dateien) {
        const std::optional<std::string> text = dateiLesen(datei);
        ASSERT_TRUE(text) << datei;
        std::smatch treffer;
        EXPECT_FALSE(std::regex_search(*text, treffer, fremd)) << datei << ": " << treffer.str();
    }
}

}  // namespace
}  // namespace wh::test
