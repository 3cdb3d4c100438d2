// The main menu of the GTK backend: the menu bar as a GMenu, its actions and accelerators, the window list, and
// the status menu that the bar carries while no status-notifier host shows the status item.
#include <string>
#include <utility>

#include "plattform/gtk/abschnitte.h"
#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/fenster.h"

namespace wh::plattform::gtk {

namespace {

constexpr const char* fensterwahlAktion = "fenster-zeigen";
// One action for all plain rows, the row's number its target; a row with a check mark needs an action of its own,
// because an action with a parameter and a boolean state is no check box to GTK's menus.
constexpr const char* menueaktion = "menue";
constexpr const char* hakenaktionPraefix = "menue-haken-";
constexpr const char* zeileSchluessel = "wh-zeile";

// The accelerators of a key: Control where the shell's key goes with Command, Shift for a capital letter. The
// extra Control of full screen becomes Super, and full screen answers to F11 as everywhere on Linux, which comes
// first, because a menu shows a row's first accelerator as its key. The zoom keys also come from the number pad,
// and "+" also as "=", where it shares its key with Shift.
std::vector<std::string> tastenkuerzel(const Taste& taste, bool vollbild) {
    std::vector<std::string> kuerzel;
    if (vollbild) {
        kuerzel.emplace_back("F11");
    }
    if (taste.zeichen != 0) {
        std::string k = "<Primary>";
        char zeichen = taste.zeichen;
        if (g_ascii_isupper(zeichen)) {
            k += "<Shift>";
            zeichen = g_ascii_tolower(zeichen);
        }
        if (taste.control) {
            k += "<Super>";
        }
        switch (zeichen) {
            case '+':
                kuerzel.push_back(k + "plus");
                kuerzel.push_back(k + "equal");
                kuerzel.push_back(k + "KP_Add");
                break;
            case '-':
                kuerzel.push_back(k + "minus");
                kuerzel.push_back(k + "KP_Subtract");
                break;
            case '0':
                kuerzel.push_back(k + "0");
                kuerzel.push_back(k + "KP_0");
                break;
            default:
                kuerzel.push_back(k + zeichen);
        }
    }
    if (taste.funktionstaste > 0) {
        kuerzel.push_back("F" + std::to_string(taste.funktionstaste));
    }
    return kuerzel;
}

}  // namespace

int GtkPlattform::menueleistenHoehe() {
    if (menueleistenHoehe_) {
        return *menueleistenHoehe_;
    }
    GMenuModel* modell = gtk_application_get_menubar(anwendung_.get());
    if (modell == nullptr) {
        return 0;
    }
    Objekt<GtkWidget> leiste = halten(gtk_menu_bar_new_from_model(modell));
    gtk_widget_show_all(leiste.get());
    int minimum = 0;
    int natuerlich = 0;
    gtk_widget_get_preferred_height(leiste.get(), &minimum, &natuerlich);
    gtk_widget_destroy(leiste.get());
    menueleistenHoehe_ = natuerlich;
    return natuerlich;
}

void GtkPlattform::hauptmenueEntfernen() {
    GtkApplication* app = anwendung_.get();
    const char* keine[] = {nullptr};
    for (const std::string& voll : aktionsziele_) {
        gtk_application_set_accels_for_action(app, voll.c_str(), keine);
    }
    for (const std::string& name : aktionsnamen_) {
        g_action_map_remove_action(G_ACTION_MAP(app), name.c_str());
    }
    aktionsziele_.clear();
    aktionsnamen_.clear();
    menueaktionen_.clear();
    fensterliste_ = nullptr;
    statusEingehaengt_ = false;
    // After the loop has ended the application is no longer registered and refuses a new menu bar; the old one
    // then goes with the application itself.
    if (menueleiste_ && g_application_get_is_registered(G_APPLICATION(app))) {
        gtk_application_set_menubar(app, nullptr);
    }
    menueleiste_.reset();
}

void GtkPlattform::hauptmenueSetzen(std::vector<Menue> menues) {
    registrieren();
    hauptmenueEntfernen();
    menueleistenHoehe_.reset();
    GtkApplication* app = anwendung_.get();
    menueleiste_ = uebernehmen(g_menu_new());
    const Objekt<GSimpleAction> gemeinsam = uebernehmen(g_simple_action_new(menueaktion, G_VARIANT_TYPE_UINT64));
    g_signal_connect(gemeinsam.get(), "activate", G_CALLBACK(beiMenueaktion), this);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(gemeinsam.get()));
    aktionsnamen_.emplace_back(menueaktion);
    const std::string gemeinsamVoll = std::string("app.") + menueaktion;
    // The application menu has no title of its own; the menu bar shows the application's name there.
    leistentitel_.clear();
    for (const Menue& menue : menues) {
        leistentitel_.push_back(menue.titel.empty() ? optionen_.identitaet.name : menue.titel);
    }
    const std::vector<std::string> leistenbeschriftungen = mitMnemoniken(leistentitel_);
    for (std::size_t nummer = 0; nummer < menues.size(); ++nummer) {
        const Menue& menue = menues[nummer];
        const std::vector<std::string> beschriftungen = zeilenbeschriftungen(menue);
        Objekt<GMenu> untermenue = uebernehmen(g_menu_new());
        inAbschnitten(untermenue.get(), menue.punkte, [&](std::size_t index, const Menuezeile& punkt) {
            const std::size_t zeile = menueaktionen_.size();
            Objekt<GMenuItem> eintrag = uebernehmen(g_menu_item_new(beschriftungen[index].c_str(), nullptr));
            std::string voll;
            if (punkt.zustand) {
                std::string name = hakenaktionPraefix + std::to_string(zeile);
                const Objekt<GSimpleAction> aktion = uebernehmen(
                    g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(*punkt.zustand)));
                g_object_set_data(G_OBJECT(aktion.get()), zeileSchluessel, GSIZE_TO_POINTER(zeile));
                g_signal_connect(aktion.get(), "activate", G_CALLBACK(beiMenueaktion), this);
                g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(aktion.get()));
                aktionsnamen_.push_back(name);
                voll = "app." + name;
                g_menu_item_set_action_and_target_value(eintrag.get(), voll.c_str(), nullptr);
            } else {
                // The accelerators go with the detailed name, "app.menue(uint64 4)" for the row 4.
                const Variante ziel(g_variant_ref_sink(g_variant_new_uint64(zeile)));
                voll = Text(g_action_print_detailed_name(gemeinsamVoll.c_str(), ziel.get())).get();
                g_menu_item_set_action_and_target_value(eintrag.get(), gemeinsamVoll.c_str(), ziel.get());
            }
            aktionsziele_.push_back(voll);
            menueaktionen_.push_back(punkt.aktion);
            const auto* standard = std::get_if<StandardAktion>(&punkt.aktion);
            std::vector<std::string> kuerzel =
                tastenkuerzel(punkt.taste, standard != nullptr && *standard == StandardAktion::Vollbild);
            std::vector<const char*> zeiger;
            zeiger.reserve(kuerzel.size() + 1);
            for (const std::string& k : kuerzel) {
                zeiger.push_back(k.c_str());
            }
            zeiger.push_back(nullptr);
            gtk_application_set_accels_for_action(app, voll.c_str(), zeiger.data());
            return eintrag;
        });
        if (menue.fenstermenue) {
            Objekt<GMenu> liste = uebernehmen(g_menu_new());
            fensterliste_ = liste.get();
            g_menu_append_section(untermenue.get(), nullptr, G_MENU_MODEL(liste.get()));
        }
        g_menu_append_submenu(menueleiste_.get(), leistenbeschriftungen[nummer].c_str(),
                              G_MENU_MODEL(untermenue.get()));
    }
    statusmenueEinhaengen();
    gtk_application_set_menubar(app, G_MENU_MODEL(menueleiste_.get()));
    fenstermenueErneuern();
}

void GtkPlattform::statusmenueZeigen(GMenuModel* menue, const std::string& titel, bool zeigen) {
    const bool getragen = statusmenue_.get() == menue;
    if (zeigen == getragen) {
        return;
    }
    if (!zeigen || statusmenue_) {
        // The status menu is always the bar's last menu.
        if (statusEingehaengt_ && menueleiste_) {
            g_menu_remove(menueleiste_.get(), g_menu_model_get_n_items(G_MENU_MODEL(menueleiste_.get())) - 1);
        }
        statusEingehaengt_ = false;
        statusmenue_.reset();
    }
    if (zeigen) {
        statusmenue_ = halten(menue);
        statustitel_ = titel;
        statusmenueEinhaengen();
    }
}

void GtkPlattform::statusmenueEinhaengen() {
    if (menueleiste_ && statusmenue_ && !statusEingehaengt_) {
        // After the bar's own menus, whose letters it leaves as they are.
        std::vector<std::string> titel = leistentitel_;
        titel.push_back(statustitel_);
        g_menu_append_submenu(menueleiste_.get(), mitMnemoniken(titel).back().c_str(), statusmenue_.get());
        statusEingehaengt_ = true;
    }
}

void GtkPlattform::beiMenueaktion(GSimpleAction* aktion, GVariant* parameter, gpointer selbst) noexcept {
    geschuetzt("menu action", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        // A plain row comes as the shared action's target, a row with a check mark through its own action.
        const std::size_t index = parameter != nullptr
                                      ? static_cast<std::size_t>(g_variant_get_uint64(parameter))
                                      : GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(aktion), zeileSchluessel));
        if (index >= p->menueaktionen_.size()) {
            return;
        }
        p->zeileAusloesen(p->menueaktionen_[index]);
    });
}

void GtkPlattform::fensterlisteGeaendert() {
    fenstermenueErneuern();
}

void GtkPlattform::fenstermenueErneuern() {
    if (fensterliste_ == nullptr) {
        return;
    }
    g_menu_remove_all(fensterliste_);
    for (GtkFenster* f : fenster_) {
        if (!f->sichtbar()) {
            continue;
        }
        Objekt<GMenuItem> eintrag = uebernehmen(g_menu_item_new(ohneMnemonik(f->titel()).c_str(), nullptr));
        std::string aktion = std::string("app.") + fensterwahlAktion;
        g_menu_item_set_action_and_target_value(eintrag.get(), aktion.c_str(), g_variant_new_uint64(f->nummer()));
        g_menu_append_item(fensterliste_, eintrag.get());
    }
}

void GtkPlattform::beiFensterwahl(GSimpleAction*, GVariant* parameter, gpointer selbst) noexcept {
    geschuetzt("window choice", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        std::uint64_t nummer = g_variant_get_uint64(parameter);
        p->ausloesen([&] {
            for (GtkFenster* f : p->fenster_) {
                if (f->nummer() == nummer) {
                    f->nachVorne();
                    return;
                }
            }
        });
    });
}

void GtkPlattform::fensterwahlEinrichten() {
    const Objekt<GSimpleAction> wahl = uebernehmen(g_simple_action_new(fensterwahlAktion, G_VARIANT_TYPE_UINT64));
    g_signal_connect(wahl.get(), "activate", G_CALLBACK(beiFensterwahl), this);
    g_action_map_add_action(G_ACTION_MAP(anwendung_.get()), G_ACTION(wahl.get()));
}

}  // namespace wh::plattform::gtk
