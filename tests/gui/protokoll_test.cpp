// What the backend tells GLib's log carries the program's own domain, so that a user, a journal or
// G_MESSAGES_DEBUG can tell it from the messages of the libraries.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helfer/gtk_helfer.h"
#include "plattform/gtk/anwendung.h"

namespace wh::test {
namespace {

void aufzeichnen(const gchar*, GLogLevelFlags, const gchar* nachricht, gpointer liste) {
    static_cast<std::vector<std::string>*>(liste)->emplace_back(nachricht);
}

TEST(Protokoll, MeldungenDesBackendsTragenDenBereichDesProgramms) {
    std::vector<std::string> meldungen;
    const guint handler = g_log_set_handler("WettkampfHaus", G_LOG_LEVEL_MESSAGE, aufzeichnen, &meldungen);
    // An address of a scheme no application handles cannot be opened; the backend says so in its log.
    EXPECT_FALSE(guiPlattform().gtk().arbeitsplatz().urlOeffnen("wh-unbekannt:probe"));
    g_log_remove_handler("WettkampfHaus", handler);
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0].rfind("Nicht geöffnet: wh-unbekannt:probe (", 0), 0u) << meldungen[0];
}

}  // namespace
}  // namespace wh::test
