// A browser window of the GTK backend: a GtkApplicationWindow whose content is a WebKitWebView, its showing and
// closing, and its loads. Sheets, page dialogs, policies and downloads have files of their own.
#include <utility>

#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/downloads.h"
#include "plattform/gtk/fenster.h"
#include "plattform/gtk/fensterlage.h"

namespace wh::plattform::gtk {

GtkFenster::Rohbau GtkFenster::bauen(GtkPlattform& plattform, const FensterParameter& parameter,
                                     WebKitWebContext* kontext, WebKitWebView* verwandte) {
    Rohbau rohbau;
    rohbau.fenster = halten(gtk_application_window_new(plattform.anwendung()));
    GtkWindow* fenster = GTK_WINDOW(rohbau.fenster.get());
    gtk_window_set_title(fenster, parameter.titel.c_str());
    gtk_window_set_resizable(fenster, TRUE);
    gtk_window_set_position(fenster, GTK_WIN_POS_CENTER);

    // Each window has settings of its own; the relation to an existing view puts the page into that view's web
    // process.
    Objekt<WebKitSettings> einstellungen = uebernehmen(webkit_settings_new());
    // The pages are the shell's own: their scripts may open windows without a user gesture.
    webkit_settings_set_javascript_can_open_windows_automatically(einstellungen.get(), TRUE);
    // Back and forward by a horizontal swipe on a touchpad or touch screen, as the user knows it from browsers.
    webkit_settings_set_enable_back_forward_navigation_gestures(einstellungen.get(), TRUE);
    // The pages are forms and tables. Composited rendering would cost every web process tens of megabytes of GL
    // buffers (in software, without a GPU) for nothing these pages need, and it makes each further window dear.
    webkit_settings_set_hardware_acceleration_policy(einstellungen.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (verwandte != nullptr) {
        rohbau.web = halten(WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", verwandte, "settings", einstellungen.get(),
                         "user-content-manager", webkit_web_view_get_user_content_manager(verwandte), nullptr)));
    } else {
        rohbau.web = halten(WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", kontext, "settings", einstellungen.get(), nullptr)));
    }
    GtkWidget* ansicht = GTK_WIDGET(rohbau.web.get());
    // The window opens on the monitor under the pointer, where the user looks; once mapped it is placed on the
    // one it appeared on.
    rohbau.wunsch = parameter.rahmen;
    const int leiste = plattform.menueleistenHoehe();
    const Rahmen rand = plattform.fensterrand();
    groesseSetzen(fenster, ansicht, parameter.rahmen, zeigermonitor(gtk_widget_get_display(rohbau.fenster.get())),
                  {rand.breite, rand.hoehe + leiste}, leiste);
    // The page fills the window above the downloads' rows; the find bar floats over it when it is open.
    GtkWidget* ueberlagerung = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(ueberlagerung), ansicht);
    gtk_widget_show(ueberlagerung);
    GtkWidget* inhalt = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(inhalt), ueberlagerung, TRUE, TRUE, 0);
    // Shown from the start: without a row it takes no room, and each row that comes shows in it.
    rohbau.downloadleiste = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(inhalt), rohbau.downloadleiste, FALSE, FALSE, 0);
    gtk_widget_show(rohbau.downloadleiste);
    gtk_container_add(GTK_CONTAINER(fenster), inhalt);
    gtk_widget_show(ansicht);
    gtk_widget_show(inhalt);
    // Realizing builds the window's menu bar and its resources now, not when the window is first shown.
    gtk_widget_realize(rohbau.fenster.get());
    maximiertWennZuGross(fenster, inhalt, parameter.rahmen);
    return rohbau;
}

GtkFenster::GtkFenster(GtkPlattform& plattform, Rohbau rohbau, FensterDelegate& delegate, bool aufAnfrage,
                       std::uint64_t nummer)
    : Fenster(plattform, delegate, aufAnfrage),
      plattform_(plattform),
      nummer_(nummer),
      fenster_(std::move(rohbau.fenster)),
      web_(std::move(rohbau.web)),
      downloadleiste_(rohbau.downloadleiste),
      aufWurzel_(rohbau.aufWurzel),
      wunsch_(rohbau.wunsch) {
    GtkWindow* fenster = GTK_WINDOW(fenster_.get());
    GtkWidget* ansicht = GTK_WIDGET(web_.get());
    g_signal_connect(fenster, "delete-event", G_CALLBACK(beiLoeschen), this);
    g_signal_connect(fenster, "focus-in-event", G_CALLBACK(beiFokus), this);
    g_signal_connect(fenster, "notify::is-active", G_CALLBACK(beiAktiv), this);
    g_signal_connect(fenster, "notify::title", G_CALLBACK(beiFenstertitel), this);
    g_signal_connect(fenster, "notify::visible", G_CALLBACK(beiFenstertitel), this);
    g_signal_connect(fenster, "notify::visible", G_CALLBACK(beiSichtbarkeit), this);
    g_signal_connect(fenster, "window-state-event", G_CALLBACK(beiFensterzustand), this);
    g_signal_connect(fenster, "map-event", G_CALLBACK(beiAbbildung), this);
    g_signal_connect(ansicht, "load-changed", G_CALLBACK(beiLaden), this);
    g_signal_connect(ansicht, "load-failed", G_CALLBACK(beiLadefehler), this);
    g_signal_connect(ansicht, "web-process-terminated", G_CALLBACK(beiProzessende), this);
    g_signal_connect(ansicht, "decide-policy", G_CALLBACK(beiEntscheidung), this);
    g_signal_connect(ansicht, "create", G_CALLBACK(beiNeuemFenster), this);
    g_signal_connect(ansicht, "ready-to-show", G_CALLBACK(beiBereit), this);
    g_signal_connect(ansicht, "script-dialog", G_CALLBACK(beiSkriptdialog), this);
    g_signal_connect(ansicht, "run-file-chooser", G_CALLBACK(beiDateiwahl), this);
    g_signal_connect(ansicht, "close", G_CALLBACK(beiSeitenschluss), this);
    g_signal_connect(ansicht, "drag-data-received", G_CALLBACK(beiAbwurfdaten), this);
    g_signal_connect(ansicht, "notify::is-web-process-responsive", G_CALLBACK(beiReaktion), this);
    g_signal_connect(ansicht, "key-press-event", G_CALLBACK(beiEingabe), this);
    g_signal_connect(ansicht, "button-press-event", G_CALLBACK(beiEingabe), this);
    browserEinrichten();
}

GtkFenster::~GtkFenster() {
    endet_ = true;
    if (titelabfrage_) {
        g_cancellable_cancel(titelabfrage_.get());
    }
    blaetterAbbrechen();
    zeitlimitAufheben();
    if (aufraeumen_ != 0) {
        g_source_remove(aufraeumen_);
    }
    for (auto& eintrag : downloads_) {
        if (!eintrag->beendet) {
            g_signal_handlers_disconnect_by_data(eintrag->download.get(), eintrag.get());
            webkit_download_cancel(eintrag->download.get());
        }
    }
    downloads_.clear();
    // Views that a page opened share the user content of this one.
    trefferHervorheben(false);
    browserAbbauen();
    g_signal_handlers_disconnect_by_data(web_.get(), this);
    g_signal_handlers_disconnect_by_data(fenster_.get(), this);
    plattform_.fensterAbgemeldet(this);
    gtk_widget_destroy(fenster_.get());
}

// ---- The window --------------------------------------------------------------------------------------------------

void GtkFenster::titelSetzen(const std::string& titel) {
    gtk_window_set_title(fenster(), titel.c_str());
}

std::string GtkFenster::titel() const {
    const char* t = gtk_window_get_title(fenster());
    return t != nullptr ? t : "";
}

bool GtkFenster::sichtbar() const {
    return gtk_widget_get_visible(fenster_.get());
}

bool GtkFenster::aktiv() const {
    return sichtbar() && gtk_window_is_active(fenster());
}

void GtkFenster::zeigen() {
    // A window in front is never a minimised one. Presenting it inside the application's activation uses the
    // launch's startup or activation token, which GTK takes from the launch for that signal, so that a window
    // manager that prevents focus stealing lets it through.
    ausgeblendet_ = false;
    gtk_window_deiconify(fenster());
    gtk_window_present(fenster());
    plattform_.fensterAktiviert(this);
    // Sheets that a page asked for while the window was hidden appear with it.
    for (auto& blatt : blaetter_) {
        gtk_window_present(GTK_WINDOW(blatt->dialog));
    }
}

void GtkFenster::verbergen() {
    if (sichtbar()) {
        gtk_widget_hide(fenster_.get());
    }
}

void GtkFenster::schliessenAnfragen() {
    schliessereignis(webProzessReagiert() ? Schliessereignis::Gewuenscht : Schliessereignis::GewuenschtOhneAntwort);
}

void GtkFenster::schliessereignis(Schliessereignis ereignis) {
    const Schliessschritt schritt = schliessSchritt(*schliessenUnterwegs_, ereignis);
    *schliessenUnterwegs_ = schritt.unterwegs;
    switch (schritt.folge) {
        case Schliessfolge::SeiteFragen:
            // The view answers with its close signal once the page lets go (at once without a page); a page that
            // objects is asked about first, and when it stays no signal comes.
            webkit_web_view_try_close(web_.get());
            break;
        case Schliessfolge::Schliessen:
            schliessenNachSeite();
            break;
        case Schliessfolge::SeiteSchliesst:
            delegate()->seiteSchliesst();
            break;
        case Schliessfolge::Keine:
        case Schliessfolge::SeiteVerlassen:
        case Schliessfolge::SeiteBleibt:
            break;
    }
}

void GtkFenster::schliessenNachSeite() {
    if (!offen()) {
        return;
    }
    if (geschuetzt("sollSchliessen", false, [&] { return delegate()->sollSchliessen(); })) {
        schliessen();
    }
}

gboolean GtkFenster::beiLoeschen(GtkWidget*, GdkEvent*, gpointer selbst) noexcept {
    // The window is only hidden here, inside its own signal: the delegate may veto, and the owner releases the
    // window later from the event loop.
    return geschuetzt("delete-event", TRUE, [&] {
        static_cast<GtkFenster*>(selbst)->schliessenAnfragen();
        return TRUE;
    });
}

gboolean GtkFenster::beiFokus(GtkWidget*, GdkEvent*, gpointer selbst) noexcept {
    return geschuetzt("focus-in-event", FALSE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        f->plattform_.fensterAktiviert(f);
        return FALSE;
    });
}

void GtkFenster::beiAktiv(GObject*, GParamSpec*, gpointer selbst) noexcept {
    geschuetzt("notify::is-active", [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        if (f->aktiv()) {
            f->plattform_.fensterAktiviert(f);
        }
    });
}

void GtkFenster::beiFenstertitel(GObject*, GParamSpec*, gpointer selbst) noexcept {
    geschuetzt("notify::title", [&] { static_cast<GtkFenster*>(selbst)->plattform_.fensterlisteGeaendert(); });
}

void GtkFenster::beiSichtbarkeit(GObject*, GParamSpec*, gpointer selbst) noexcept {
    geschuetzt("notify::visible", [&] { static_cast<GtkFenster*>(selbst)->plattform_.vollbildPruefen(); });
}

gboolean GtkFenster::beiFensterzustand(GtkWidget*, GdkEventWindowState* ereignis, gpointer selbst) noexcept {
    return geschuetzt("window-state-event", FALSE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        const bool vollbild = (ereignis->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        if (vollbild != f->vollbild_) {
            // Full screen shows the page alone, for a projector; the menus' keys work without their bar.
            gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(f->fenster()), vollbild ? FALSE : TRUE);
        }
        f->vollbild_ = vollbild;
        f->plattform_.vollbildPruefen();
        return FALSE;
    });
}

void GtkFenster::vollbildUmschalten() {
    if (vollbild_) {
        gtk_window_unfullscreen(fenster());
    } else {
        gtk_window_fullscreen(fenster());
    }
}

void GtkFenster::miniaturisieren() {
    gtk_window_iconify(fenster());
}

void GtkFenster::ausblenden() {
    ausgeblendet_ = true;
    miniaturisieren();
}

void GtkFenster::einblenden() {
    if (std::exchange(ausgeblendet_, false)) {
        gtk_window_deiconify(fenster());
    }
}

// ---- Loading -----------------------------------------------------------------------------------------------------

void GtkFenster::laden(const std::string& url, double zeitlimitSekunden) {
    zeitlimitAufheben();
    Objekt<WebKitURIRequest> anfrage = uebernehmen(webkit_uri_request_new(url.c_str()));
    webkit_web_view_load_request(web_.get(), anfrage.get());
    // WebKitGTK has no time-out per request: a load that has had no answer from the server when the time is up
    // is stopped, and the view shows what it shows for a cancelled load.
    if (zeitlimitSekunden > 0) {
        zeitlimit_ = g_timeout_add(
            static_cast<guint>(zeitlimitSekunden * 1000),
            [](gpointer selbst) noexcept -> gboolean {
                geschuetzt("load time-out", [&] {
                    auto* f = static_cast<GtkFenster*>(selbst);
                    f->zeitlimit_ = 0;
                    webkit_web_view_stop_loading(f->web_.get());
                });
                return G_SOURCE_REMOVE;
            },
            this);
    }
}

void GtkFenster::zeitlimitAufheben() {
    if (zeitlimit_ != 0) {
        g_source_remove(zeitlimit_);
        zeitlimit_ = 0;
    }
}

void GtkFenster::seiteNeuLaden() {
    webkit_web_view_reload(web_.get());
}

bool GtkFenster::webProzessReagiert() const {
    return webkit_web_view_get_is_web_process_responsive(web_.get()) != FALSE;
}

std::string GtkFenster::seitentitel() const {
    const char* t = webkit_web_view_get_title(web_.get());
    return t != nullptr ? t : "";
}

std::string GtkFenster::adresse() const {
    const char* u = webkit_web_view_get_uri(web_.get());
    return u != nullptr ? u : "";
}

void GtkFenster::beiLaden(WebKitWebView* ansicht, WebKitLoadEvent ereignis, gpointer selbst) noexcept {
    geschuetzt("load-changed", [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        // Once the first page has been committed (or its load has ended otherwise) it lives in the web process
        // that the root view started.
        if ((ereignis == WEBKIT_LOAD_COMMITTED || ereignis == WEBKIT_LOAD_FINISHED) &&
            std::exchange(f->aufWurzel_, false)) {
            f->plattform_.wurzelAbgeloest();
        }
        if (ereignis == WEBKIT_LOAD_COMMITTED) {
            f->zeitlimitAufheben();
            ++f->dokument_;
        } else if (ereignis == WEBKIT_LOAD_FINISHED) {
            f->zeitlimitAufheben();
            const char* titel = webkit_web_view_get_title(ansicht);
            if (titel != nullptr && *titel != '\0') {
                geschuetzt("navigationBeendet", [&] { f->delegate()->navigationBeendet(titel); });
            } else {
                f->seitentitelErfragen();
            }
        }
    });
}

// For a page without sub-resources WebKit reports the end of the load before the page's title has reached the
// view, which then still says "" (a commit clears it, so what it says is never the previous page's). The page
// itself knows its title at this moment; its answer counts only for the document whose load finished.
void GtkFenster::seitentitelErfragen() {
    if (!titelabfrage_) {
        titelabfrage_ = uebernehmen(g_cancellable_new());
    }
    struct Abfrage {
        GtkFenster* fenster;
        std::uint64_t dokument;
    };
    webkit_web_view_evaluate_javascript(
        web_.get(), "document.title", -1, nullptr, nullptr, titelabfrage_.get(),
        [](GObject* quelle, GAsyncResult* ergebnis, gpointer daten) noexcept {
            geschuetzt("navigationBeendet", [&] {
                std::unique_ptr<Abfrage> abfrage(static_cast<Abfrage*>(daten));
                Fehler fehler;
                Objekt<JSCValue> wert = uebernehmen(
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(quelle), ergebnis, fehler.zeiger()));
                // Cancelled: the window is gone.
                if (g_error_matches(fehler.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                    return;
                }
                GtkFenster* f = abfrage->fenster;
                if (abfrage->dokument != f->dokument_) {
                    return;
                }
                std::string titel;
                if (wert && jsc_value_is_string(wert.get())) {
                    Text text(jsc_value_to_string(wert.get()));
                    titel = text ? text.get() : "";
                }
                f->delegate()->navigationBeendet(titel);
            });
        },
        new Abfrage{this, dokument_});
}

gboolean GtkFenster::beiLadefehler(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer selbst) noexcept {
    return geschuetzt("load-failed", FALSE, [&] {
        static_cast<GtkFenster*>(selbst)->zeitlimitAufheben();
        return FALSE;
    });
}

void GtkFenster::beiProzessende(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer selbst) noexcept {
    geschuetzt("webProzessBeendet", [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        f->schliessereignis(Schliessereignis::ProzessEnde);
        f->prozessEndeMelden();
    });
}

// WebKit tells it for a pop-up once its page can be shown, and again after a crash of its web process.
void GtkFenster::beiBereit(WebKitWebView*, gpointer selbst) noexcept {
    geschuetzt("ready-to-show", [&] { static_cast<GtkFenster*>(selbst)->bereitMelden(); });
}

}  // namespace wh::plattform::gtk
