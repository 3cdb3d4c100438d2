// A preload library for the start-up analysis: it writes a time stamp (CLOCK_MONOTONIC, milliseconds) and the
// name of each call below to the file that SPUR names, so that the phases of a start can be laid side by side with
// the driver's clock. It interposes only calls that the program makes through its own imports, and passes each
// one on unchanged.
//
//   SPUR=/tmp/spur.txt LD_PRELOAD=build/bench/werkzeuge/libspur.so build/bench/bin/wettkampfhaus
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Appends one record of four tab-separated fields: milliseconds, process id, the name of the step,
// and a detail that stays empty when `zusatz` is NULL. The wrappers below call it before the real
// function, and many again afterwards with "fertig", so the difference between the two stamps is
// the time the call took: 100.000 and 112.500 mean 12.5 ms.
static void spur(const char* was, const char* zusatz) {
    // -2 means not opened yet, -1 means tracing is off, and anything from 0 up is the open
    // descriptor. The variable is therefore looked up once per process, and without SPUR the
    // wrappers still forward their calls but write nothing.
    static int datei = -2;
    if (datei == -2) {
        const char* pfad = getenv("SPUR");
        // O_APPEND puts each record at the end of the file, so a second run adds to an existing
        // trace instead of replacing it. O_CLOEXEC keeps the descriptor out of the programs that
        // are started later.
        datei = pfad != NULL ? open(pfad, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (datei < 0) {
        return;
    }
    struct timespec jetzt;
    clock_gettime(CLOCK_MONOTONIC, &jetzt);
    char zeile[512];
    // Seconds and nanoseconds are joined into milliseconds: 12 s and 345678900 ns are written as
    // 12345.679.
    int laenge = snprintf(zeile, sizeof zeile, "%.3f\t%d\t%s\t%s\n", jetzt.tv_sec * 1e3 + jetzt.tv_nsec / 1e6,
                          (int)getpid(), was, zusatz != NULL ? zusatz : "");
    if (laenge > 0 && write(datei, zeile, (size_t)laenge) < 0) {
        // After a failed write the trace stays off for the rest of the process, while the program
        // itself runs on.
        datei = -1;
    }
}

// Declares `echt`, a pointer private to the wrapper that uses the macro, and fills it on the first
// call. RTLD_NEXT searches behind this library; calling the function by its own name would only
// enter the wrapper again. The empty parameter list lets one macro serve every signature, but the
// compiler then checks no arguments, so each wrapper must pass exactly those of the real function.
// The caller's semicolon completes the last statement.
#define WEITER(typ, name)        \
    static typ (*echt)() = NULL; \
    if (echt == NULL)            \
    echt = (typ(*)())dlsym(RTLD_NEXT, name)

// The interpreter and WebKit's processes are started without the library, so that they run as they would.
__attribute__((constructor)) static void geladen(void) {
    // The library is already mapped by now, so this process stays traced; only the environment
    // that its children inherit changes.
    unsetenv("LD_PRELOAD");
    spur("geladen", NULL);
}

GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* starter, const gchar* const* argv, GError** fehler) {
    WEITER(GSubprocess*, "g_subprocess_launcher_spawnv");
    spur("Prozess starten", argv[0]);
    return echt(starter, argv, fehler);
}

// Stamped only on entry, because the real call returns when the application ends.
int g_application_run(GApplication* app, int argc, char** argv) {
    WEITER(int, "g_application_run");
    spur("g_application_run", NULL);
    return echt(app, argc, argv);
}

gboolean g_application_register(GApplication* app, GCancellable* abbruch, GError** fehler) {
    WEITER(gboolean, "g_application_register");
    spur("g_application_register", NULL);
    gboolean ergebnis = echt(app, abbruch, fehler);
    spur("g_application_register fertig", NULL);
    return ergebnis;
}

// Only the start is visible here: the load finishes later and reports to `weiter`, which is handed
// on untouched.
void gdk_pixbuf_new_from_stream_async(GInputStream* strom, GCancellable* abbruch, GAsyncReadyCallback weiter,
                                      gpointer daten) {
    WEITER(void, "gdk_pixbuf_new_from_stream_async");
    spur("Symbol laden", NULL);
    echt(strom, abbruch, weiter, daten);
}

void gtk_window_set_default_icon(GdkPixbuf* bild) {
    WEITER(void, "gtk_window_set_default_icon");
    spur("Symbol setzen", NULL);
    echt(bild);
    spur("Symbol gesetzt", NULL);
}

WebKitWebContext* webkit_web_context_get_default(void) {
    WEITER(WebKitWebContext*, "webkit_web_context_get_default");
    spur("webkit_web_context_get_default", NULL);
    WebKitWebContext* ergebnis = echt();
    spur("webkit_web_context_get_default fertig", NULL);
    return ergebnis;
}

GtkWidget* webkit_web_view_new_with_context(WebKitWebContext* kontext) {
    WEITER(GtkWidget*, "webkit_web_view_new_with_context");
    spur("webkit_web_view_new_with_context", NULL);
    GtkWidget* ergebnis = echt(kontext);
    spur("webkit_web_view_new_with_context fertig", NULL);
    return ergebnis;
}

GtkWidget* webkit_web_view_new(void) {
    WEITER(GtkWidget*, "webkit_web_view_new");
    spur("webkit_web_view_new", NULL);
    GtkWidget* ergebnis = echt();
    spur("webkit_web_view_new fertig", NULL);
    return ergebnis;
}

void webkit_web_view_load_uri(WebKitWebView* ansicht, const gchar* uri) {
    WEITER(void, "webkit_web_view_load_uri");
    spur("webkit_web_view_load_uri", uri);
    echt(ansicht, uri);
    // Marks the return of the call, not the end of the page load, which goes on asynchronously.
    spur("webkit_web_view_load_uri fertig", uri);
}

void webkit_web_view_load_request(WebKitWebView* ansicht, WebKitURIRequest* anfrage) {
    WEITER(void, "webkit_web_view_load_request");
    spur("webkit_web_view_load_request", webkit_uri_request_get_uri(anfrage));
    echt(ansicht, anfrage);
}

GtkWidget* gtk_application_window_new(GtkApplication* app) {
    WEITER(GtkWidget*, "gtk_application_window_new");
    spur("gtk_application_window_new", NULL);
    return echt(app);
}

void gtk_application_set_menubar(GtkApplication* app, GMenuModel* modell) {
    WEITER(void, "gtk_application_set_menubar");
    spur("gtk_application_set_menubar", NULL);
    echt(app, modell);
    spur("gtk_application_set_menubar fertig", NULL);
}

pid_t fork(void) {
    WEITER(pid_t, "fork");
    spur("fork", NULL);
    pid_t ergebnis = echt();
    // fork returns in both processes. The child, which gets 0, goes straight back without
    // formatting or writing a record; the parent writes one, also when fork failed with -1.
    if (ergebnis != 0) {
        spur("fork fertig", NULL);
    }
    return ergebnis;
}

int fsync(int fd) {
    WEITER(int, "fsync");
    // On Linux the main thread's id equals the process id: in process 4000, thread 4000 is
    // recorded and thread 4007 is not. The result is kept so that both stamps of a call appear or
    // neither does.
    const int haupt = gettid() == getpid();
    if (haupt) {
        spur("fsync", NULL);
    }
    int ergebnis = echt(fd);
    if (haupt) {
        spur("fsync fertig", NULL);
    }
    return ergebnis;
}

gboolean gtk_init_check(int* argc, char*** argv) {
    WEITER(gboolean, "gtk_init_check");
    spur("gtk_init_check", NULL);
    gboolean ergebnis = echt(argc, argv);
    spur("gtk_init_check fertig", NULL);
    return ergebnis;
}

void gtk_init(int* argc, char*** argv) {
    WEITER(void, "gtk_init");
    spur("gtk_init", NULL);
    echt(argc, argv);
    spur("gtk_init fertig", NULL);
}

GVariant* g_dbus_connection_call_sync(GDBusConnection* verbindung, const gchar* ziel, const gchar* pfad,
                                      const gchar* schnittstelle, const gchar* methode, GVariant* parameter,
                                      const GVariantType* antworttyp, GDBusCallFlags flags, gint frist,
                                      GCancellable* abbruch, GError** fehler) {
    WEITER(GVariant*, "g_dbus_connection_call_sync");
    // The method name is the detail of both stamps, which tells the pairs of different calls
    // apart. The time between them includes the wait for the reply.
    spur("D-Bus", methode);
    GVariant* ergebnis =
        echt(verbindung, ziel, pfad, schnittstelle, methode, parameter, antworttyp, flags, frist, abbruch, fehler);
    spur("D-Bus fertig", methode);
    return ergebnis;
}

GDBusConnection* g_bus_get_sync(GBusType typ, GCancellable* abbruch, GError** fehler) {
    WEITER(GDBusConnection*, "g_bus_get_sync");
    spur("g_bus_get_sync", NULL);
    GDBusConnection* ergebnis = echt(typ, abbruch, fehler);
    spur("g_bus_get_sync fertig", NULL);
    return ergebnis;
}

// Only the main thread's sleeps: WebKit's threads sleep every frame.
int nanosleep(const struct timespec* dauer, struct timespec* rest) {
    WEITER(int, "nanosleep");
    const int haupt = gettid() == getpid();
    if (haupt) {
        spur("schlafen", NULL);
    }
    int ergebnis = echt(dauer, rest);
    if (haupt) {
        spur("schlafen fertig", NULL);
    }
    return ergebnis;
}

void gtk_widget_show(GtkWidget* widget) {
    WEITER(void, "gtk_widget_show");
    // GTK shows buttons, boxes and labels through this function too, so only windows are recorded.
    if (GTK_IS_WINDOW(widget)) {
        spur("Fenster zeigen", gtk_window_get_title(GTK_WINDOW(widget)));
    }
    echt(widget);
}

void gtk_window_present(GtkWindow* fenster) {
    WEITER(void, "gtk_window_present");
    spur("gtk_window_present", gtk_window_get_title(fenster));
    echt(fenster);
}
