// The main menu as GMenu and GActions with their keys, the window list, the key window, and the status item's
// menu with rows whose check mark only the shell changes.
#include <algorithm>
#include <filesystem>

#include "gui/gui_umgebung.h"
#include "plattform/gtk/statussymbol.h"

namespace wh::test {

namespace {

using Menuetest = GuiTest;

// The labels of a menu model's items, sections flattened.
std::vector<std::string> beschriftungenIn(GMenuModel* modell) {
    std::vector<std::string> texte;
    for (int i = 0; i < g_menu_model_get_n_items(modell); ++i) {
        gchar* text = nullptr;
        if (g_menu_model_get_item_attribute(modell, i, G_MENU_ATTRIBUTE_LABEL, "s", &text)) {
            texte.push_back(ohneZugriffstaste(text));
            g_free(text);
        }
        if (GMenuModel* abschnitt = g_menu_model_get_item_link(modell, i, G_MENU_LINK_SECTION)) {
            for (std::string& t : beschriftungenIn(abschnitt)) {
                texte.push_back(std::move(t));
            }
            g_object_unref(abschnitt);
        }
    }
    return texte;
}

GMenuModel* untermenue(int index) {
    GMenuModel* leiste = gtk_application_get_menubar(guiPlattform().gtk().anwendung());
    GMenuModel* unter = g_menu_model_get_item_link(leiste, index, G_MENU_LINK_SUBMENU);
    g_object_unref(unter);  // the bar holds it
    return unter;
}

// The menu bar that a window shows, or nullptr.
GtkWidget* menueleisteIn(GtkWidget* widget) {
    if (GTK_IS_MENU_BAR(widget)) {
        return widget;
    }
    GtkWidget* gefunden = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        struct Suche {
            GtkWidget** gefunden;
        } suche{&gefunden};
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* kind, gpointer daten) {
                auto* s = static_cast<Suche*>(daten);
                if (*s->gefunden == nullptr) {
                    *s->gefunden = menueleisteIn(kind);
                }
            },
            &suche);
    }
    return gefunden;
}

// The items of a menu shell, in their order, separators included.
std::vector<GtkWidget*> eintraege(GtkWidget* menue) {
    std::vector<GtkWidget*> liste;
    GList* kinder = gtk_container_get_children(GTK_CONTAINER(menue));
    for (GList* k = kinder; k != nullptr; k = k->next) {
        liste.push_back(GTK_WIDGET(k->data));
    }
    g_list_free(kinder);
    return liste;
}

// The accelerators of an action, as key and modifiers.
std::vector<std::pair<guint, GdkModifierType>> tastenVon(const std::string& aktion) {
    std::vector<std::pair<guint, GdkModifierType>> tasten;
    gchar** kuerzel = gtk_application_get_accels_for_action(guiPlattform().gtk().anwendung(), aktion.c_str());
    for (gchar** k = kuerzel; k != nullptr && *k != nullptr; ++k) {
        guint taste = 0;
        GdkModifierType mods{};
        gtk_accelerator_parse(*k, &taste, &mods);
        tasten.emplace_back(taste, mods);
    }
    g_strfreev(kuerzel);
    return tasten;
}

std::pair<guint, GdkModifierType> taste(const char* kuerzel) {
    guint t = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(kuerzel, &t, &mods);
    return {t, mods};
}

TEST_F(Menuetest, DasHauptmenueTraegtTitelTastenUndBefehle) {
    int neuGeladen = 0;
    using plattform::StandardAktion;
    auto zeile = [](std::string titel, std::variant<std::monostate, StandardAktion, std::function<void()>> aktion,
                    plattform::Taste t = {}) {
        plattform::Menuezeile p;
        p.titel = std::move(titel);
        p.aktion = std::move(aktion);
        p.taste = t;
        return p;
    };
    plattform::Menuezeile trenner;
    trenner.trenner = true;
    std::vector<plattform::Menue> menues = {
        {"",
         {zeile("Über WettkampfHaus", StandardAktion::Ueber), trenner,
          zeile("WettkampfHaus beenden", StandardAktion::Beenden, {'q'})}},
        {"Bearbeiten",
         {zeile("Widerrufen", StandardAktion::Widerrufen, {'z'}),
          zeile("Wiederholen", StandardAktion::Wiederholen, {'Z'})}},
        {"Darstellung",
         {zeile("Neu laden", std::function<void()>([&] { ++neuGeladen; }), {'r'}),
          zeile("Vollbild", StandardAktion::Vollbild, {'f', true})}},
        {"Fenster", {zeile("Schließen", StandardAktion::Schliessen, {'w'})}, true},
    };
    plattform().hauptmenueSetzen(menues);
    GMenuModel* leiste = gtk_application_get_menubar(plattform().gtk().anwendung());
    ASSERT_NE(leiste, nullptr);
    EXPECT_EQ(beschriftungenIn(leiste),
              (std::vector<std::string>{"WettkampfHaus", "Bearbeiten", "Darstellung", "Fenster"}));
    EXPECT_EQ(beschriftungenIn(untermenue(0)),
              (std::vector<std::string>{"Über WettkampfHaus", "WettkampfHaus beenden"}));

    // Rows are numbered in their order, separators not counted; the number is the target of the shared action.
    struct Fall {
        const char* aktion;
        std::vector<const char*> kuerzel;
    };
    const std::vector<Fall> faelle = {
        {"app.menue(uint64 0)", {}},
        {"app.menue(uint64 1)", {"<Control>q"}},
        {"app.menue(uint64 2)", {"<Control>z"}},
        {"app.menue(uint64 3)", {"<Control><Shift>z"}},  // a capital letter adds Shift
        {"app.menue(uint64 4)", {"<Control>r"}},
        // F11 as everywhere, first, so that the row shows it; Control on top of Command.
        {"app.menue(uint64 5)", {"F11", "<Control><Super>f"}},
        {"app.menue(uint64 6)", {"<Control>w"}},
    };
    for (const Fall& fall : faelle) {
        std::vector<std::pair<guint, GdkModifierType>> erwartet;
        for (const char* k : fall.kuerzel) {
            erwartet.push_back(taste(k));
        }
        EXPECT_EQ(tastenVon(fall.aktion), erwartet) << fall.aktion;
    }

    g_action_group_activate_action(G_ACTION_GROUP(plattform().gtk().anwendung()), "menue", g_variant_new_uint64(4));
    EXPECT_EQ(neuGeladen, 1);

    // The window menu lists the visible windows by title; choosing one brings it to the front.
    Browserfenster& a = oeffnen("/admin/");
    Browserfenster& b = oeffnen("/fixtures/popup.html");
    GMenuModel* fenstermenue = untermenue(3);
    std::vector<std::string> texte;
    EXPECT_TRUE(pumpenBis([&] {
        texte = beschriftungenIn(fenstermenue);
        return std::count(texte.begin(), texte.end(), "Verwaltung – WettkampfHaus") == 1 &&
               std::count(texte.begin(), texte.end(), "Fenster und Links – WettkampfHaus") == 1;
    })) << ::testing::PrintToString(texte);
    EXPECT_EQ(plattform().schluesselFenster(), &b.fenster());
    g_action_group_activate_action(G_ACTION_GROUP(plattform().gtk().anwendung()), "fenster-zeigen",
                                   g_variant_new_uint64(gtkFenster(a.fenster()).nummer()));
    EXPECT_EQ(plattform().schluesselFenster(), &a.fenster());

    // "Schließen" asks the key window's owner; a refusal keeps it open.
    // The page is asked before, and answers later.
    bool gefragt = false;
    a.fragtVorDemSchliessen([&] { return !(gefragt = true); });
    g_action_group_activate_action(G_ACTION_GROUP(plattform().gtk().anwendung()), "menue", g_variant_new_uint64(6));
    ASSERT_TRUE(pumpenBis([&] { return gefragt; }));
    EXPECT_TRUE(a.fenster().sichtbar());
    a.fragtVorDemSchliessen(nullptr);
    g_action_group_activate_action(G_ACTION_GROUP(plattform().gtk().anwendung()), "menue", g_variant_new_uint64(6));
    ASSERT_TRUE(pumpenBis([&] { return !a.fenster().sichtbar(); }));
    EXPECT_EQ(plattform().schluesselFenster(), &b.fenster());
    ASSERT_TRUE(pumpenBis([&] {
        std::vector<std::string> zeilen = beschriftungenIn(fenstermenue);
        return std::count(zeilen.begin(), zeilen.end(), "Verwaltung – WettkampfHaus") == 0;
    }));
    // The row shows F11 as its key, as the window's menu bar draws it.
    GtkWidget* leistenWidget = menueleisteIn(GTK_WIDGET(gtkFenster(b.fenster()).fenster()));
    ASSERT_NE(leistenWidget, nullptr);
    GtkWidget* darstellung = gtk_menu_item_get_submenu(GTK_MENU_ITEM(eintraege(leistenWidget).at(2)));
    ASSERT_NE(darstellung, nullptr);
    bool vollbildGefunden = false;
    for (GtkWidget* eintrag : eintraege(darstellung)) {
        GtkWidget* beschriftung = gtk_bin_get_child(GTK_BIN(eintrag));
        if (GTK_IS_ACCEL_LABEL(beschriftung) &&
            std::string(gtk_label_get_text(GTK_LABEL(beschriftung))) == "Vollbild") {
            guint taste = 0;
            GdkModifierType mods{};
            gtk_accel_label_get_accel(GTK_ACCEL_LABEL(beschriftung), &taste, &mods);
            EXPECT_EQ(taste, GDK_KEY_F11);
            EXPECT_EQ(mods, 0);
            vollbildGefunden = true;
        }
    }
    EXPECT_TRUE(vollbildGefunden);
    bildschirmfoto(gtkFenster(b.fenster()).fenster(), "hauptmenue");
}

// A row of the main menu with a check mark keeps an action of its own with a boolean state, which GTK's menus
// show as a check box; a click runs its command and leaves the mark to the shell.
TEST_F(Menuetest, EineHauptmenuezeileMitHakenHatEineEigeneAktion) {
    int befehle = 0;
    plattform::Menuezeile schlicht;
    schlicht.titel = "Neu laden";
    schlicht.aktion = std::function<void()>([&] { ++befehle; });
    plattform::Menuezeile haken = schlicht;
    haken.titel = "Beim Schließen des Fensters fragen";
    haken.zustand = true;
    plattform().hauptmenueSetzen(std::vector<plattform::Menue>{{"Darstellung", {schlicht, haken}}});
    GMenuModel* zeilen = g_menu_model_get_item_link(untermenue(0), 0, G_MENU_LINK_SECTION);
    ASSERT_NE(zeilen, nullptr);

    gchar* aktion = nullptr;
    ASSERT_TRUE(g_menu_model_get_item_attribute(zeilen, 0, G_MENU_ATTRIBUTE_ACTION, "s", &aktion));
    EXPECT_STREQ(aktion, "app.menue");
    g_free(aktion);
    GVariant* ziel = g_menu_model_get_item_attribute_value(zeilen, 0, G_MENU_ATTRIBUTE_TARGET, G_VARIANT_TYPE_UINT64);
    ASSERT_NE(ziel, nullptr);
    EXPECT_EQ(g_variant_get_uint64(ziel), 0U);
    g_variant_unref(ziel);

    ASSERT_TRUE(g_menu_model_get_item_attribute(zeilen, 1, G_MENU_ATTRIBUTE_ACTION, "s", &aktion));
    const std::string name = std::string(aktion).substr(4);
    g_free(aktion);
    EXPECT_EQ(g_menu_model_get_item_attribute_value(zeilen, 1, G_MENU_ATTRIBUTE_TARGET, nullptr), nullptr);
    GActionGroup* gruppe = G_ACTION_GROUP(plattform().gtk().anwendung());
    EXPECT_EQ(g_action_group_get_action_parameter_type(gruppe, name.c_str()), nullptr);
    GVariant* zustand = g_action_group_get_action_state(gruppe, name.c_str());
    ASSERT_NE(zustand, nullptr);
    EXPECT_TRUE(g_variant_get_boolean(zustand));
    g_variant_unref(zustand);
    g_object_unref(zeilen);

    g_action_group_activate_action(gruppe, name.c_str(), nullptr);
    EXPECT_EQ(befehle, 1);
    zustand = g_action_group_get_action_state(gruppe, name.c_str());
    EXPECT_TRUE(g_variant_get_boolean(zustand));
    g_variant_unref(zustand);
    g_action_group_activate_action(gruppe, "menue", g_variant_new_uint64(0));
    EXPECT_EQ(befehle, 2);
}

TEST_F(Menuetest, EinKlickAufEineZeileMitHakenAendertDenHakenNicht) {
    int befehle = 0;
    plattform::Menue menue;
    plattform::Menuezeile oeffnen;
    oeffnen.titel = "WettkampfHaus öffnen";
    oeffnen.aktion = std::function<void()>([&] { ++befehle; });
    plattform::Menuezeile trenner;
    trenner.trenner = true;
    plattform::Menuezeile netz;
    netz.titel = "Im Netzwerk freigeben (Tablets & Handys)";
    netz.aktion = std::function<void()>([&] { ++befehle; });
    netz.zustand = false;
    netz.schluessel = "netz";
    menue.punkte = {oeffnen, trenner, netz};

    plattform::StatusSymbolParameter parameter;
    parameter.titel = "WH";
    parameter.tooltip = "WettkampfHaus";
    std::unique_ptr<plattform::StatusSymbol> symbol = plattform().statusSymbolErzeugen(parameter, menue);
    auto& gtkSymbol = dynamic_cast<plattform::gtk::GtkStatusSymbol&>(*symbol);
    // Without an image the item shows its title.
    EXPECT_STREQ(app_indicator_get_label(gtkSymbol.indikator()), "WH");
    EXPECT_STREQ(app_indicator_get_title(gtkSymbol.indikator()), "WettkampfHaus");
    EXPECT_EQ(app_indicator_get_status(gtkSymbol.indikator()), APP_INDICATOR_STATUS_ACTIVE);

    // The rows as the indicator shows them.
    GList* zeilen = gtk_container_get_children(GTK_CONTAINER(app_indicator_get_menu(gtkSymbol.indikator())));
    ASSERT_EQ(g_list_length(zeilen), 3u);
    GtkWidget* zeile = GTK_WIDGET(g_list_nth_data(zeilen, 2));
    ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(zeile));
    EXPECT_EQ(ohneZugriffstaste(gtk_menu_item_get_label(GTK_MENU_ITEM(zeile))),
              "Im Netzwerk freigeben (Tablets & Handys)");
    gtk_menu_item_activate(GTK_MENU_ITEM(zeile));
    EXPECT_EQ(befehle, 1);
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(zeile)));
    symbol->hakenzeile("netz").zustandSetzen(true);
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(zeile)));
    EXPECT_EQ(befehle, 1);
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(zeilen, 0)));
    EXPECT_EQ(befehle, 2);
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(zeilen, 1)));
    g_list_free(zeilen);

    // With the image of the resources the item names the symbolic icon of the theme folder beside them, which
    // GTK's icon theme resolves to the build tree's file, and describes it for screen readers.
    std::optional<std::string> bild = plattform().bildSuchen("Menueleiste");
    ASSERT_TRUE(bild);
    EXPECT_EQ(*bild, "de.wettkampfhaus.WettkampfHaus-symbolic");
    EXPECT_FALSE(plattform().bildSuchen("Gibtsnicht"));
    parameter.bild = bild;
    std::unique_ptr<plattform::StatusSymbol> mitBild = plattform().statusSymbolErzeugen(parameter, menue);
    AppIndicator* indikator = dynamic_cast<plattform::gtk::GtkStatusSymbol&>(*mitBild).indikator();
    EXPECT_EQ(app_indicator_get_icon(indikator), *bild);
    EXPECT_STREQ(app_indicator_get_icon_desc(indikator), "WettkampfHaus");
    const std::string themenordner = std::filesystem::canonical(std::string(WH_TEST_RESSOURCEN) + "/../icons").string();
    EXPECT_EQ(app_indicator_get_icon_theme_path(indikator), themenordner);
    // The theme "hicolor" itself, its index, comes from the system's folder; the build tree's goes first.
    GtkIconTheme* thema = gtk_icon_theme_new();
    const gchar* pfade[] = {themenordner.c_str(), "/usr/share/icons"};
    gtk_icon_theme_set_search_path(thema, pfade, 2);
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(thema, bild->c_str(), 18, GTK_ICON_LOOKUP_FORCE_SVG);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(gtk_icon_info_get_filename(info)),
              themenordner + "/hicolor/symbolic/apps/de.wettkampfhaus.WettkampfHaus-symbolic.svg");
    g_object_unref(info);
    g_object_unref(thema);
}

}  // namespace

}  // namespace wh::test
