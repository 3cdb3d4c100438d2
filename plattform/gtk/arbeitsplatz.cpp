// The workspace: addresses opened in the user's applications, and a file shown in the file manager.

#include "plattform/gtk/arbeitsplatz.h"
#include "plattform/gtk/anwendung.h"

namespace wh::plattform::gtk {

namespace {

// Where the file manager cannot select a file, its folder opens in the user's file manager.
void ordnerOeffnen(const char* adresse) {
    Fehler fehler;
    if (!g_app_info_launch_default_for_uri(adresse, nullptr, fehler.zeiger())) {
        g_message("Ordner nicht geöffnet: %s (%s)", adresse, fehler.text());
    }
}

}  // namespace

// ---- Workspace -----------------------------------------------------------------------------------------------------

GtkArbeitsplatz::GtkArbeitsplatz(GtkPlattform& plattform)
    : plattform_(plattform), abbruch_(uebernehmen(g_cancellable_new())) {}

GtkArbeitsplatz::~GtkArbeitsplatz() {
    g_cancellable_cancel(abbruch_.get());
}

bool GtkArbeitsplatz::urlOeffnen(const std::string& url) {
    // Launching through GIO reports whether a handler started; gtk_show_uri_on_window claims success even when
    // nothing opened.
    Objekt<GAppLaunchContext> kontext;
    if (GdkDisplay* anzeige = gdk_display_get_default()) {
        kontext = uebernehmen(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(anzeige)));
    }
    Fehler fehler;
    bool gestartet = g_app_info_launch_default_for_uri(url.c_str(), kontext.get(), fehler.zeiger());
    if (!gestartet) {
        g_message("Nicht geöffnet: %s (%s)", url.c_str(), fehler.text());
    }
    return gestartet;
}

void GtkArbeitsplatz::dateiZeigen(const std::string& pfad) {
    Text uri(g_filename_to_uri(pfad.c_str(), nullptr, nullptr));
    Text verzeichnis(g_path_get_dirname(pfad.c_str()));
    Text ordnerUri(g_filename_to_uri(verzeichnis.get(), nullptr, nullptr));
    if (!uri || !ordnerUri) {
        return;
    }
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(plattform_.anwendung()));
    Objekt<GDBusConnection> eigenerBus;
    if (bus == nullptr) {
        eigenerBus = uebernehmen(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        bus = eigenerBus.get();
    }
    if (bus == nullptr) {
        ordnerOeffnen(ordnerUri.get());
        return;
    }
    // The file manager's interface selects the file; where no file manager offers it, the folder opens.
    const char* uris[] = {uri.get(), nullptr};
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, abbruch_.get(),
        [](GObject* quelle, GAsyncResult* ergebnis, gpointer daten) noexcept {
            Text ordner(static_cast<gchar*>(daten));
            geschuetzt("ShowItems", [&] {
                Fehler fehler;
                const Variante antwort(
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(quelle), ergebnis, fehler.zeiger()));
                if (antwort) {
                    return;
                }
                if (g_error_matches(fehler.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                    return;
                }
                ordnerOeffnen(ordner.get());
            });
        },
        ordnerUri.release());
}

}  // namespace wh::plattform::gtk
