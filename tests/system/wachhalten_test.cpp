// A projector view stands for hours with nobody at the laptop: while a window of the program is in full screen the
// desktop must neither blank nor lock the screen. The desktop's services are stand-ins on the session's bus: GNOME's
// session manager, which GTK's idle inhibition asks, and the screen saver service (org.freedesktop.ScreenSaver) of
// KDE, Xfce and the others, which the program asks where GTK found nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "helfer/sitzungsdienst.h"
#include "helfer/sitzungstest.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* sitzungXml =
    "<node><interface name='org.gnome.SessionManager'>"
    " <method name='RegisterClient'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "  <arg type='o' direction='out'/></method>"
    " <method name='UnregisterClient'><arg type='o' direction='in'/></method>"
    " <method name='Inhibit'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "  <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='u' direction='out'/></method>"
    " <method name='Uninhibit'><arg type='u' direction='in'/></method>"
    " <method name='IsInhibited'><arg type='u' direction='in'/><arg type='b' direction='out'/></method>"
    "</interface></node>";

constexpr const char* schonerXml =
    "<node><interface name='org.freedesktop.ScreenSaver'>"
    " <method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "  <arg type='u' direction='out'/></method>"
    " <method name='UnInhibit'><arg type='u' direction='in'/></method>"
    "</interface></node>";

// The desktop the program runs on, and what it asks there to keep the screen on and to let go again. GNOME's hold
// names the window and asks for the idle flag (8), so that the session neither blanks nor locks the screen.
struct Desktop {
    const char* name;
    bool gnomeSitzung;  // GNOME's session manager is on the bus
    const char* halten;
    const char* loslassen;
    // The parameters of the hold as the stand-in prints them (a pattern: GNOME's names the window), and of its
    // release.
    const char* gehalten;
    const char* losgelassen;
};

class Wachhalten : public Sitzungstest, public ::testing::WithParamInterface<Desktop> {
protected:
    Wachhalten() : Sitzungstest("wh-wachhalten") {}
};

// How often `methode` was called on `dienst`, and the parameters of the last call.
std::size_t aufrufe(const Busdienst& dienst, const std::string& methode, std::string* letzte = nullptr) {
    std::size_t anzahl = 0;
    for (const auto& aufruf : dienst.aufrufe()) {
        if (aufruf.methode == methode) {
            ++anzahl;
            if (letzte != nullptr) {
                *letzte = aufruf.parameter;
            }
        }
    }
    return anzahl;
}

TEST_P(Wachhalten, DerBildschirmBleibtAnSolangeEinFensterImVollbildSteht) {
    const Desktop& desktop = GetParam();
    // The screen saver service answers on every desktop here; on GNOME's it must not be needed.
    Busdienst schoner(sitzung.busAdresse(), "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", schonerXml,
                      [](const std::string& methode, GVariant*) -> GVariant* {
                          return methode == "Inhibit" ? g_variant_new("(u)", 7u) : nullptr;
                      });
    ASSERT_TRUE(schoner.bereit());
    std::unique_ptr<Busdienst> gnome;
    if (desktop.gnomeSitzung) {
        gnome =
            std::make_unique<Busdienst>(sitzung.busAdresse(), "org.gnome.SessionManager", "/org/gnome/SessionManager",
                                        sitzungXml, [](const std::string& methode, GVariant*) -> GVariant* {
                                            if (methode == "RegisterClient") {
                                                return g_variant_new("(o)", "/org/gnome/SessionManager/Client1");
                                            }
                                            if (methode == "Inhibit") {
                                                return g_variant_new("(u)", 42u);
                                            }
                                            return methode == "IsInhibited" ? g_variant_new("(b)", FALSE) : nullptr;
                                        });
        ASSERT_TRUE(gnome->bereit());
    }
    const Busdienst& gefragt = desktop.gnomeSitzung ? *gnome : schoner;

    einstellungen(freierPort());
    programm = std::make_unique<Programm>(home.pfad());
    ASSERT_TRUE(fensterAbwarten(programm->pid(), verwaltung, wartegrenze)) << programm->ausgabe();
    const auto status = sitzung.beobachter().eintragAbwarten(wartegrenze);
    ASSERT_TRUE(status) << programm->ausgabe();
    ASSERT_TRUE(sitzung.statusmenueKlicken(*status, zweitesFenster));
    const auto zweites = fensterAbwarten(programm->pid(), beamer, wartegrenze);
    ASSERT_TRUE(zweites) << programm->ausgabe();
    const auto notiz = neuesFensterAbwarten(*programm, alarmtitel, {}, wartegrenze);
    ASSERT_TRUE(notiz) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*notiz, "Return"));
    ASSERT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
    EXPECT_EQ(aufrufe(gefragt, desktop.halten), 0u) << "gehalten, bevor ein Fenster im Vollbild stand";

    // Into full screen and out again, by its key.
    std::string parameter;
    ASSERT_TRUE(tastenDruecken(*zweites, "F11"));
    ASSERT_TRUE(gefragt.aufrufAbwarten(desktop.halten, 0, wartegrenze)) << programm->ausgabe();
    aufrufe(gefragt, desktop.halten, &parameter);
    EXPECT_TRUE(std::regex_match(parameter, std::regex(desktop.gehalten))) << parameter;
    ASSERT_TRUE(tastenDruecken(*zweites, "F11"));
    ASSERT_TRUE(gefragt.aufrufAbwarten(desktop.loslassen, 0, wartegrenze)) << programm->ausgabe();
    aufrufe(gefragt, desktop.loslassen, &parameter);
    EXPECT_EQ(parameter, desktop.losgelassen);

    // Into full screen again; then the window closes while it is in full screen.
    ASSERT_TRUE(tastenDruecken(*zweites, "F11"));
    ASSERT_TRUE(warten([&] { return aufrufe(gefragt, desktop.halten) == 2; }, wartegrenze, 50ms))
        << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*zweites, "ctrl+w"));
    ASSERT_TRUE(fensterZuAbwarten(programm->pid(), beamer, wartegrenze));
    EXPECT_TRUE(warten([&] { return aufrufe(gefragt, desktop.loslassen) == 2; }, wartegrenze, 50ms))
        << programm->ausgabe();
    EXPECT_EQ(aufrufe(gefragt, desktop.halten), 2u);
    if (desktop.gnomeSitzung) {
        EXPECT_EQ(aufrufe(schoner, "Inhibit"), 0u) << "GTK hielt den Bildschirm schon";
    }

    programm->signal(SIGTERM);
    EXPECT_TRUE(mitCodeNull(programm->endeAbwarten(30s))) << programm->ausgabe();
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, Wachhalten,
    ::testing::Values(
        Desktop{"GnomeSitzung", true, "Inhibit", "Uninhibit",
                R"(\('de\.wettkampfhaus\.WettkampfHaus', [1-9][0-9]*, 'Ein Fenster steht im Vollbild', 8\))", "(42,)"},
        Desktop{"Bildschirmschoner", false, "Inhibit", "UnInhibit",
                R"(\('WettkampfHaus', 'Ein Fenster steht im Vollbild'\))", "(7,)"}),
    [](const auto& fall) { return std::string(fall.param.name); });

}  // namespace

}  // namespace wh::test
