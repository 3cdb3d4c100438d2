// The program on a desktop where no panel shows its status item, after its last window closed while it runs on:
// nothing of it is on the screen, so it says in a desktop notification that it runs on, and the notification's
// button brings the main window back. The last window to close is the main window, or the projector's window after
// it. The desktop's notification service is a stand-in on the session's bus.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "helfer/sitzungsdienst.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

// The handler below reads Notify's arguments by their position in this signature, counted from 0:
// title at 3, text at 4, actions at 5. A change to the order here has to be made there too.
constexpr const char* mitteilungenXml =
    "<node><interface name='org.freedesktop.Notifications'>"
    " <method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "  <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "  <arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "  <arg type='u' direction='out'/></method>"
    " <method name='CloseNotification'><arg type='u' direction='in'/></method>"
    " <method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    " <method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "  <arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    " <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
    " <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
    "</interface></node>";

// What the last Notify carried.
struct Gezeigt {
    // The bus handler writes the three fields and the test body reads them, both under this lock,
    // so a reader gets the title, text and actions of one and the same call.
    std::mutex sperre;
    std::string titel;
    std::string text;
    std::vector<std::string> aktionen;  // key, label, key, label, …
};

// Which window closes last.
struct Zuletzt {
    const char* name;
    // When true, a second window is opened and closed after the main window; when false, the main
    // window is the only one and so the last.
    bool zweitesFenster;
};

class Mitteilung : public ::testing::TestWithParam<Zuletzt> {};

// The handler records what Notify carried, the test looks up the button's key in that record, and
// an ActionInvoked signal with this key must open the main window again.
TEST_P(Mitteilung, OhneSichtbaresSymbolMeldetDasWeiterlaufenUndHoltDasFensterZurueck) {
    // No watcher: no panel shows status items.
    Sitzung sitzung(false);
    ASSERT_EQ(sitzung.fehler(), "");
    Gezeigt gezeigt;
    // Notify answers with this id and ActionInvoked carries it later. The two must agree, as a
    // client tells by the id which of its notifications a signal belongs to.
    constexpr guint32 nummer = 7;
    Busdienst dienst(sitzung.busAdresse(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                     mitteilungenXml, [&](const std::string& methode, GVariant* parameter) -> GVariant* {
                         if (methode == "GetCapabilities") {
                             // "^as" reads the array up to its null entry, so the terminator has
                             // to stay. "actions" tells a client that this service offers buttons.
                             const char* faehig[] = {"actions", "body", nullptr};
                             return g_variant_new("(^as)", faehig);
                         }
                         if (methode == "GetServerInformation") {
                             return g_variant_new("(ssss)", "Stellvertreter", "WettkampfHaus", "1", "1.2");
                         }
                         if (methode != "Notify") {
                             return nullptr;
                         }
                         const char* titel = nullptr;
                         const char* text = nullptr;
                         GVariant* aktionen = nullptr;
                         // "&s" lends a pointer into the message instead of a copy, so the strings
                         // are copied into `gezeigt` before the handler returns.
                         g_variant_get_child(parameter, 3, "&s", &titel);
                         g_variant_get_child(parameter, 4, "&s", &text);
                         // This call hands over a reference of its own, released once the loop has
                         // copied every entry out of the array.
                         aktionen = g_variant_get_child_value(parameter, 5);
                         std::lock_guard<std::mutex> halten(gezeigt.sperre);
                         gezeigt.titel = titel;
                         gezeigt.text = text;
                         // Without this a further Notify would append to the entries of the one
                         // before.
                         gezeigt.aktionen.clear();
                         for (gsize i = 0; i < g_variant_n_children(aktionen); ++i) {
                             const char* teil = nullptr;
                             g_variant_get_child(aktionen, i, "&s", &teil);
                             gezeigt.aktionen.emplace_back(teil);
                         }
                         g_variant_unref(aktionen);
                         return g_variant_new("(u)", nummer);
                     });
    ASSERT_TRUE(dienst.bereit());

    TempOrdner home{"wh-mitteilung"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    std::filesystem::create_directories(daten);
    // With this setting the test expects Ctrl+W to close the window without a question to answer,
    // while the program keeps running.
    dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\nschliessen=leiste\n");
    Programm programm(home.pfad());
    const auto fenster = fensterAbwarten(programm.pid(), verwaltung, wartegrenze);
    ASSERT_TRUE(fenster) << programm.ausgabe();

    std::optional<std::string> zweites;
    if (GetParam().zweitesFenster) {
        // The second window, from the menu bar; its notice comes as a sheet.
        ASSERT_TRUE(sitzung.menueleisteKlicken(anwendung, "Fenster", zweitesFenster));
        zweites = fensterAbwarten(programm.pid(), beamer, wartegrenze);
        ASSERT_TRUE(zweites) << programm.ausgabe();
        // The notice has to be answered and gone before the Ctrl+W keys below, so that these meet
        // windows without a sheet.
        const auto notiz = fensterAbwarten(programm.pid(), alarmtitel, wartegrenze);
        ASSERT_TRUE(notiz) << programm.ausgabe();
        ASSERT_TRUE(tastenDruecken(*notiz, "Return"));
        ASSERT_TRUE(fensterZuAbwarten(programm.pid(), alarmtitel));
    }
    ASSERT_TRUE(tastenDruecken(*fenster, "ctrl+w"));
    // The main window must be gone here, or the wait for it after the button press would find the
    // old one and prove nothing.
    ASSERT_TRUE(fensterZuAbwarten(programm.pid(), verwaltung));
    if (zweites) {
        ASSERT_TRUE(tastenDruecken(*zweites, "ctrl+w"));
        ASSERT_TRUE(fensterZuAbwarten(programm.pid(), beamer));
    }
    ASSERT_TRUE(dienst.aufrufAbwarten("Notify", 0, wartegrenze)) << programm.ausgabe();
    std::string schluessel;
    {
        std::lock_guard<std::mutex> halten(gezeigt.sperre);
        EXPECT_EQ(gezeigt.titel, "WettkampfHaus läuft weiter");
        EXPECT_EQ(gezeigt.text,
                  "WettkampfHaus läuft im Hintergrund weiter; Tablets und Handys bleiben verbunden. "
                  "„WettkampfHaus öffnen“ holt das Fenster zurück.");
        // Steps over key and label pairs: with {"a", "Zeigen", "b", "WettkampfHaus öffnen"}, i = 2
        // matches the label at 3 and takes "b" from 2. A trailing key without a label is skipped,
        // and an empty list leaves `schluessel` empty, which the assertion below reports.
        for (std::size_t i = 0; i + 1 < gezeigt.aktionen.size(); i += 2) {
            if (gezeigt.aktionen[i + 1] == "WettkampfHaus öffnen") {
                schluessel = gezeigt.aktionen[i];
            }
        }
    }
    ASSERT_NE(schluessel, "") << "kein Knopf „WettkampfHaus öffnen“";

    // The user presses the button.
    dienst.signal("org.freedesktop.Notifications", "ActionInvoked", g_variant_new("(us)", nummer, schluessel.c_str()));
    EXPECT_TRUE(fensterAbwarten(programm.pid(), verwaltung, wartegrenze)) << programm.ausgabe();
    EXPECT_TRUE(programm.laeuft());

    // The one notification, when the last window went, and none before.
    std::size_t gemeldet = 0;
    // The wait above would also accept a notification sent too early, when the main window closed
    // and the second was still open. Counting over the whole run catches that, as the early one
    // and the due one make 2.
    for (const auto& aufruf : dienst.aufrufe()) {
        gemeldet += aufruf.methode == "Notify" ? 1 : 0;
    }
    EXPECT_EQ(gemeldet, 1u);

    programm.signal(SIGTERM);
    EXPECT_TRUE(programm.endeAbwarten(30s));
    // Read after the program has ended, so that errors printed while it shuts down count too.
    EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "") << programm.ausgabe();
}

// GoogleTest builds each case's name from this string, so it may hold only letters and digits and
// must differ between the cases.
INSTANTIATE_TEST_SUITE_P(Zuletzt, Mitteilung,
                         ::testing::Values(Zuletzt{"Hauptfenster", false}, Zuletzt{"ZweitesFenster", true}),
                         [](const auto& fall) { return std::string(fall.param.name); });

}  // namespace

}  // namespace wh::test
