// The sheets of a window: dialogs that block only their window, in a window group of its own, and end exactly once.
#include <algorithm>
#include <utility>

#include "plattform/gtk/blaetter.h"
#include "plattform/gtk/fenster.h"

namespace wh::plattform::gtk {

void GtkFenster::blattOeffnen(GtkWidget* dialog, std::function<std::function<void()>(int)> ende) {
    if (endet_) {
        std::function<void()> danach = ende(abgebrochen);
        gtk_widget_destroy(dialog);
        // From inside the call that opened the sheet: the platform hands the answer on from the event loop.
        if (danach) {
            danach();
        }
        return;
    }
    // The window and its sheets get a window group of their own: the sheet's grab then blocks only this window,
    // while the others and the application-modal alerts of the default group carry on.
    if (!gruppe_) {
        gruppe_ = uebernehmen(gtk_window_group_new());
        gtk_window_group_add_window(gruppe_.get(), fenster());
    }
    gtk_window_group_add_window(gruppe_.get(), GTK_WINDOW(dialog));
    gtk_window_set_transient_for(GTK_WINDOW(dialog), fenster());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    auto blatt = std::make_unique<Blatt>();
    blatt->dialog = dialog;
    blatt->ende = std::move(ende);
    blatt->antwortHandler = g_signal_connect(dialog, "response", G_CALLBACK(beiBlattantwort), this);
    blaetter_.push_back(std::move(blatt));
    if (sichtbar()) {
        gtk_window_present(GTK_WINDOW(dialog));
    }
}

void GtkFenster::beiBlattantwort(GtkDialog* dialog, gint antwort, gpointer selbst) noexcept {
    geschuetzt("response", [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        for (auto& blatt : f->blaetter_) {
            if (blatt->dialog == GTK_WIDGET(dialog)) {
                f->blattBeenden(blatt.get(), antwort);
                return;
            }
        }
    });
}

void GtkFenster::blattBeenden(Blatt* blatt, int antwort) {
    auto stelle = std::find_if(blaetter_.begin(), blaetter_.end(), [&](const auto& b) { return b.get() == blatt; });
    if (stelle == blaetter_.end()) {
        return;
    }
    std::unique_ptr<Blatt> eigenes = std::move(*stelle);
    blaetter_.erase(stelle);
    g_signal_handler_disconnect(eigenes->dialog, eigenes->antwortHandler);
    std::function<void()> danach = geschuetzt("Blatt", std::function<void()>{}, [&] { return eigenes->ende(antwort); });
    gtk_widget_destroy(eigenes->dialog);
    if (blaetter_.empty() && gruppe_) {
        gtk_window_group_remove_window(gruppe_.get(), fenster());
        gruppe_.reset();
    }
    if (danach) {
        geschuetzt("Blatt fertig", [&] { danach(); });
    }
}

void GtkFenster::blaetterAbbrechen() {
    while (!blaetter_.empty()) {
        blattBeenden(blaetter_.front().get(), abgebrochen);
    }
}

}  // namespace wh::plattform::gtk
