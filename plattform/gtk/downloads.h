// A download in a window of the GTK backend.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "plattform/gtk/fenster.h"
#include "plattform/gtk/gobjekt.h"

namespace wh::plattform::gtk {

// A download that runs in a window's view, with the number its delegate knows it by.
struct GtkFenster::Download {
    GtkFenster* fenster = nullptr;
    DownloadKennung kennung = 0;
    Objekt<WebKitDownload> download;
    std::string ziel;
    // WebKit is done with it (it reported "finished", which follows a failure as well): it may be dropped.
    bool beendet = false;
    // Its row in the window's download bar, while it shows: a box with the text and the cancel button.
    GtkWidget* zeile = nullptr;
    GtkWidget* text = nullptr;

    // Removes WebKit's intermediate file beside the download's file, into which it writes until the end.
    void zwischendateiEntfernen() const;

    static gboolean beiZiel(WebKitDownload* d, gchar* vorschlag, gpointer selbst) noexcept;
    static void beiFehler(WebKitDownload*, GError* fehler, gpointer selbst) noexcept;
    static void beiDaten(WebKitDownload* d, GParamSpec*, gpointer selbst) noexcept;
    static void beiAbbruchknopf(GtkButton*, gpointer selbst) noexcept;
    // Whether its end may still be reported: it has not yet ended for the delegate.
    bool laeuft() const;
    // What the view tells of a download that it calls finished.
    static Downloadschluss schluss(WebKitDownload* d);
    static void beiFertig(WebKitDownload* d, gpointer selbst) noexcept;

    Download() = default;
    // Its signal handlers carry its address: it stays where it was made.
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;
    ~Download();
};

}  // namespace wh::plattform::gtk
