// The real program on a desktop without a status-notifier host, as plain GNOME is: its menu bar, read over the
// session bus as a desktop's global menu reads it (org.gtk.Menus, org.gtk.Actions), carries the status menu as a
// menu of its own until a host shows the item. The desktop is a session of the test's own that starts without a
// watcher; the host is the stand-in StatusNotifierWatcher, the service that panels run and that
// libayatana-appindicator registers its items with.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* anwendungsPfad = "/de/wettkampfhaus/WettkampfHaus";
constexpr const char* leistenPfad = "/de/wettkampfhaus/WettkampfHaus/menus/menubar";

const char* const trenner = "—";
const std::vector<std::string> statuszeilen = {
    "WettkampfHaus öffnen",
    "Öffentliche Seite ansehen",
    "Zweites Fenster (Beamer/Fernseher)",
    trenner,
    "Im Netzwerk freigeben (Tablets & Handys)",
    "Firewall-Freigabe einrichten …",
    "Adressen für andere Geräte",
    "Im Browser öffnen",
    "Datenordner im Dateimanager",
    "Passwort zurücksetzen …",
    "Beim Schließen des Fensters fragen",
    trenner,
    "WettkampfHaus beenden",
};

// The test process's own connection to the session's bus, for the life of a test.
GDBusConnection* verbindung = nullptr;

GDBusConnection* sitzungsbus() {
    return verbindung;
}

// A call to the program; the answer (to be released), or nullptr.
GVariant* rufen(const char* name, const char* pfad, const char* schnittstelle, const char* methode, GVariant* argumente,
                const char* antworttyp) {
    return g_dbus_connection_call_sync(sitzungsbus(), name, pfad, schnittstelle, methode, argumente,
                                       G_VARIANT_TYPE(antworttyp), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
}

// The menu bar as org.gtk.Menus exports it: the menus' titles, and the rows of the menu "WH" with the action of
// each, a separator between two sections.
struct Leiste {
    std::vector<std::string> menues;
    // Every menu of the bar as exported, with its mnemonics: its title, and its rows but the window list's.
    std::vector<std::pair<std::string, std::vector<std::string>>> beschriftungen;
    std::vector<std::string> statusZeilen;
    std::map<std::string, std::string> aktionen;  // row → action without "app."
};

struct Eintrag {
    std::string titel;
    std::string beschriftung;  // the label with its mnemonic
    std::string aktion;
    std::optional<std::pair<guint32, guint32>> abschnitt;
    std::optional<std::pair<guint32, guint32>> untermenue;
};
using Menues = std::map<std::pair<guint32, guint32>, std::vector<Eintrag>>;

std::optional<Leiste> leisteLesen() {
    Menues menues;
    std::set<guint32> gruppen;
    std::vector<guint32> offen = {0};
    while (!offen.empty()) {
        GVariantBuilder liste;
        g_variant_builder_init(&liste, G_VARIANT_TYPE("au"));
        for (guint32 g : offen) {
            g_variant_builder_add(&liste, "u", g);
            gruppen.insert(g);
        }
        offen.clear();
        GVariant* antwort = rufen(anwendung.c_str(), leistenPfad, "org.gtk.Menus", "Start",
                                  g_variant_new("(au)", &liste), "(a(uuaa{sv}))");
        if (antwort == nullptr) {
            return std::nullopt;
        }
        GVariantIter* teile = nullptr;
        g_variant_get(antwort, "(a(uuaa{sv}))", &teile);
        guint32 gruppe = 0;
        guint32 menue = 0;
        GVariantIter* eintraege = nullptr;
        while (g_variant_iter_next(teile, "(uuaa{sv})", &gruppe, &menue, &eintraege)) {
            GVariant* felder = nullptr;
            auto& zeilen = menues[{gruppe, menue}];
            zeilen.clear();
            while ((felder = g_variant_iter_next_value(eintraege)) != nullptr) {
                Eintrag e;
                const gchar* text = nullptr;
                if (g_variant_lookup(felder, "label", "&s", &text)) {
                    e.beschriftung = text;
                    e.titel = ohneZugriffstaste(text);
                }
                if (g_variant_lookup(felder, "action", "&s", &text)) {
                    e.aktion = text;
                }
                guint32 a = 0;
                guint32 b = 0;
                if (g_variant_lookup(felder, ":section", "(uu)", &a, &b)) {
                    e.abschnitt = std::make_pair(a, b);
                }
                if (g_variant_lookup(felder, ":submenu", "(uu)", &a, &b)) {
                    e.untermenue = std::make_pair(a, b);
                }
                for (const auto& verweis : {e.abschnitt, e.untermenue}) {
                    if (verweis && !gruppen.count(verweis->first)) {
                        gruppen.insert(verweis->first);
                        offen.push_back(verweis->first);
                    }
                }
                zeilen.push_back(std::move(e));
                g_variant_unref(felder);
            }
            g_variant_iter_free(eintraege);
        }
        g_variant_iter_free(teile);
        g_variant_unref(antwort);
    }
    GVariantBuilder alle;
    g_variant_builder_init(&alle, G_VARIANT_TYPE("au"));
    for (guint32 g : gruppen) {
        g_variant_builder_add(&alle, "u", g);
    }
    if (GVariant* ende =
            rufen(anwendung.c_str(), leistenPfad, "org.gtk.Menus", "End", g_variant_new("(au)", &alle), "()")) {
        g_variant_unref(ende);
    }

    Leiste leiste;
    for (const Eintrag& oben : menues[{0, 0}]) {
        leiste.menues.push_back(oben.titel);
        auto& menue = leiste.beschriftungen.emplace_back(oben.beschriftung, std::vector<std::string>{});
        if (oben.untermenue) {
            for (const Eintrag& abschnitt : menues[*oben.untermenue]) {
                for (const Eintrag& zeile :
                     abschnitt.abschnitt ? menues[*abschnitt.abschnitt] : std::vector<Eintrag>{}) {
                    if (zeile.aktion != "app.fenster-zeigen") {
                        menue.second.push_back(zeile.beschriftung);
                    }
                }
            }
        }
        if (oben.titel != "WH" || !oben.untermenue) {
            continue;
        }
        for (const Eintrag& abschnitt : menues[*oben.untermenue]) {
            if (!abschnitt.abschnitt) {
                continue;
            }
            if (!leiste.statusZeilen.empty()) {
                leiste.statusZeilen.emplace_back(trenner);
            }
            for (const Eintrag& zeile : menues[*abschnitt.abschnitt]) {
                leiste.statusZeilen.push_back(zeile.titel);
                leiste.aktionen[zeile.titel] = zeile.aktion.substr(zeile.aktion.find('.') + 1);
            }
        }
    }
    return leiste;
}

const std::vector<std::string> hauptmenues = {"WettkampfHaus", "Bearbeiten", "Darstellung", "Fenster"};

std::vector<std::string> mitStatusmenue() {
    std::vector<std::string> alle = hauptmenues;
    alle.emplace_back("WH");
    return alle;
}

std::vector<std::string> menuesDerLeiste() {
    const auto leiste = leisteLesen();
    return leiste ? leiste->menues : std::vector<std::string>{};
}

// The state of an application action (org.gtk.Actions.Describe): nullopt when it has none or is not there.
std::optional<bool> aktionszustand(const std::string& aktion) {
    GVariant* antwort = rufen(anwendung.c_str(), anwendungsPfad, "org.gtk.Actions", "Describe",
                              g_variant_new("(s)", aktion.c_str()), "((bgav))");
    if (antwort == nullptr) {
        return std::nullopt;
    }
    gboolean aktiv = FALSE;
    const gchar* typ = nullptr;
    GVariantIter* zustand = nullptr;
    g_variant_get(antwort, "((b&gav))", &aktiv, &typ, &zustand);
    std::optional<bool> ergebnis;
    if (GVariant* wert = g_variant_iter_next_value(zustand)) {
        GVariant* innen = g_variant_get_variant(wert);
        if (g_variant_is_of_type(innen, G_VARIANT_TYPE_BOOLEAN)) {
            ergebnis = g_variant_get_boolean(innen);
        }
        g_variant_unref(innen);
        g_variant_unref(wert);
    }
    g_variant_iter_free(zustand);
    g_variant_unref(antwort);
    return ergebnis;
}

bool aktivieren(const std::string& aktion) {
    GVariant* antwort =
        rufen(anwendung.c_str(), anwendungsPfad, "org.gtk.Actions", "Activate",
              g_variant_new("(s@av@a{sv})", aktion.c_str(), g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                            g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
              "()");
    if (antwort != nullptr) {
        g_variant_unref(antwort);
    }
    return antwort != nullptr;
}

// One top-level row of the indicator's own menu (com.canonical.dbusmenu) as exported.
struct Indikatorzeile {
    std::string beschriftung;  // with its access key's mark
    std::string typ;           // "separator", or empty for a plain row
    std::optional<int> haken;  // the toggle state of a row that has one
};

std::vector<Indikatorzeile> indikatorZeilen() {
    std::vector<Indikatorzeile> zeilen;
    GVariant* besitzer = rufen("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                               g_variant_new("(s)", anwendung.c_str()), "(s)");
    if (besitzer == nullptr) {
        return zeilen;
    }
    const gchar* eindeutig = nullptr;
    g_variant_get(besitzer, "(&s)", &eindeutig);
    const char* keine[] = {nullptr};
    GVariant* antwort =
        rufen(eindeutig, "/org/ayatana/NotificationItem/de_wettkampfhaus_WettkampfHaus/Menu", "com.canonical.dbusmenu",
              "GetLayout", g_variant_new("(ii^as)", 0, -1, keine), "(u(ia{sv}av))");
    g_variant_unref(besitzer);
    if (antwort == nullptr) {
        return zeilen;
    }
    GVariant* wurzel = g_variant_get_child_value(antwort, 1);
    GVariant* kinder = g_variant_get_child_value(wurzel, 2);
    for (gsize i = 0; i < g_variant_n_children(kinder); ++i) {
        GVariant* huelle = g_variant_get_child_value(kinder, i);
        GVariant* kind = g_variant_get_variant(huelle);
        GVariant* felder = g_variant_get_child_value(kind, 1);
        Indikatorzeile zeile;
        const gchar* text = nullptr;
        const gchar* typ = nullptr;
        gint32 zustand = 0;
        if (g_variant_lookup(felder, "label", "&s", &text)) {
            zeile.beschriftung = text;
        }
        if (g_variant_lookup(felder, "type", "&s", &typ)) {
            zeile.typ = typ;
        }
        if (g_variant_lookup(felder, "toggle-state", "i", &zustand)) {
            zeile.haken = zustand;
        }
        zeilen.push_back(std::move(zeile));
        g_variant_unref(felder);
        g_variant_unref(kind);
        g_variant_unref(huelle);
    }
    g_variant_unref(kinder);
    g_variant_unref(wurzel);
    g_variant_unref(antwort);
    return zeilen;
}

// The check marks of the indicator's menu, by row title.
std::map<std::string, int> indikatorHaken() {
    std::map<std::string, int> haken;
    for (const Indikatorzeile& zeile : indikatorZeilen()) {
        if (zeile.haken) {
            haken[ohneZugriffstaste(zeile.beschriftung)] = *zeile.haken;
        }
    }
    return haken;
}

// The labels of the indicator's menu as exported, separators and unlabelled rows left out.
std::vector<std::string> indikatorBeschriftungen() {
    std::vector<std::string> beschriftungen;
    for (const Indikatorzeile& zeile : indikatorZeilen()) {
        if (!zeile.beschriftung.empty() && zeile.typ != "separator") {
            beschriftungen.push_back(zeile.beschriftung);
        }
    }
    return beschriftungen;
}

// What a user of a Linux desktop must not read in the program's texts: the words of another desktop.
const std::vector<std::string> fremdeWorte = {"Mac", "macOS", "Finder", "Dock", "Menüleiste", "⌘", "⌃"};

// The foreign word that `text` contains as a word of its own ("Mac", not "Machen"), or nothing.
std::optional<std::string> fremdesWort(const std::string& text) {
    const auto buchstabe = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (const std::string& wort : fremdeWorte) {
        for (std::size_t stelle = text.find(wort); stelle != std::string::npos; stelle = text.find(wort, stelle + 1)) {
            const std::size_t ende = stelle + wort.size();
            const bool davor = stelle > 0 && buchstabe(text[stelle - 1]);
            const bool danach = ende < text.size() && buchstabe(text[ende]) && wort != "Menüleiste";
            if (!davor && !danach) {
                return wort;
            }
        }
    }
    return std::nullopt;
}

// Checks one menu's labels as exported: each marks exactly one letter with "_" ("__" stands for "_"), no letter
// twice, and none names another desktop's things.
void menuePruefen(const std::string& menue, const std::vector<std::string>& beschriftungen) {
    std::set<char> buchstaben;
    for (const std::string& beschriftung : beschriftungen) {
        std::vector<char> markiert;
        for (std::size_t i = 0; i < beschriftung.size(); ++i) {
            if (beschriftung[i] == '_') {
                if (i + 1 < beschriftung.size() && beschriftung[i + 1] != '_') {
                    markiert.push_back(static_cast<char>(g_ascii_tolower(beschriftung[i + 1])));
                }
                ++i;
            }
        }
        EXPECT_EQ(markiert.size(), 1u) << menue << ": " << beschriftung;
        for (char b : markiert) {
            EXPECT_TRUE(buchstaben.insert(b).second) << menue << ": " << beschriftung << " repeats " << b;
        }
        EXPECT_EQ(fremdesWort(ohneZugriffstaste(beschriftung)), std::nullopt) << menue << ": " << beschriftung;
    }
}

class Statusmenue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sitzung.fehler(), "");
        verbindung = g_dbus_connection_new_for_address_sync(
            sitzung.busAdresse().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        ASSERT_NE(verbindung, nullptr);
        std::filesystem::create_directories(daten);
        dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\n");
    }

    void TearDown() override {
        if (verbindung != nullptr) {
            g_dbus_connection_close_sync(verbindung, nullptr, nullptr);
            g_object_unref(verbindung);
            verbindung = nullptr;
        }
    }

    // No watcher at the start: no panel shows the item.
    Sitzung sitzung{/*mitBeobachter=*/false};
    TempOrdner home{"wh-statusmenue"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
};

TEST_F(Statusmenue, OhneHostTraegtDieMenueleisteDasStatusmenueMitDenHakenDesSymbols) {
    Programm programm(home.pfad());
    ASSERT_TRUE(fensterAbwarten(programm.pid(), verwaltung, wartegrenze)) << programm.ausgabe();

    std::optional<Leiste> leiste;
    ASSERT_TRUE(warten([&] { return (leiste = leisteLesen()) && leiste->menues == mitStatusmenue(); }, wartegrenze))
        << ::testing::PrintToString(leiste ? leiste->menues : std::vector<std::string>{}) << programm.ausgabe();
    EXPECT_EQ(leiste->statusZeilen, statuszeilen);

    // The two rows with a check mark carry it in the menu bar as in the indicator's menu: sharing off, the
    // close question on, as without a settings file. The other rows have no state.
    const std::string netz = leiste->aktionen[netzZeile];
    const std::string fragen = leiste->aktionen["Beim Schließen des Fensters fragen"];
    EXPECT_EQ(aktionszustand(netz), false);
    EXPECT_EQ(aktionszustand(fragen), true);
    EXPECT_EQ(aktionszustand(leiste->aktionen["Im Browser öffnen"]), std::nullopt);
    EXPECT_EQ(indikatorHaken(),
              (std::map<std::string, int>{{netzZeile, 0}, {"Beim Schließen des Fensters fragen", 1}}));

    // A row of the menu bar runs the shell's command, and the mark follows in both menus.
    ASSERT_TRUE(aktivieren(fragen));
    EXPECT_TRUE(warten(
        [&] { return aktionszustand(fragen) == false && indikatorHaken()["Beim Schließen des Fensters fragen"] == 0; },
        wartegrenze));
    EXPECT_NE(dateiLesen(daten + "/einstellungen.ini").value_or("").find("schliessen=leiste"), std::string::npos);
    ASSERT_TRUE(aktivieren(leiste->aktionen["Öffentliche Seite ansehen"]));
    // The public page's window: its own title until the page has loaded, the page's title afterwards.
    EXPECT_TRUE(warten(
        [&] {
            return !fensterMitTitel(programm.pid(), "WettkampfHaus – Website").empty() ||
                   !fensterMitTitel(programm.pid(), alarmtitel).empty();
        },
        wartegrenze))
        << programm.ausgabe();

    {
        // A panel with a tray: the item shows there, so the menu bar drops the status menu.
        Statusbeobachter panel(sitzung.busAdresse(), /*host=*/true);
        ASSERT_TRUE(panel.bereit());
        EXPECT_TRUE(warten([&] { return menuesDerLeiste() == hauptmenues; }, wartegrenze))
            << ::testing::PrintToString(menuesDerLeiste());
        EXPECT_GE(panel.eintraege().size(), 1u);
    }
    // The panel ended: the menu comes back.
    EXPECT_TRUE(warten([&] { return menuesDerLeiste() == mitStatusmenue(); }, wartegrenze))
        << ::testing::PrintToString(menuesDerLeiste());

    {
        // A watcher without a host shows nothing: the menu stays until a host registers.
        Statusbeobachter waechter(sitzung.busAdresse(), /*host=*/false);
        ASSERT_TRUE(waechter.bereit());
        ASSERT_TRUE(warten([&] { return !waechter.eintraege().empty() && waechter.hostFragen() >= 1; }, wartegrenze));
        EXPECT_EQ(menuesDerLeiste(), mitStatusmenue());
        waechter.hostMelden();
        EXPECT_TRUE(warten([&] { return menuesDerLeiste() == hauptmenues; }, wartegrenze))
            << ::testing::PrintToString(menuesDerLeiste());
    }

    programm.signal(SIGTERM);
    const auto status = programm.endeAbwarten(30s);
    EXPECT_TRUE(mitCodeNull(status));
    EXPECT_EQ(programm.ausgabe().find("CRITICAL"), std::string::npos) << programm.ausgabe();
}

TEST_F(Statusmenue, OhneHostHoltNachDemWeiterlaufenEinWeitererStartDasHauptfensterZurueck) {
    Programm programm(home.pfad());
    const auto fenster = fensterAbwarten(programm.pid(), verwaltung, wartegrenze);
    ASSERT_TRUE(fenster) << programm.ausgabe();

    // The close question: its buttons stand "Abbrechen", "Im Hintergrund weiterlaufen", "Ganz beenden" from
    // left to right, and the last one has the focus.
    ASSERT_TRUE(tastenDruecken(*fenster, "ctrl+w"));
    const auto frage = fensterAbwarten(programm.pid(), alarmtitel, wartegrenze);
    ASSERT_TRUE(frage) << programm.ausgabe();
    ASSERT_TRUE(tastenDruecken(*frage, "Left"));
    ASSERT_TRUE(tastenDruecken(*frage, "space"));
    ASSERT_TRUE(fensterZuAbwarten(programm.pid(), verwaltung)) << programm.ausgabe();
    EXPECT_TRUE(fensterZuAbwarten(programm.pid(), alarmtitel));
    EXPECT_TRUE(programm.laeuft());
    // Not remembered, and no window shows the menu bar now: the way back is the launcher.
    EXPECT_EQ(dateiLesen(daten + "/einstellungen.ini").value_or("").find("schliessen"), std::string::npos);
    EXPECT_EQ(menuesDerLeiste(), mitStatusmenue());

    Programm zweiter(home.pfad());
    const auto ende = zweiter.endeAbwarten(30s);
    EXPECT_TRUE(mitCodeNull(ende)) << zweiter.ausgabe();
    EXPECT_TRUE(fensterAbwarten(programm.pid(), verwaltung, wartegrenze)) << programm.ausgabe();
    EXPECT_TRUE(programm.laeuft());

    programm.signal(SIGTERM);
    const auto status = programm.endeAbwarten(30s);
    EXPECT_TRUE(mitCodeNull(status));
}

TEST_F(Statusmenue, DieZeilenNennenDenLinuxDesktopUndDieTastaturErreichtSie) {
    Programm programm(home.pfad());
    const auto fenster = fensterAbwarten(programm.pid(), verwaltung, wartegrenze);
    ASSERT_TRUE(fenster) << programm.ausgabe();

    // The menu bar with the status menu, as no panel shows the item: every title and row has a letter of its own.
    std::optional<Leiste> leiste;
    ASSERT_TRUE(warten([&] { return (leiste = leisteLesen()) && leiste->menues == mitStatusmenue(); }, wartegrenze))
        << programm.ausgabe();
    std::vector<std::string> titel;
    for (const auto& [menue, zeilen] : leiste->beschriftungen) {
        titel.push_back(menue);
        EXPECT_FALSE(zeilen.empty()) << menue;
        menuePruefen(menue, zeilen);
    }
    menuePruefen("menu bar", titel);
    EXPECT_EQ(titel, (std::vector<std::string>{"_WettkampfHaus", "_Bearbeiten", "_Darstellung", "_Fenster", "W_H"}));
    // The indicator's own menu, as a panel shows it.
    const std::vector<std::string> indikator = indikatorBeschriftungen();
    ASSERT_EQ(indikator.size(), 11u) << ::testing::PrintToString(indikator);
    menuePruefen("status item", indikator);

    // Alt and a title's letter open that menu under its title, from the page: each further to the right than the one
    // before it, in the bar's order. An open menu is a window of the program with the application's name as its title.
    int links = -1;
    for (const char* taste : {"alt+w", "alt+b", "alt+d", "alt+f", "alt+h"}) {
        const std::vector<std::string> vorher = fensterMitTitel(programm.pid(), alarmtitel);
        ASSERT_TRUE(tastenDruecken(*fenster, taste));
        std::optional<int> x;
        ASSERT_TRUE(warten(
            [&] {
                for (const std::string& id : fensterMitTitel(programm.pid(), alarmtitel)) {
                    if (std::find(vorher.begin(), vorher.end(), id) != vorher.end()) {
                        continue;
                    }
                    const auto lage = befehl({"xdotool", "getwindowgeometry", "--shell", id});
                    const std::size_t stelle = lage ? lage->ausgabe.find("X=") : std::string::npos;
                    if (stelle != std::string::npos) {
                        x = std::stoi(lage->ausgabe.substr(stelle + 2));
                        return true;
                    }
                }
                return false;
            },
            wartegrenze))
            << taste << " opens no menu" << programm.ausgabe();
        EXPECT_GT(*x, links) << taste;
        links = *x;
        ASSERT_TRUE(befehl({"xdotool", "key", "Escape"}));
        ASSERT_TRUE(
            warten([&] { return fensterMitTitel(programm.pid(), alarmtitel).size() == vorher.size(); }, wartegrenze))
            << taste;
    }
    EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "");
}

// The cheap net under the texts: the program holds no word of another desktop at all.
TEST(Programmtexte, DasProgrammKenntKeineWorteEinesAnderenDesktops) {
    std::ifstream datei(std::string(WH_TEST_BIN) + "/wettkampfhaus", std::ios::binary);
    ASSERT_TRUE(datei);
    const std::string inhalt((std::istreambuf_iterator<char>(datei)), std::istreambuf_iterator<char>());
    // Its strings as `strings` finds them: runs of printable ASCII or UTF-8 bytes.
    std::string lauf;
    for (char c : inhalt + '\0') {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            lauf += c;
            continue;
        }
        if (lauf.size() >= 3) {
            EXPECT_EQ(fremdesWort(lauf), std::nullopt) << lauf;
        }
        lauf.clear();
    }
}

}  // namespace

}  // namespace wh::test
