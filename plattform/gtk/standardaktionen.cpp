// The standard actions of the menus: editing in a dialog's text field or the key window's page, full screen,
// hiding and closing windows, quitting, and the About box.

#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/fenster.h"
#include "plattform/zuordnung.h"
#include "version.h"

namespace wh::plattform::gtk {

namespace {

// The actions that act on the key window.
void amFenster(GtkFenster& fenster, StandardAktion aktion) {
    // Actions without a case here do nothing.
    switch (aktion) {
        case StandardAktion::Vollbild:
            fenster.vollbildUmschalten();
            break;
        case StandardAktion::Miniaturisieren:
            fenster.miniaturisieren();
            break;
        case StandardAktion::Schliessen:
            fenster.schliessenAnfragen();
            break;
        case StandardAktion::Vergroessern:
            fenster.zoomen(Zoomschritt::Groesser);
            break;
        case StandardAktion::Verkleinern:
            fenster.zoomen(Zoomschritt::Kleiner);
            break;
        case StandardAktion::Originalgroesse:
            fenster.zoomen(Zoomschritt::Original);
            break;
        case StandardAktion::Drucken:
            fenster.drucken();
            break;
        case StandardAktion::Suchen:
            fenster.suchleisteOeffnen();
            break;
        default:
            break;
    }
}

// An editing command as the page's web view names it, and as a text field carries it out (nullptr: a text field
// has none of its own).
struct Bearbeitung {
    const char* befehl;
    void (*feld)(GtkEditable*);
};

Bearbeitung bearbeitung(StandardAktion aktion) {
    switch (aktion) {
        case StandardAktion::Widerrufen:
            return {WEBKIT_EDITING_COMMAND_UNDO, nullptr};
        case StandardAktion::Wiederholen:
            return {WEBKIT_EDITING_COMMAND_REDO, nullptr};
        case StandardAktion::Ausschneiden:
            return {WEBKIT_EDITING_COMMAND_CUT, gtk_editable_cut_clipboard};
        case StandardAktion::Kopieren:
            return {WEBKIT_EDITING_COMMAND_COPY, gtk_editable_copy_clipboard};
        case StandardAktion::Einsetzen:
            return {WEBKIT_EDITING_COMMAND_PASTE, gtk_editable_paste_clipboard};
        default:  // AllesAuswaehlen: only the editing actions come here (see aktionsziel)
            return {WEBKIT_EDITING_COMMAND_SELECT_ALL,
                    [](GtkEditable* feld) noexcept { gtk_editable_select_region(feld, 0, -1); }};
    }
}

}  // namespace

void GtkPlattform::standardAusfuehren(StandardAktion aktion) {
    switch (aktionsziel(aktion)) {
        case Aktionsziel::Anwendung:
            if (aktion == StandardAktion::Ueber) {
                ueberZeigen();
                break;
            }
            // Ausblenden.
            for (GtkFenster* f : fenster_) {
                if (f->sichtbar()) {
                    f->ausblenden();
                }
            }
            break;
        case Aktionsziel::Beenden:
            geschuetzt("sollBeenden", [&] { beendenWennGewollt(delegate_); });
            break;
        case Aktionsziel::Bearbeitung: {
            const Bearbeitung b = bearbeitung(aktion);
            bearbeiten(b.befehl, b.feld);
            break;
        }
        case Aktionsziel::Schluesselfenster:
            if (auto* schluessel = static_cast<GtkFenster*>(schluesselFenster())) {
                amFenster(*schluessel, aktion);
            }
            break;
    }
}

// An editing command goes to the text field of a dialog that has the focus, else to the key window's page.
void GtkPlattform::bearbeiten(const char* befehl, void (*feld)(GtkEditable*)) {
    // The search runs in two steps: first the focus of an active window that is no application
    // window, such as a dialog, then that of the key window if it is active.
    GList* fenster = gtk_window_list_toplevels();
    GtkWidget* fokus = nullptr;
    for (GList* f = fenster; f != nullptr; f = f->next) {
        GtkWindow* w = GTK_WINDOW(f->data);
        if (gtk_window_is_active(w) && !GTK_IS_APPLICATION_WINDOW(w)) {
            fokus = gtk_window_get_focus(w);
        }
    }
    // Only the list belongs to the caller, not the windows in it.
    g_list_free(fenster);
    auto* schluessel = static_cast<GtkFenster*>(schluesselFenster());
    // The find bar's field is the key window's own.
    if (fokus == nullptr && schluessel != nullptr && schluessel->aktiv()) {
        fokus = gtk_window_get_focus(schluessel->fenster());
    }
    // A focused widget that is not editable, such as a button or the web view, does not hold the
    // command back; it goes on to the page.
    if (fokus != nullptr && GTK_IS_EDITABLE(fokus)) {
        if (feld != nullptr) {
            feld(GTK_EDITABLE(fokus));
        }
        // Returning here even without a function keeps the command from reaching the page as well.
        return;
    }
    if (schluessel != nullptr) {
        webkit_web_view_execute_editing_command(schluessel->webansicht(), befehl);
    }
}

void GtkPlattform::ueberZeigen() {
    if (ueber_ == nullptr) {
        ueber_ = gtk_about_dialog_new();
        GtkAboutDialog* ueber = GTK_ABOUT_DIALOG(ueber_);
        gtk_about_dialog_set_program_name(ueber, optionen_.identitaet.name.c_str());
        gtk_about_dialog_set_version(ueber, appVersion);
        if (const std::string symbol = symbolpfad(); !symbol.empty()) {
            if (const Objekt<GdkPixbuf> bild =
                    uebernehmen(gdk_pixbuf_new_from_file_at_size(symbol.c_str(), 128, 128, nullptr))) {
                gtk_about_dialog_set_logo(ueber, bild.get());
            }
        }
        g_signal_connect(ueber_, "response", G_CALLBACK(gtk_widget_hide), nullptr);
        g_signal_connect(ueber_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    }
    if (auto* schluessel = static_cast<GtkFenster*>(schluesselFenster())) {
        gtk_window_set_transient_for(GTK_WINDOW(ueber_), schluessel->fenster());
    }
    gtk_window_present(GTK_WINDOW(ueber_));
}

}  // namespace wh::plattform::gtk
