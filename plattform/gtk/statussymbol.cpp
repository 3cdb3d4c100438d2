// The status item: an AppIndicator (StatusNotifierItem) with a GtkMenu of the shell's rows, and the same rows as
// a menu of the menu bar for the desktops where no status-notifier host shows the item; the platform's factory of
// the item and the lookup of its image.
//
// Where no host runs, the indicator stays registered and appears as soon as a host starts; libayatana-appindicator
// meanwhile falls back to an XEmbed tray icon when a legacy tray is present. The menu bar carries the status menu
// until a host shows the item, and again once the host is gone.
#include <gdk/gdkx.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "plattform/gtk/abschnitte.h"
#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/statussymbol.h"
#include "plattform/gtk/statuszeile.h"

namespace wh::plattform::gtk {

namespace {

// The StatusNotifierWatcher that panels run; it knows whether a host (the panel's tray) has registered.
constexpr const char* waechterName = "org.kde.StatusNotifierWatcher";
constexpr const char* waechterPfad = "/StatusNotifierWatcher";
constexpr const char* waechterSchnittstelle = "org.kde.StatusNotifierWatcher";
constexpr const char* hostEigenschaft = "IsStatusNotifierHostRegistered";

// GTK's icon theme learns the item's theme folder too: the fallback tray icon of libayatana-appindicator 0.5
// draws from it, and the library reads past the end of the theme's search path when the folder is not in it.
void themenordnerAnmelden(const std::string& ordner) {
    GtkIconTheme* thema = gtk_icon_theme_get_default();
    gchar** pfade = nullptr;
    gint anzahl = 0;
    gtk_icon_theme_get_search_path(thema, &pfade, &anzahl);
    bool bekannt = false;
    for (gint i = 0; i < anzahl; ++i) {
        bekannt = bekannt || ordner == pfade[i];
    }
    g_strfreev(pfade);
    if (!bekannt) {
        gtk_icon_theme_append_search_path(thema, ordner.c_str());
    }
}

// The indicator without the library's fallback. The fallback is a GtkStatusIcon, an XEmbed tray icon that only an
// X11 tray can show; on any other display it has no tray to go to, and libayatana-appindicator 0.5 then asks a
// widget that does not exist for its scale factor (a critical). The menu bar carries the status menu there.
struct IndikatorOhneErsatz {
    AppIndicator eltern;
};
struct IndikatorOhneErsatzKlasse {
    AppIndicatorClass eltern;
};

GType indikatorOhneErsatzTyp() {
    static const GType typ = g_type_register_static_simple(
        APP_INDICATOR_TYPE, "WhIndikatorOhneErsatz", sizeof(IndikatorOhneErsatzKlasse),
        [](gpointer klasse, gpointer) noexcept {
            auto* indikator = static_cast<AppIndicatorClass*>(klasse);
            indikator->fallback = nullptr;
            indikator->unfallback = nullptr;
        },
        sizeof(IndikatorOhneErsatz), nullptr, static_cast<GTypeFlags>(0));
    return typ;
}

AppIndicator* indikatorErzeugen(const std::string& kennung, const std::string& bild) {
    GdkDisplay* anzeige = gdk_display_get_default();
    if (anzeige != nullptr && GDK_IS_X11_DISPLAY(anzeige)) {
        return app_indicator_new(kennung.c_str(), bild.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    }
    // The properties that app_indicator_new sets.
    return APP_INDICATOR(g_object_new(indikatorOhneErsatzTyp(), "id", kennung.c_str(), "category", "ApplicationStatus",
                                      "icon-name", bild.c_str(), nullptr));
}

}  // namespace

GtkStatuszeile::GtkStatuszeile(GtkPlattform& plattform, const Menuezeile& punkt, const std::string& beschriftung,
                               const std::string& aktionsname)
    : Hakenzeile(punkt.zustand.value_or(false)),
      plattform_(plattform),
      aktion_(punkt.aktion),
      pruefbar_(punkt.zustand.has_value()),
      schluessel_(punkt.schluessel) {
    if (punkt.trenner) {
        widget_ = halten(gtk_separator_menu_item_new());
        return;
    }
    if (pruefbar_) {
        widget_ = halten(gtk_check_menu_item_new_with_mnemonic(beschriftung.c_str()));
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget_.get()), zustand());
        gaktion_ =
            uebernehmen(g_simple_action_new_stateful(aktionsname.c_str(), nullptr, g_variant_new_boolean(zustand())));
    } else {
        widget_ = halten(gtk_menu_item_new_with_mnemonic(beschriftung.c_str()));
        gaktion_ = uebernehmen(g_simple_action_new(aktionsname.c_str(), nullptr));
    }
    handler_ = g_signal_connect(widget_.get(), "activate", G_CALLBACK(beiAktivierung), this);
    // With a handler of its own the action keeps its state when activated; only zustandSetzen changes it.
    g_signal_connect(gaktion_.get(), "activate", G_CALLBACK(beiAktion), this);
    g_action_map_add_action(G_ACTION_MAP(plattform_.anwendung()), G_ACTION(gaktion_.get()));
}

GtkStatuszeile::~GtkStatuszeile() {
    if (handler_ != 0) {
        g_signal_handler_disconnect(widget_.get(), handler_);
    }
    if (gaktion_) {
        g_signal_handlers_disconnect_by_data(gaktion_.get(), this);
        GActionMap* aktionen = G_ACTION_MAP(plattform_.anwendung());
        const char* name = g_action_get_name(G_ACTION(gaktion_.get()));
        if (g_action_map_lookup_action(aktionen, name) == G_ACTION(gaktion_.get())) {
            g_action_map_remove_action(aktionen, name);
        }
    }
}

std::string GtkStatuszeile::aktion() const {
    return gaktion_ ? std::string("app.") + g_action_get_name(G_ACTION(gaktion_.get())) : std::string();
}

// Setting a check item's state emits "activate" again; the handler is blocked so that it does not run the
// command.
void GtkStatuszeile::zustandZeigen() {
    if (!pruefbar_) {
        return;
    }
    g_signal_handler_block(widget_.get(), handler_);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget_.get()), zustand());
    g_signal_handler_unblock(widget_.get(), handler_);
    g_simple_action_set_state(gaktion_.get(), g_variant_new_boolean(zustand()));
}

void GtkStatuszeile::beiAktivierung(GtkMenuItem*, gpointer selbst) noexcept {
    geschuetzt("status row", [&] {
        auto* punkt = static_cast<GtkStatuszeile*>(selbst);
        // GTK has already toggled the mark.
        punkt->zustandZeigen();
        punkt->plattform_.zeileAusloesen(punkt->aktion_);
    });
}

void GtkStatuszeile::beiAktion(GSimpleAction*, GVariant*, gpointer selbst) noexcept {
    geschuetzt("status action", [&] {
        auto* punkt = static_cast<GtkStatuszeile*>(selbst);
        punkt->plattform_.zeileAusloesen(punkt->aktion_);
    });
}

Hakenzeile& GtkStatusSymbol::hakenzeile(const std::string& schluessel) {
    for (const auto& zeile : punkte_) {
        if (!schluessel.empty() && zeile->schluessel() == schluessel) {
            return *zeile;
        }
    }
    throw std::out_of_range("Statusmenü ohne Zeile " + schluessel);
}

GtkStatusSymbol::GtkStatusSymbol(GtkPlattform& plattform, const std::string& kennung,
                                 const StatusSymbolParameter& parameter, const Menue& menue)
    : plattform_(plattform), titel_(menue.titel) {
    std::string bild = parameter.bild.value_or("");
    indikator_ = uebernehmen(indikatorErzeugen(kennung, bild));
    AppIndicator* indikator = indikator_.get();
    if (bild.empty()) {
        app_indicator_set_label(indikator, parameter.titel.c_str(), parameter.titel.c_str());
    } else {
        // A theme icon's name: the host looks it up in the theme folder the item names, so that it finds the
        // icon when the program runs from its build tree, and draws a symbolic icon in the panel's colours.
        const std::string themenordner = plattform.symbolordner();
        themenordnerAnmelden(themenordner);
        app_indicator_set_icon_theme_path(indikator, themenordner.c_str());
        app_indicator_set_icon_full(indikator, bild.c_str(), parameter.tooltip.c_str());
    }
    // The StatusNotifierItem protocol has no tool tip of its own; hosts show the title there.
    app_indicator_set_title(indikator, parameter.tooltip.c_str());
    g_signal_connect(indikator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(beiVerbindung), this);

    menue_ = halten(gtk_menu_new());
    const std::string praefix = "status" + std::to_string(plattform.naechsteStatusnummer()) + "-";
    const std::vector<std::string> beschriftungen = zeilenbeschriftungen(menue);
    for (const Menuezeile& punkt : menue.punkte) {
        auto zeile = std::make_unique<GtkStatuszeile>(plattform, punkt, beschriftungen[punkte_.size()],
                                                      praefix + std::to_string(punkte_.size()));
        gtk_menu_shell_append(GTK_MENU_SHELL(menue_.get()), zeile->widget());
        punkte_.push_back(std::move(zeile));
    }
    leistenmenue_ = uebernehmen(g_menu_new());
    inAbschnitten(leistenmenue_.get(), menue.punkte, [&](std::size_t zeile, const Menuezeile&) {
        return uebernehmen(g_menu_item_new(beschriftungen[zeile].c_str(), punkte_[zeile]->aktion().c_str()));
    });
    gtk_widget_show_all(menue_.get());
    app_indicator_set_menu(indikator, GTK_MENU(menue_.get()));
    app_indicator_set_status(indikator, APP_INDICATOR_STATUS_ACTIVE);

    // The same session bus as the indicator's.
    abbruch_ = uebernehmen(g_cancellable_new());
    bus_ = uebernehmen(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (bus_) {
        signale_ = g_dbus_connection_signal_subscribe(bus_.get(), waechterName, nullptr, nullptr, waechterPfad, nullptr,
                                                      G_DBUS_SIGNAL_FLAGS_NONE, beiWaechtersignal, this, nullptr);
        beobachtung_ = g_bus_watch_name_on_connection(bus_.get(), waechterName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                      beiWaechter, ohneWaechter, this, nullptr);
    }
    leisteAnpassen();
}

GtkStatusSymbol::~GtkStatusSymbol() {
    g_cancellable_cancel(abbruch_.get());
    if (beobachtung_ != 0) {
        g_bus_unwatch_name(beobachtung_);
    }
    if (signale_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_.get(), signale_);
    }
    plattform_.statusmenueZeigen(leistenmenue(), titel_, false);
    g_signal_handlers_disconnect_by_data(indikator_.get(), this);
    app_indicator_set_status(indikator_.get(), APP_INDICATOR_STATUS_PASSIVE);
    indikator_.reset();
    punkte_.clear();
    gtk_widget_destroy(menue_.get());
}

void GtkStatusSymbol::leisteAnpassen() {
    plattform_.statusmenueZeigen(leistenmenue(), titel_, !verbunden());
}

// The watcher answers whether a host has registered; it is asked again whenever it says that this changed.
void GtkStatusSymbol::hostErfragen() {
    g_dbus_connection_call(bus_.get(), waechterName, waechterPfad, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", waechterSchnittstelle, hostEigenschaft), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, abbruch_.get(), beiHostantwort, this);
}

void GtkStatusSymbol::beiHostantwort(GObject* quelle, GAsyncResult* ergebnis, gpointer selbst) noexcept {
    geschuetzt("host answer", [&] {
        Fehler fehler;
        const Variante antwort(g_dbus_connection_call_finish(G_DBUS_CONNECTION(quelle), ergebnis, fehler.zeiger()));
        if (!antwort && g_error_matches(fehler.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            return;  // the item is gone
        }
        bool host = false;
        if (antwort) {
            GVariant* innen = nullptr;
            g_variant_get(antwort.get(), "(v)", &innen);
            const Variante wert(innen);
            host = g_variant_is_of_type(wert.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(wert.get());
        }
        auto* symbol = static_cast<GtkStatusSymbol*>(selbst);
        symbol->host_ = host;
        symbol->leisteAnpassen();
    });
}

void GtkStatusSymbol::beiWaechter(GDBusConnection*, const gchar*, const gchar*, gpointer selbst) noexcept {
    geschuetzt("watcher appeared", [&] { static_cast<GtkStatusSymbol*>(selbst)->hostErfragen(); });
}

void GtkStatusSymbol::ohneWaechter(GDBusConnection*, const gchar*, gpointer selbst) noexcept {
    geschuetzt("watcher vanished", [&] {
        auto* symbol = static_cast<GtkStatusSymbol*>(selbst);
        symbol->host_ = false;
        symbol->leisteAnpassen();
    });
}

void GtkStatusSymbol::beiWaechtersignal(GDBusConnection*, const gchar*, const gchar*, const gchar* schnittstelle,
                                        const gchar* signal, GVariant*, gpointer selbst) noexcept {
    geschuetzt("watcher signal", [&] {
        const std::string was = signal;
        const bool hostGeaendert =
            (g_strcmp0(schnittstelle, waechterSchnittstelle) == 0 &&
             (was == "StatusNotifierHostRegistered" || was == "StatusNotifierHostUnregistered")) ||
            (g_strcmp0(schnittstelle, "org.freedesktop.DBus.Properties") == 0 && was == "PropertiesChanged");
        if (hostGeaendert) {
            static_cast<GtkStatusSymbol*>(selbst)->hostErfragen();
        }
    });
}

void GtkStatusSymbol::beiVerbindung(AppIndicator*, gboolean verbunden, gpointer selbst) noexcept {
    geschuetzt("connection-changed", [&] {
        auto* symbol = static_cast<GtkStatusSymbol*>(selbst);
        symbol->verbunden_ = verbunden;
        symbol->leisteAnpassen();
    });
}

std::unique_ptr<StatusSymbol> GtkPlattform::statusSymbolErzeugen(const StatusSymbolParameter& parameter, Menue menue) {
    registrieren();
    statusmenueTitel_ = menue.titel;
    return std::make_unique<GtkStatusSymbol>(*this, optionen_.identitaet.anwendungsId, parameter, menue);
}

std::string GtkPlattform::symbolordner() const {
    Text ordner(g_canonicalize_filename((optionen_.ressourcen + "/../icons").c_str(), nullptr));
    return ordner.get();
}

// The status image "Menueleiste" is installed into the icon theme as the application's symbolic icon (see
// cmake/Paket.cmake; the build tree has the same folder), so that a panel draws it in its own colours. The item
// takes the icon's name.
std::optional<std::string> GtkPlattform::bildSuchen(const std::string& name) {
    const std::string& statusbild = optionen_.identitaet.statussymbolname;
    if (name != "Menueleiste" || optionen_.ressourcen.empty() ||
        !istDatei(symbolordner() + "/hicolor/symbolic/apps/" + statusbild + ".svg")) {
        return std::nullopt;
    }
    return statusbild;
}

}  // namespace wh::plattform::gtk
