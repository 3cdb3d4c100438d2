// The password reset in a real window: nothing of its one-time token may stay on disk in WebKit's folders.
#include <ctime>
#include <filesystem>

#include "gui/gui_umgebung.h"
#include "storage/pfade.h"

namespace wh::test {

namespace {

namespace fs = std::filesystem;

using Zwischenspeicher = GuiTest;

// The files below `ordner` (only those in a folder named `in`, when given) whose bytes contain `text`.
std::vector<std::string> dateienMit(const std::string& ordner, const std::string& text, const std::string& in = "") {
    std::vector<std::string> treffer;
    std::error_code fehler;
    for (auto it = fs::recursive_directory_iterator(ordner, fehler);
         !fehler && it != fs::recursive_directory_iterator(); it.increment(fehler)) {
        if (it->is_regular_file() && (in.empty() || it->path().parent_path().filename() == in) &&
            dateiLesen(it->path().string()).value_or("").find(text) != std::string::npos) {
            treffer.push_back(it->path().string());
        }
    }
    return treffer;
}

TEST_F(Zwischenspeicher, NachDemZuruecksetzenBleibtDasTokenInKeinerDateiVonWebkit) {
    const std::string token(64, 'c');
    dateiSchreiben(Pfade::datenOrdner() + "/passwort-token.json",
                   "{\"token\":\"" + token + "\",\"zeit\":" + std::to_string(std::time(nullptr)) + "}", 0600);
    Browserfenster& f = oeffnen("/_wh/?passwort=" + token);
    skript(f.fenster(),
           "document.getElementById('neu').value = 'geheim123';"
           "document.getElementById('wiederholung').value = 'geheim123';"
           "document.getElementById('neues-passwort').submit()");
    ASSERT_TRUE(meldungAbwarten("load"));
    ASSERT_EQ(skriptErgebnis(f.fenster(), "!!document.getElementById('erfolg')"), "true");

    // WebKit writes the list of a page's resources (kept in its cache folder as "SubResources", to load them ahead
    // the next time) a few seconds after the page's load. A page loaded after the reset page shows when that has
    // happened: its list is then on disk.
    oeffnen("/admin/");
    const std::string cache = testHome() + "/.cache";
    ASSERT_TRUE(
        pumpenBis([&] { return !dateienMit(cache, "/admin/", "SubResources").empty(); }, std::chrono::seconds(90)))
        << "WebKit wrote no list of the resources of /admin/";
    EXPECT_EQ(dateienMit(cache, token), std::vector<std::string>{});
    EXPECT_EQ(dateienMit(testHome() + "/.local/share", token), std::vector<std::string>{});
}

}  // namespace

}  // namespace wh::test
