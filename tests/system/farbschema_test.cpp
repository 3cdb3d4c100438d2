// The desktop's choice of a dark or a light look reaches the program's windows and pages, at the start and when
// it changes while the program runs: from the Settings portal, which the test stands in for on the session's bus,
// and, on a desktop without the portal, from GNOME's own setting. A page sees it as prefers-color-scheme, and the
// menu bar above it turns dark or light with it.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "helfer/sitzungsdienst.h"
#include "helfer/sitzungstest.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

// The page reports what prefers-color-scheme says, at its load and at each change.
const char* const startseite =
    "<!doctype html><meta charset=utf-8><title>Verwaltung – WettkampfHaus</title>"
    "<script>const m = matchMedia('(prefers-color-scheme: dark)');"
    "const melden = () => fetch('/melden.php?was=schema&wert=' + (m.matches ? 'dunkel' : 'hell'));"
    "m.addEventListener('change', melden); melden();</script><p>Farben";

constexpr const char* portalXml =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    " <method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "  <arg type='v' direction='out'/></method>"
    " <method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "  <arg type='v' direction='out'/></method>"
    " <signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

class Farbschema : public Sitzungstest {
protected:
    Farbschema() : Sitzungstest("wh-farben") {}

    void SetUp() override {
        Sitzungstest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        seitenAnlegen(startseite, "melden.php");
        einstellungen(freierPort());
    }

    // The program ends first, so that all it writes on its way out is checked.
    void TearDown() override {
        if (programm) {
            programm->signal(SIGTERM);
            programm->endeAbwarten(30s);
        }
        Sitzungstest::TearDown();
    }

    void starten(const std::vector<std::pair<std::string, std::string>>& umgebung = {}) {
        programm = std::make_unique<Programm>(home.pfad(), umgebung);
        fenster = fensterAbwarten(programm->pid(), verwaltung, wartegrenze);
        ASSERT_TRUE(fenster) << programm->ausgabe();
    }

    // What the page has reported so far, in order.
    std::vector<std::string> berichte() const {
        std::vector<std::string> werte;
        std::istringstream text(dateiLesen(daten + "/daten/melden.log").value_or(""));
        for (std::string zeile; std::getline(text, zeile);) {
            if (zeile.rfind("schema\t", 0) == 0) {
                werte.push_back(zeile.substr(zeile.rfind('\t') + 1));
            }
        }
        return werte;
    }

    // The page's last report is `wert`, and the menu bar at the window's top is dark or light with it.
    void zeigt(const std::string& wert) {
        EXPECT_TRUE(warten([&] { return !berichte().empty() && berichte().back() == wert; }, wartegrenze, 50ms))
            << ::testing::PrintToString(berichte()) << programm->ausgabe();
        EXPECT_TRUE(warten([&] { return menueleisteDunkel() == (wert == "dunkel"); }, wartegrenze, 100ms));
    }

    // The brightness of a pixel of the menu bar, beside its last title.
    bool menueleisteDunkel() const {
        const auto e = befehl({"import", "-window", *fenster, "-crop", "1x1+600+4", "-colorspace", "Gray", "-format",
                               "%[fx:mean]", "info:-"});
        return gelungen(e) && !e->ausgabe.empty() && std::stod(e->ausgabe) < 0.5;
    }

    std::optional<std::string> fenster;
};

TEST_F(Farbschema, FolgtDemPortalUndSeinenAenderungen) {
    std::atomic<unsigned> schema{1};  // prefers dark
    Busdienst portal(sitzung.busAdresse(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                     portalXml, [&](const std::string& methode, GVariant* parameter) -> GVariant* {
                         const char* bereich = nullptr;
                         const char* schluessel = nullptr;
                         g_variant_get(parameter, "(&s&s)", &bereich, &schluessel);
                         GVariant* wert = g_variant_new_uint32(schema);
                         // Read wraps the value in a further variant.
                         if (methode == "Read") {
                             wert = g_variant_new_variant(wert);
                         }
                         return g_variant_new("(v)", wert);
                     });
    ASSERT_TRUE(portal.bereit());
    ASSERT_NO_FATAL_FAILURE(starten());
    zeigt("dunkel");

    schema = 2;  // prefers light
    portal.signal("org.freedesktop.portal.Settings", "SettingChanged",
                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(2)));
    zeigt("hell");
    // Another setting of the portal changes nothing.
    portal.signal("org.freedesktop.portal.Settings", "SettingChanged",
                  g_variant_new("(ssv)", "org.freedesktop.appearance", "accent-color", g_variant_new_uint32(1)));
    portal.signal("org.freedesktop.portal.Settings", "SettingChanged",
                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(1)));
    zeigt("dunkel");
}

TEST_F(Farbschema, FolgtOhnePortalDerEinstellungVonGnome) {
    // GLib's key-file backend keeps GNOME's settings in a file of the home folder, which the test writes.
    const std::string ordner = home.pfad() + "/.config/glib-2.0/settings";
    std::filesystem::create_directories(ordner);
    dateiSchreiben(ordner + "/keyfile", "[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n");
    ASSERT_NO_FATAL_FAILURE(starten({{"GSETTINGS_BACKEND", "keyfile"}}));
    zeigt("dunkel");
    dateiSchreiben(ordner + "/keyfile", "[org/gnome/desktop/interface]\ncolor-scheme='default'\n");
    zeigt("hell");
}

}  // namespace

}  // namespace wh::test
