// A drag source for the system tests, as a file manager is one: a small window titled "Ziehquelle" whose whole
// area can be dragged with the first mouse button; it offers the addresses given as arguments as a URI list.
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> adressen;

void beiDaten(GtkWidget*, GdkDragContext*, GtkSelectionData* daten, guint, guint, gpointer) {
    std::vector<gchar*> liste;
    for (std::string& a : adressen) {
        liste.push_back(a.data());
    }
    liste.push_back(nullptr);
    gtk_selection_data_set_uris(daten, liste.data());
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        adressen.emplace_back(argv[i]);
    }
    GtkWidget* fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(fenster), "Ziehquelle");
    gtk_window_set_default_size(GTK_WINDOW(fenster), 120, 120);
    GtkWidget* flaeche = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(fenster), flaeche);
    const GtkTargetEntry ziel{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(flaeche, GDK_BUTTON1_MASK, &ziel, 1, GDK_ACTION_COPY);
    g_signal_connect(flaeche, "drag-data-get", G_CALLBACK(beiDaten), nullptr);
    g_signal_connect(fenster, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(fenster);
    gtk_main();
    return 0;
}
