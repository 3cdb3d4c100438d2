// The status item: an AppIndicator (StatusNotifierItem) with a GtkMenu of the shell's rows.
//
// Where no status-notifier host runs, the indicator stays registered and appears as soon as a host starts;
// libayatana-appindicator meanwhile falls back to an XEmbed tray icon when a legacy tray is present. The
// application keeps running either way, and its windows and main menu stay usable.
#include <utility>

#include "plattform/gtk/intern.h"

namespace wh::plattform::gtk {

GtkMenuepunkt::GtkMenuepunkt(GtkPlattform& plattform, const MenuePunkt& punkt)
    : plattform_(plattform),
      aktion_(punkt.aktion),
      pruefbar_(punkt.zustand.has_value()),
      zustand_(punkt.zustand.value_or(false)) {
    if (punkt.trenner) {
        widget_ = halten(gtk_separator_menu_item_new());
    } else if (pruefbar_) {
        widget_ = halten(gtk_check_menu_item_new_with_label(punkt.titel.c_str()));
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget_.get()), zustand_);
    } else {
        widget_ = halten(gtk_menu_item_new_with_label(punkt.titel.c_str()));
    }
    if (!punkt.trenner) {
        handler_ = g_signal_connect(widget_.get(), "activate", G_CALLBACK(beiAktivierung), this);
    }
}

GtkMenuepunkt::~GtkMenuepunkt() {
    if (handler_ != 0) {
        g_signal_handler_disconnect(widget_.get(), handler_);
    }
}

void GtkMenuepunkt::zustandSetzen(bool an) {
    zustand_ = an;
    anzeigen();
}

// Setting a check item's state emits "activate" again; the handler is blocked so that it does not run the
// command.
void GtkMenuepunkt::anzeigen() {
    if (!pruefbar_) {
        return;
    }
    g_signal_handler_block(widget_.get(), handler_);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget_.get()), zustand_);
    g_signal_handler_unblock(widget_.get(), handler_);
}

void GtkMenuepunkt::beiAktivierung(GtkMenuItem*, gpointer selbst) {
    auto* punkt = static_cast<GtkMenuepunkt*>(selbst);
    // GTK has already toggled the mark; it shows the state the shell set until a command sets another.
    punkt->anzeigen();
    auto aktion = punkt->aktion_;
    GtkPlattform& plattform = punkt->plattform_;
    plattform.ausloesen([&] {
        if (const auto* standard = std::get_if<StandardAktion>(&aktion)) {
            plattform.standardAusfuehren(*standard);
        } else if (const auto* befehl = std::get_if<std::function<void()>>(&aktion)) {
            plattform.befehlAusfuehren(*befehl);
        }
    });
}

GtkStatusSymbol::GtkStatusSymbol(GtkPlattform& plattform, const std::string& kennung,
                                 const StatusSymbolParameter& parameter, const Menue& menue) {
    std::string bild = parameter.bild.value_or("");
    indikator_ =
        uebernehmen(app_indicator_new(kennung.c_str(), bild.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
    AppIndicator* indikator = indikator_.get();
    if (bild.empty()) {
        app_indicator_set_label(indikator, parameter.titel.c_str(), parameter.titel.c_str());
    }
    // The StatusNotifierItem protocol has no tool tip of its own; hosts show the title there.
    app_indicator_set_title(indikator, parameter.tooltip.c_str());
    g_signal_connect(indikator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(beiVerbindung), this);

    menue_ = halten(gtk_menu_new());
    for (const MenuePunkt& punkt : menue.punkte) {
        auto zeile = std::make_unique<GtkMenuepunkt>(plattform, punkt);
        gtk_menu_shell_append(GTK_MENU_SHELL(menue_.get()), zeile->widget());
        punkte_.push_back(std::move(zeile));
    }
    gtk_widget_show_all(menue_.get());
    app_indicator_set_menu(indikator, GTK_MENU(menue_.get()));
    app_indicator_set_status(indikator, APP_INDICATOR_STATUS_ACTIVE);
}

GtkStatusSymbol::~GtkStatusSymbol() {
    g_signal_handlers_disconnect_by_data(indikator_.get(), this);
    app_indicator_set_status(indikator_.get(), APP_INDICATOR_STATUS_PASSIVE);
    indikator_.reset();
    punkte_.clear();
    gtk_widget_destroy(menue_.get());
}

void GtkStatusSymbol::beiVerbindung(AppIndicator*, gboolean verbunden, gpointer selbst) {
    static_cast<GtkStatusSymbol*>(selbst)->verbunden_ = verbunden;
}

}  // namespace wh::plattform::gtk
