// The floor of the benchmark: the least a GTK 3 + WebKitGTK program can do to show the page. One window with one
// web view that loads the URL of its first argument from a server that is already running; nothing else.
//
// For the memory figure it can also open further windows the cheapest way the stack allows: on SIGUSR1 a window
// whose view is related to the first one (so it shares the first view's web process) loads the second argument;
// on SIGUSR2 the most recent further window is destroyed with its view, as a browser closes a window. SIGTERM
// ends the program.
//
// Three options make variants for the analysis of a further window's cost: --eigene gives each further window a view
// of its own (a web process of its own, as the shell does), --ohne-gl sets the hardware acceleration policy of
// every view to NEVER, --sandkasten runs the web processes in WebKit's sandbox, as the shell does where it can.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

typedef struct {
    const char* weitereUrl;
    gboolean eigene;
    gboolean ohneGl;
    WebKitWebView* erste;
    GPtrArray* weitere;  // the further windows, in the order they were opened
} Boden;

static GtkWidget* fensterMit(WebKitWebView* ansicht, int breite, int hoehe) {
    GtkWidget* fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(fenster), "Boden");
    gtk_window_set_default_size(GTK_WINDOW(fenster), breite, hoehe);
    gtk_container_add(GTK_CONTAINER(fenster), GTK_WIDGET(ansicht));
    gtk_widget_show_all(fenster);
    return fenster;
}

static void einstellen(Boden* boden, GtkWidget* ansicht) {
    if (boden->ohneGl) {
        WebKitSettings* einstellungen = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(ansicht));
        webkit_settings_set_hardware_acceleration_policy(einstellungen, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
}

static gboolean beiOeffnen(gpointer daten) {
    Boden* boden = daten;
    GtkWidget* ansicht = boden->eigene ? webkit_web_view_new() : webkit_web_view_new_with_related_view(boden->erste);
    einstellen(boden, ansicht);
    GtkWidget* fenster = fensterMit(WEBKIT_WEB_VIEW(ansicht), 1280, 720);
    g_ptr_array_add(boden->weitere, fenster);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(ansicht), boden->weitereUrl);
    return G_SOURCE_CONTINUE;
}

static gboolean beiSchliessen(gpointer daten) {
    Boden* boden = daten;
    if (boden->weitere->len > 0) {
        gtk_widget_destroy(g_ptr_array_steal_index(boden->weitere, boden->weitere->len - 1));
    }
    return G_SOURCE_CONTINUE;
}

static gboolean beiEnde(gpointer daten) {
    (void)daten;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        g_printerr("Aufruf: boden URL [URL weiterer Fenster] [--eigene] [--ohne-gl] [--sandkasten]\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    Boden boden = {argc > 2 ? argv[2] : argv[1], FALSE, FALSE, NULL, g_ptr_array_new()};
    gboolean sandkasten = FALSE;
    for (int i = 3; i < argc; ++i) {
        boden.eigene = boden.eigene || g_str_equal(argv[i], "--eigene");
        boden.ohneGl = boden.ohneGl || g_str_equal(argv[i], "--ohne-gl");
        sandkasten = sandkasten || g_str_equal(argv[i], "--sandkasten");
    }
    // Before the first view, which starts the first web process.
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), sandkasten);
    boden.erste = WEBKIT_WEB_VIEW(webkit_web_view_new());
    einstellen(&boden, GTK_WIDGET(boden.erste));
    g_signal_connect(fensterMit(boden.erste, 1320, 880), "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_uri(boden.erste, argv[1]);
    g_unix_signal_add(SIGUSR1, beiOeffnen, &boden);
    g_unix_signal_add(SIGUSR2, beiSchliessen, &boden);
    g_unix_signal_add(SIGTERM, beiEnde, &boden);
    gtk_main();
    g_ptr_array_free(boden.weitere, TRUE);
    return 0;
}
