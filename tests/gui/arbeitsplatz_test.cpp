// A file shown in the file manager: where no file manager offers to select it (the session bus names none), its
// folder opens in the application the desktop has for folders.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helfer/gtk_helfer.h"
#include "helfer/helfer.h"
#include "plattform/gtk/anwendung.h"

namespace wh::test {
namespace {

TEST(Arbeitsplatz, OhneDateimanagerOeffnetSichDerOrdner) {
    const std::string& home = testHome();
    // The application for folders is a script that writes down the address it is given.
    const std::string protokoll = home + "/geoeffnet";
    const std::string skript = home + "/ordnerprobe";
    dateiSchreiben(skript, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + protokoll + "'\n", 0755);
    std::filesystem::create_directories(home + "/.local/share/applications");
    dateiSchreiben(home + "/.local/share/applications/wh-ordnerprobe.desktop",
                   "[Desktop Entry]\nType=Application\nName=Ordnerprobe\nNoDisplay=true\nExec=" + skript +
                       " %u\nMimeType=inode/directory;\n");
    dateiSchreiben(home + "/.config/mimeapps.list", "[Default Applications]\ninode/directory=wh-ordnerprobe.desktop\n");
    ASSERT_TRUE(pumpenBis([] {
        GAppInfo* info = g_app_info_get_default_for_type("inode/directory", FALSE);
        const bool unsere = info != nullptr && g_strcmp0(g_app_info_get_id(info), "wh-ordnerprobe.desktop") == 0;
        if (info != nullptr) {
            g_object_unref(info);
        }
        return unsere;
    }));

    // The running application has its connection to the session bus; setting a main menu registers it.
    guiPlattform().hauptmenueSetzen({});
    const std::string ordner = home + "/Downloads";
    dateiSchreiben(ordner + "/Ergebnisse.pdf", "%PDF");
    guiPlattform().gtk().arbeitsplatz().dateiZeigen(ordner + "/Ergebnisse.pdf");
    ASSERT_TRUE(pumpenBis([&] { return dateiLesen(protokoll).has_value(); }));
    // A local folder goes to the application as its path.
    EXPECT_EQ(*dateiLesen(protokoll), ordner + "\n");
}

}  // namespace
}  // namespace wh::test
