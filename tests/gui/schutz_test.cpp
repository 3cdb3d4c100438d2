// The backend's guard around the toolkit's callbacks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "plattform/gtk/gobjekt.h"

namespace wh {
namespace {

struct Meldung {
    GLogLevelFlags stufe{};
    std::string text;
};

void merken(const gchar*, GLogLevelFlags stufe, const gchar* text, gpointer daten) {
    auto* meldung = static_cast<Meldung*>(daten);
    meldung->stufe = stufe;
    meldung->text = text;
}

// An exception that a callback swallows is a fault of the program: a run with fatal criticals must stop at it.
TEST(Schutz, EineVerschluckteAusnahmeIstEinCritical) {
    Meldung meldung;
    const GLogLevelFlags vorher = g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK));
    const guint handler =
        g_log_set_handler("WettkampfHaus", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), merken, &meldung);
    const int antwort = plattform::gtk::geschuetzt("Probe", 7, []() -> int { throw std::runtime_error("kaputt"); });
    g_log_remove_handler("WettkampfHaus", handler);
    g_log_set_always_fatal(vorher);
    EXPECT_EQ(antwort, 7);
    EXPECT_NE(meldung.stufe & G_LOG_LEVEL_CRITICAL, 0);
    EXPECT_EQ(meldung.text, "Probe: kaputt");
}

}  // namespace
}  // namespace wh
