// A browser window of the GTK backend: a GtkApplicationWindow whose content is a WebKitWebView, and the
// translation of the view's signals into the calls of its delegate.
#include <glib/gstdio.h>

#include <algorithm>
#include <utility>

#include "plattform/gtk/intern.h"

namespace wh::plattform::gtk {

// A download that runs in this window's view, with the number its delegate knows it by.
struct GtkFenster::Download {
    GtkFenster* fenster;
    DownloadKennung kennung;
    Objekt<WebKitDownload> download;
    std::string ziel;
    bool fehlgeschlagen = false;
    bool beendet = false;

    static gboolean beiZiel(WebKitDownload* d, gchar* vorschlag, gpointer selbst) {
        return geschuetzt("decide-destination", TRUE, [&] {
            auto* eintrag = static_cast<Download*>(selbst);
            bool entschieden = geschuetzt("downloadZiel", false, [&] {
                std::string ziel =
                    eintrag->fenster->delegate_.downloadZiel(eintrag->kennung, vorschlag ? vorschlag : "");
                // An existing file is never replaced; the name was chosen free, and a race makes the download fail.
                webkit_download_set_allow_overwrite(d, FALSE);
                webkit_download_set_destination(d, ziel.c_str());
                eintrag->ziel = ziel;
                return true;
            });
            if (!entschieden) {
                webkit_download_cancel(d);
            }
            return TRUE;
        });
    }

    static void beiFehler(WebKitDownload*, GError* fehler, gpointer selbst) {
        geschuetzt("download failed", [&] {
            auto* eintrag = static_cast<Download*>(selbst);
            eintrag->fehlgeschlagen = true;
            eintrag->fenster->delegate_.downloadFehlgeschlagen(eintrag->kennung,
                                                               fehler != nullptr ? fehler->message : "");
        });
    }

    // WebKitGTK reports a body that the server cut short as finished: the end of the connection counts as the
    // end of the body. The download is whole only when as many bytes arrived as the response announced. A
    // length said of an encoded body counts the encoded bytes, so it tells nothing about the decoded ones.
    static std::optional<std::string> unvollstaendig(WebKitDownload* d) {
        WebKitURIResponse* antwort = webkit_download_get_response(d);
        SoupMessageHeaders* kopf = antwort != nullptr ? webkit_uri_response_get_http_headers(antwort) : nullptr;
        if (kopf == nullptr || soup_message_headers_get_encoding(kopf) != SOUP_ENCODING_CONTENT_LENGTH) {
            return std::nullopt;
        }
        const char* kodierung = soup_message_headers_get_one(kopf, "Content-Encoding");
        if (kodierung != nullptr && g_ascii_strcasecmp(kodierung, "identity") != 0) {
            return std::nullopt;
        }
        auto angekuendigt = static_cast<guint64>(soup_message_headers_get_content_length(kopf));
        guint64 erhalten = webkit_download_get_received_data_length(d);
        if (erhalten >= angekuendigt) {
            return std::nullopt;
        }
        return "Die Netzwerkverbindung wurde unterbrochen: " + std::to_string(erhalten) + " von " +
               std::to_string(angekuendigt) + " Bytes sind angekommen.";
    }

    // WebKit reports "finished" after "failed" as well; the delegate hears only one of them.
    static void beiFertig(WebKitDownload* d, gpointer selbst) {
        geschuetzt("finished", [&] {
            auto* eintrag = static_cast<Download*>(selbst);
            eintrag->beendet = true;
            if (!eintrag->fehlgeschlagen) {
                if (auto fehler = unvollstaendig(d)) {
                    // A failed download leaves no file under its name, as WebKit's own failures do not either; the
                    // file is this download's, because it may not replace one.
                    eintrag->fehlgeschlagen = true;
                    if (!eintrag->ziel.empty()) {
                        g_unlink(eintrag->ziel.c_str());
                    }
                    geschuetzt("download cut short",
                               [&] { eintrag->fenster->delegate_.downloadFehlgeschlagen(eintrag->kennung, *fehler); });
                } else {
                    geschuetzt("download finished",
                               [&] { eintrag->fenster->delegate_.downloadFertig(eintrag->kennung); });
                }
            }
            eintrag->fenster->downloadsAufraeumen();
        });
    }

    ~Download() { g_signal_handlers_disconnect_by_data(download.get(), this); }
};

// A script dialog of the page, referenced until it is answered. It is closed exactly once: by the answer, or
// with the negative answer when nobody answered.
struct GtkFenster::Zustand {
    struct Skriptdialog {
        WebKitScriptDialog* dialog;
        explicit Skriptdialog(WebKitScriptDialog* d) : dialog(webkit_script_dialog_ref(d)) {}
        Skriptdialog(const Skriptdialog&) = delete;
        Skriptdialog& operator=(const Skriptdialog&) = delete;
        void schliessen() {
            if (dialog != nullptr) {
                webkit_script_dialog_close(dialog);
                webkit_script_dialog_unref(std::exchange(dialog, nullptr));
            }
        }
        ~Skriptdialog() { schliessen(); }
    };

    struct Dateiwahlanfrage {
        WebKitFileChooserRequest* anfrage;
        explicit Dateiwahlanfrage(WebKitFileChooserRequest* a)
            : anfrage(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(a))) {}
        Dateiwahlanfrage(const Dateiwahlanfrage&) = delete;
        Dateiwahlanfrage& operator=(const Dateiwahlanfrage&) = delete;
        void antworten(const Dateiwahl& wahl) {
            if (anfrage == nullptr) {
                return;
            }
            if (wahl && !wahl->empty()) {
                std::vector<const char*> pfade;
                for (const std::string& p : *wahl) {
                    pfade.push_back(p.c_str());
                }
                pfade.push_back(nullptr);
                webkit_file_chooser_request_select_files(anfrage, pfade.data());
            } else {
                webkit_file_chooser_request_cancel(anfrage);
            }
            g_object_unref(std::exchange(anfrage, nullptr));
        }
        ~Dateiwahlanfrage() { antworten(std::nullopt); }
    };
};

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
    webkit_settings_set_javascript_can_open_windows_automatically(einstellungen.get(), parameter.skripteOeffnenFenster);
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
    // The content, not the frame, has the minimum and the default size; the menu bar comes on top.
    gtk_widget_set_size_request(ansicht, static_cast<int>(parameter.minBreite), static_cast<int>(parameter.minHoehe));
    gtk_window_set_default_size(fenster, static_cast<int>(parameter.rahmen.breite),
                                static_cast<int>(parameter.rahmen.hoehe) + plattform.menueleistenHoehe());
    gtk_container_add(GTK_CONTAINER(fenster), ansicht);
    gtk_widget_show(ansicht);
    // Realizing builds the window's menu bar and its resources now, not when the window is first shown.
    gtk_widget_realize(rohbau.fenster.get());
    return rohbau;
}

GtkFenster::GtkFenster(GtkPlattform& plattform, Rohbau rohbau, FensterDelegate& delegate, bool aufAnfrage,
                       std::uint64_t nummer)
    : plattform_(plattform),
      delegate_(delegate),
      nummer_(nummer),
      fenster_(std::move(rohbau.fenster)),
      web_(std::move(rohbau.web)),
      bereit_(!aufAnfrage),
      aufWurzel_(rohbau.aufWurzel) {
    GtkWindow* fenster = GTK_WINDOW(fenster_.get());
    GtkWidget* ansicht = GTK_WIDGET(web_.get());
    g_signal_connect(fenster, "delete-event", G_CALLBACK(beiLoeschen), this);
    g_signal_connect(fenster, "focus-in-event", G_CALLBACK(beiFokus), this);
    g_signal_connect(fenster, "notify::is-active", G_CALLBACK(beiAktiv), this);
    g_signal_connect(fenster, "notify::title", G_CALLBACK(beiFenstertitel), this);
    g_signal_connect(fenster, "notify::visible", G_CALLBACK(beiFenstertitel), this);
    g_signal_connect(fenster, "window-state-event", G_CALLBACK(beiFensterzustand), this);
    g_signal_connect(ansicht, "load-changed", G_CALLBACK(beiLaden), this);
    g_signal_connect(ansicht, "load-failed", G_CALLBACK(beiLadefehler), this);
    g_signal_connect(ansicht, "web-process-terminated", G_CALLBACK(beiProzessende), this);
    g_signal_connect(ansicht, "decide-policy", G_CALLBACK(beiEntscheidung), this);
    g_signal_connect(ansicht, "create", G_CALLBACK(beiNeuemFenster), this);
    g_signal_connect(ansicht, "ready-to-show", G_CALLBACK(beiBereit), this);
    g_signal_connect(ansicht, "script-dialog", G_CALLBACK(beiSkriptdialog), this);
    g_signal_connect(ansicht, "run-file-chooser", G_CALLBACK(beiDateiwahl), this);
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

void GtkFenster::nachVorne() {
    geschlossen_ = false;
    gewuenscht_ = true;
    if (bereit_) {
        zeigen();
    }
}

void GtkFenster::zeigen() {
    gtk_window_present(fenster());
    plattform_.fensterAktiviert(this);
    // Sheets that a page asked for while the window was hidden appear with it.
    for (auto& blatt : blaetter_) {
        gtk_window_present(GTK_WINDOW(blatt->dialog));
    }
}

void GtkFenster::schliessen() {
    bool offen = sichtbar() || (gewuenscht_ && !geschlossen_);
    geschlossen_ = true;
    gewuenscht_ = false;
    blaetterAbbrechen();
    if (sichtbar()) {
        gtk_widget_hide(fenster_.get());
    }
    if (offen) {
        geschuetzt("wirdGeschlossen", [&] { delegate_.wirdGeschlossen(); });
    }
}

void GtkFenster::schliessenAnfragen() {
    if (geschuetzt("sollSchliessen", false, [&] { return delegate_.sollSchliessen(); })) {
        schliessen();
    }
}

gboolean GtkFenster::beiLoeschen(GtkWidget*, GdkEvent*, gpointer selbst) {
    // The window is only hidden here, inside its own signal: the delegate may veto, and the owner releases the
    // window later from the event loop.
    return geschuetzt("delete-event", TRUE, [&] {
        static_cast<GtkFenster*>(selbst)->schliessenAnfragen();
        return TRUE;
    });
}

gboolean GtkFenster::beiFokus(GtkWidget*, GdkEvent*, gpointer selbst) {
    return geschuetzt("focus-in-event", FALSE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        f->plattform_.fensterAktiviert(f);
        return FALSE;
    });
}

void GtkFenster::beiAktiv(GObject*, GParamSpec*, gpointer selbst) {
    geschuetzt("notify::is-active", [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        if (f->aktiv()) {
            f->plattform_.fensterAktiviert(f);
        }
    });
}

void GtkFenster::beiFenstertitel(GObject*, GParamSpec*, gpointer selbst) {
    geschuetzt("notify::title", [&] { static_cast<GtkFenster*>(selbst)->plattform_.fensterlisteGeaendert(); });
}

gboolean GtkFenster::beiFensterzustand(GtkWidget*, GdkEventWindowState* ereignis, gpointer selbst) {
    return geschuetzt("window-state-event", FALSE, [&] {
        static_cast<GtkFenster*>(selbst)->vollbild_ = (ereignis->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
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

// ---- Sheets ------------------------------------------------------------------------------------------------------

void GtkFenster::blattOeffnen(GtkWidget* dialog, std::function<std::function<void()>(int)> ende) {
    if (endet_) {
        std::function<void()> danach = ende(abgebrochen);
        gtk_widget_destroy(dialog);
        plattform_.spaeter(std::move(danach));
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

void GtkFenster::beiBlattantwort(GtkDialog* dialog, gint antwort, gpointer selbst) {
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
            [](gpointer selbst) -> gboolean {
                auto* f = static_cast<GtkFenster*>(selbst);
                f->zeitlimit_ = 0;
                webkit_web_view_stop_loading(f->web_.get());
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

void GtkFenster::neuLaden() {
    webkit_web_view_reload(web_.get());
}

std::string GtkFenster::seitentitel() const {
    const char* t = webkit_web_view_get_title(web_.get());
    return t != nullptr ? t : "";
}

std::string GtkFenster::adresse() const {
    const char* u = webkit_web_view_get_uri(web_.get());
    return u != nullptr ? u : "";
}

void GtkFenster::beiLaden(WebKitWebView* ansicht, WebKitLoadEvent ereignis, gpointer selbst) {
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
                geschuetzt("navigationBeendet", [&] { f->delegate_.navigationBeendet(titel); });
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
        [](GObject* quelle, GAsyncResult* ergebnis, gpointer daten) {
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
                f->delegate_.navigationBeendet(titel);
            });
        },
        new Abfrage{this, dokument_});
}

gboolean GtkFenster::beiLadefehler(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer selbst) {
    return geschuetzt("load-failed", FALSE, [&] {
        static_cast<GtkFenster*>(selbst)->zeitlimitAufheben();
        return FALSE;
    });
}

void GtkFenster::beiProzessende(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer selbst) {
    geschuetzt("webProzessBeendet", [&] { static_cast<GtkFenster*>(selbst)->delegate_.webProzessBeendet(); });
}

// ---- Decisions ---------------------------------------------------------------------------------------------------

gboolean GtkFenster::beiEntscheidung(WebKitWebView*, WebKitPolicyDecision* entscheidung, WebKitPolicyDecisionType typ,
                                     gpointer selbst) {
    return geschuetzt("decide-policy", FALSE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        if (typ == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* antwortEntscheidung = WEBKIT_RESPONSE_POLICY_DECISION(entscheidung);
            WebKitURIResponse* antwort = webkit_response_policy_decision_get_response(antwortEntscheidung);
            Antwort a;
            SoupMessageHeaders* kopf = webkit_uri_response_get_http_headers(antwort);
            a.http = kopf != nullptr;
            if (kopf != nullptr) {
                if (const char* wert = soup_message_headers_get_one(kopf, "Content-Disposition")) {
                    a.contentDisposition = wert;
                }
            }
            a.zeigbar = webkit_response_policy_decision_is_mime_type_supported(antwortEntscheidung);
            Antwortentscheidung e = geschuetzt("antwortEntscheiden", Antwortentscheidung::Erlauben,
                                               [&] { return f->delegate_.antwortEntscheiden(a); });
            if (e == Antwortentscheidung::Herunterladen) {
                webkit_policy_decision_download(entscheidung);
            } else {
                webkit_policy_decision_use(entscheidung);
            }
            return TRUE;
        }
        // Links with target=_blank come as a new-window action; allowed, WebKit goes on to "create".
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung);
        WebKitNavigationAction* aktion = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
        Navigationsaktion na;
        if (uri != nullptr) {
            na.url = uri;
        }
        Navigationsentscheidung e = geschuetzt("navigationEntscheiden", Navigationsentscheidung::Abbrechen,
                                               [&] { return f->delegate_.navigationEntscheiden(na); });
        switch (e) {
            case Navigationsentscheidung::Abbrechen:
                webkit_policy_decision_ignore(entscheidung);
                break;
            case Navigationsentscheidung::Erlauben:
                webkit_policy_decision_use(entscheidung);
                break;
            case Navigationsentscheidung::Herunterladen:
                webkit_policy_decision_download(entscheidung);
                break;
        }
        return TRUE;
    });
}

GtkWidget* GtkFenster::beiNeuemFenster(WebKitWebView* ansicht, WebKitNavigationAction* aktion, gpointer selbst) {
    return geschuetzt("create", static_cast<GtkWidget*>(nullptr), [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
        std::optional<std::string> url;
        if (uri != nullptr && *uri != '\0') {
            url = uri;
        }
        GtkWebKonfig konfig(ansicht);
        Fenster* neues = geschuetzt("neuesFenster", static_cast<Fenster*>(nullptr),
                                    [&] { return f->delegate_.neuesFenster(konfig, url); });
        GtkFenster* gtkNeues = neues != nullptr ? alsGtk(*neues) : nullptr;
        // The owner of the new window holds its view; WebKit only loads the page into it.
        return gtkNeues != nullptr ? GTK_WIDGET(gtkNeues->webansicht()) : nullptr;
    });
}

void GtkFenster::beiBereit(WebKitWebView*, gpointer selbst) {
    geschuetzt("ready-to-show", [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        if (f->bereit_) {
            return;
        }
        f->bereit_ = true;
        if (f->gewuenscht_ && !f->geschlossen_) {
            f->zeigen();
        }
    });
}

// ---- Page dialogs --------------------------------------------------------------------------------------------------

gboolean GtkFenster::beiSkriptdialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer selbst) {
    return geschuetzt("script-dialog", TRUE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        WebKitScriptDialogType typ = webkit_script_dialog_get_dialog_type(dialog);
        if (typ == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
            // The shell never asks before a page is left.
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
            return TRUE;
        }
        std::string text = webkit_script_dialog_get_message(dialog);
        auto offen = std::make_shared<Zustand::Skriptdialog>(dialog);
        switch (typ) {
            case WEBKIT_SCRIPT_DIALOG_ALERT:
                f->delegate_.seitenAlarm(text, [offen] { offen->schliessen(); });
                break;
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
                f->delegate_.seitenBestaetigung(text, [offen](bool ja) {
                    if (offen->dialog != nullptr) {
                        webkit_script_dialog_confirm_set_confirmed(offen->dialog, ja);
                    }
                    offen->schliessen();
                });
                break;
            case WEBKIT_SCRIPT_DIALOG_PROMPT: {
                const char* vorgabe = webkit_script_dialog_prompt_get_default_text(dialog);
                std::optional<std::string> v;
                if (vorgabe != nullptr && *vorgabe != '\0') {
                    v = vorgabe;
                }
                f->delegate_.seitenEingabe(text, v, [offen](std::optional<std::string> eingabe) {
                    // Without a text the page's prompt() answers null.
                    if (offen->dialog != nullptr && eingabe) {
                        webkit_script_dialog_prompt_set_text(offen->dialog, eingabe->c_str());
                    }
                    offen->schliessen();
                });
                break;
            }
            default:
                break;
        }
        return TRUE;
    });
}

gboolean GtkFenster::beiDateiwahl(WebKitWebView*, WebKitFileChooserRequest* anfrage, gpointer selbst) {
    return geschuetzt("run-file-chooser", TRUE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        auto offen = std::make_shared<Zustand::Dateiwahlanfrage>(anfrage);
        bool mehrere = webkit_file_chooser_request_get_select_multiple(anfrage);
        f->delegate_.seitenDateiauswahl(mehrere, [offen](Dateiwahl wahl) { offen->antworten(wahl); });
        return TRUE;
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
    DownloadKennung kennung = eintrag->kennung;
    downloads_.push_back(std::move(eintrag));
    geschuetzt("download started", [&] { delegate_.downloadBegonnen(kennung); });
}

void GtkFenster::downloadsAufraeumen() {
    // Ended downloads are dropped from the idle loop, not from inside their own signal.
    if (aufraeumen_ != 0) {
        return;
    }
    aufraeumen_ = g_idle_add(
        [](gpointer selbst) -> gboolean {
            auto* f = static_cast<GtkFenster*>(selbst);
            f->aufraeumen_ = 0;
            std::erase_if(f->downloads_, [](const auto& d) { return d->beendet; });
            return G_SOURCE_REMOVE;
        },
        this);
}

}  // namespace wh::plattform::gtk
