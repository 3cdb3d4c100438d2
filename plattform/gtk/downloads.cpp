// Downloads of the GTK backend: a download that a view started, its destination, its end, and the name limit that
// WebKitGTK's intermediate file sets.
#include <glib/gstdio.h>

#include <cstdint>
#include <string>
#include <utility>

#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/downloads.h"
#include "plattform/gtk/fenster.h"

namespace wh::plattform::gtk {

std::size_t GtkPlattform::downloadNamensgrenze(const std::string& ordner) {
    // WebKitGTK writes a download into "<name>.wkdownload" beside its destination and renames it at the end.
    constexpr std::size_t zwischenendung = std::char_traits<char>::length(".wkdownload");
    std::size_t grenze = Plattform::downloadNamensgrenze(ordner);
    return grenze > zwischenendung ? grenze - zwischenendung : 1;
}

void GtkPlattform::beiDownload(WebKitWebContext*, WebKitDownload* download, gpointer selbst) noexcept {
    geschuetzt("download-started", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        WebKitWebView* ansicht = webkit_download_get_web_view(download);
        for (GtkFenster* f : p->fenster_) {
            if (f->webansicht() == ansicht) {
                f->downloadBegonnen(download);
                return;
            }
        }
    });
}

GtkFenster::Download::~Download() {
    g_signal_handlers_disconnect_by_data(download.get(), this);
    if (zeile != nullptr) {
        gtk_widget_destroy(zeile);
    }
}

void GtkFenster::Download::zwischendateiEntfernen() const {
    if (!ziel.empty()) {
        g_unlink((ziel + ".wkdownload").c_str());
    }
}

gboolean GtkFenster::Download::beiZiel(WebKitDownload* d, gchar* vorschlag, gpointer selbst) noexcept {
    return geschuetzt("decide-destination", TRUE, [&] {
        auto* eintrag = static_cast<Download*>(selbst);
        bool entschieden = geschuetzt("downloadZiel", false, [&] {
            std::string gewaehlt = eintrag->fenster->downloadZielErfragen(eintrag->kennung, vorschlag ? vorschlag : "");
            // An existing file is never replaced; the name was chosen free, and a race makes the download fail.
            webkit_download_set_allow_overwrite(d, FALSE);
            webkit_download_set_destination(d, gewaehlt.c_str());
            eintrag->ziel = gewaehlt;
            return true;
        });
        if (!entschieden) {
            webkit_download_cancel(d);
        }
        return TRUE;
    });
}

bool GtkFenster::Download::laeuft() const {
    return fenster->downloadLaeuft(kennung);
}

void GtkFenster::Download::beiFehler(WebKitDownload*, GError* fehler, gpointer selbst) noexcept {
    geschuetzt("download failed", [&] {
        auto* eintrag = static_cast<Download*>(selbst);
        if (!eintrag->laeuft()) {
            return;
        }
        Downloadschluss schluss;
        schluss.abgebrochen = g_error_matches(fehler, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
        schluss.fehler = fehler != nullptr ? fehler->message : "";
        const Downloadende ende = downloadEnde(schluss);
        if (ende.ausgang == Downloadausgang::Abgebrochen) {
            // A cancelled download leaves nothing of WebKit's, whatever it has written of it so far.
            eintrag->zwischendateiEntfernen();
        }
        eintrag->fenster->downloadEndeMelden(eintrag->kennung, ende);
    });
}

void GtkFenster::Download::beiDaten(WebKitDownload* d, GParamSpec*, gpointer selbst) noexcept {
    geschuetzt("download progress", [&] {
        auto* eintrag = static_cast<Download*>(selbst);
        WebKitURIResponse* antwort = webkit_download_get_response(d);
        const guint64 gesamt = antwort != nullptr ? webkit_uri_response_get_content_length(antwort) : 0;
        eintrag->fenster->downloadFortschrittMelden(eintrag->kennung, webkit_download_get_received_data_length(d),
                                                    gesamt);
    });
}

void GtkFenster::Download::beiAbbruchknopf(GtkButton*, gpointer selbst) noexcept {
    geschuetzt("download cancel", [&] {
        auto* eintrag = static_cast<Download*>(selbst);
        if (!eintrag->beendet && eintrag->laeuft()) {
            webkit_download_cancel(eintrag->download.get());
        }
    });
}

// WebKitGTK reports a body that the server cut short as finished; libsoup's headers tell how the body was sent.
Downloadschluss GtkFenster::Download::schluss(WebKitDownload* d) {
    Downloadschluss schluss;
    schluss.erhalten = webkit_download_get_received_data_length(d);
    WebKitURIResponse* antwort = webkit_download_get_response(d);
    SoupMessageHeaders* kopf = antwort != nullptr ? webkit_uri_response_get_http_headers(antwort) : nullptr;
    if (kopf == nullptr) {
        return schluss;
    }
    if (soup_message_headers_get_encoding(kopf) == SOUP_ENCODING_CONTENT_LENGTH) {
        schluss.laenge = static_cast<std::uint64_t>(soup_message_headers_get_content_length(kopf));
    }
    if (const char* kodierung = soup_message_headers_get_one(kopf, "Content-Encoding")) {
        schluss.kodierung = kodierung;
    }
    return schluss;
}

// WebKit reports "finished" after "failed" as well; the window hands on only the first end.
void GtkFenster::Download::beiFertig(WebKitDownload* d, gpointer selbst) noexcept {
    geschuetzt("finished", [&] {
        auto* eintrag = static_cast<Download*>(selbst);
        eintrag->beendet = true;
        GtkFenster* f = eintrag->fenster;
        if (eintrag->laeuft()) {
            // WebKit has moved its intermediate file to the final name by now; of a download cut short, the
            // window's report removes that file.
            const Downloadende ende = downloadEnde(schluss(d));
            geschuetzt("download end", [&] { f->downloadEndeMelden(eintrag->kennung, ende); });
        }
        f->downloadsAufraeumen();
    });
}

// ---- Downloads ---------------------------------------------------------------------------------------------------

void GtkFenster::downloadBegonnen(WebKitDownload* download) {
    auto eintrag = std::make_unique<Download>();
    eintrag->fenster = this;
    eintrag->kennung = plattform_.naechsteDownloadKennung();
    eintrag->download = Objekt<WebKitDownload>(WEBKIT_DOWNLOAD(g_object_ref(download)));
    g_signal_connect(download, "decide-destination", G_CALLBACK(Download::beiZiel), eintrag.get());
    g_signal_connect(download, "failed", G_CALLBACK(Download::beiFehler), eintrag.get());
    g_signal_connect(download, "finished", G_CALLBACK(Download::beiFertig), eintrag.get());
    g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(Download::beiDaten), eintrag.get());
    DownloadKennung kennung = eintrag->kennung;
    downloads_.push_back(std::move(eintrag));
    geschuetzt("download started", [&] { downloadBegonnenMelden(kennung); });
}

GtkFenster::Download* GtkFenster::downloadMit(DownloadKennung kennung) {
    for (const auto& eintrag : downloads_) {
        if (eintrag->kennung == kennung) {
            return eintrag.get();
        }
    }
    return nullptr;
}

void GtkFenster::downloadZeigen(DownloadKennung kennung, const Downloadzeile& inhalt) {
    Download* eintrag = downloadMit(kennung);
    if (eintrag == nullptr) {
        return;
    }
    if (eintrag->zeile == nullptr) {
        eintrag->zeile = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_container_set_border_width(GTK_CONTAINER(eintrag->zeile), 4);
        eintrag->text = gtk_label_new(nullptr);
        gtk_label_set_ellipsize(GTK_LABEL(eintrag->text), PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_xalign(GTK_LABEL(eintrag->text), 0);
        gtk_box_pack_start(GTK_BOX(eintrag->zeile), eintrag->text, TRUE, TRUE, 0);
        GtkWidget* knopf = gtk_button_new_with_label(inhalt.knopf.c_str());
        g_signal_connect(knopf, "clicked", G_CALLBACK(Download::beiAbbruchknopf), eintrag);
        gtk_box_pack_end(GTK_BOX(eintrag->zeile), knopf, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(downloadleiste_), eintrag->zeile, FALSE, FALSE, 0);
        gtk_widget_show_all(eintrag->zeile);
    }
    gtk_label_set_text(GTK_LABEL(eintrag->text), inhalt.text.c_str());
}

void GtkFenster::downloadAusblenden(DownloadKennung kennung) {
    Download* eintrag = downloadMit(kennung);
    if (eintrag != nullptr && eintrag->zeile != nullptr) {
        gtk_widget_destroy(std::exchange(eintrag->zeile, nullptr));
        eintrag->text = nullptr;
    }
}

void GtkFenster::downloadStoppen(DownloadKennung kennung) {
    Download* eintrag = downloadMit(kennung);
    if (eintrag == nullptr || eintrag->beendet) {
        return;
    }
    // This runs on the program's way out, where WebKit's own processes may be gone already (the session's end sends
    // SIGTERM to all of them at once): WebKit's cancel then dereferences the torn-down download (SEGV at 0x18),
    // and so did its dispatch in a nested run of the event loop. Neither is done: the download's handlers are
    // dropped and its intermediate file removed, so that nothing can be renamed to the final name; the network
    // process ends with the program's connection. Nothing more is told of it, and the window counts it cancelled.
    g_signal_handlers_disconnect_by_data(eintrag->download.get(), eintrag);
    eintrag->beendet = true;
    eintrag->zwischendateiEntfernen();
    downloadsAufraeumen();
}

bool GtkFenster::ereignisseAbwarten(std::chrono::steady_clock::time_point) {
    // The event loop is not run under WebKit on the way out (see downloadStoppen), and a stopped download tells
    // nothing more.
    return false;
}

void GtkFenster::downloadsAufraeumen() {
    // Ended downloads are dropped from the idle loop, not from inside their own signal.
    if (aufraeumen_ != 0) {
        return;
    }
    aufraeumen_ = g_idle_add(
        [](gpointer selbst) noexcept -> gboolean {
            auto* f = static_cast<GtkFenster*>(selbst);
            f->aufraeumen_ = 0;
            geschuetzt("downloads cleanup",
                       [&] { std::erase_if(f->downloads_, [](const auto& d) noexcept { return d->beendet; }); });
            return G_SOURCE_REMOVE;
        },
        this);
}

}  // namespace wh::plattform::gtk
