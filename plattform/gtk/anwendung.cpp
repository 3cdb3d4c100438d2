// The application side of the GTK backend: the GtkApplication and its loop, the session's signals, the key window,
// the deferred tasks and the factory.
#include <glib-unix.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <utility>

#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/farbschema.h"
#include "plattform/gtk/fenster.h"

namespace wh::plattform::gtk {

bool istDatei(const std::string& pfad) {
    struct stat info {};
    return stat(pfad.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ausnahmeMelden(const char* wo) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        g_critical("%s: %s", wo, e.what());
    } catch (...) {
        g_critical("%s: unbekannte Ausnahme", wo);
    }
}

std::string ohneMnemonik(const std::string& text) {
    std::string ergebnis;
    for (char c : text) {
        ergebnis += c;
        if (c == '_') {
            ergebnis += '_';
        }
    }
    return ergebnis;
}

std::string mitMnemonik(const std::string& text, std::optional<std::size_t> stelle) {
    if (!stelle) {
        return ohneMnemonik(text);
    }
    return ohneMnemonik(text.substr(0, *stelle)) + "_" + ohneMnemonik(text.substr(*stelle));
}

std::vector<std::string> mitMnemoniken(const std::vector<std::string>& titel) {
    const std::vector<std::optional<std::size_t>> stellen = zugriffstasten(titel);
    std::vector<std::string> beschriftungen;
    for (std::size_t i = 0; i < titel.size(); ++i) {
        beschriftungen.push_back(mitMnemonik(titel[i], stellen[i]));
    }
    return beschriftungen;
}

std::vector<std::string> zeilenbeschriftungen(const Menue& menue) {
    std::vector<std::string> titel;
    for (const Menuezeile& punkt : menue.punkte) {
        titel.push_back(punkt.trenner ? std::string() : punkt.titel);
    }
    return mitMnemoniken(titel);
}

GtkFenster* alsGtk(Fenster& fenster) {
    return dynamic_cast<GtkFenster*>(&fenster);
}

std::unique_ptr<Plattform> erzeugen(Optionen optionen) {
    return std::make_unique<GtkPlattform>(std::move(optionen));
}

GtkPlattform::GtkPlattform(Optionen optionen) : optionen_(std::move(optionen)) {
    // The program name becomes the window class, so that desktops match the windows to the desktop entry of the
    // same name; it must be set before GTK starts.
    g_set_prgname(optionen_.identitaet.anwendungsId.c_str());
    g_set_application_name(optionen_.identitaet.name.c_str());
    // Without a session bus GApplication runs as a plain, non-unique application instead of failing.
    GApplicationFlags flags = optionen_.einzigeInstanz ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
    anwendung_ = uebernehmen(gtk_application_new(optionen_.identitaet.anwendungsId.c_str(), flags));
    g_object_set(anwendung_.get(), "register-session", TRUE, nullptr);
    wachhalter_ =
        std::make_unique<Wachhalter>(anwendung_.get(), optionen_.identitaet.name, optionen_.beschriftungen.vollbild);
    g_signal_connect(anwendung_.get(), "startup", G_CALLBACK(beiStart), this);
    g_signal_connect(anwendung_.get(), "activate", G_CALLBACK(beiAktivierung), this);
    g_signal_connect(anwendung_.get(), "shutdown", G_CALLBACK(beiEnde), this);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        signalquellen_.push_back(g_unix_signal_add(signal, beiSignal, this));
    }
}

GtkPlattform::~GtkPlattform() {
    if (eingabeGefiltert_) {
        gdk_event_handler_set(
            +[](GdkEvent* ereignis, gpointer) noexcept { gtk_main_do_event(ereignis); }, nullptr, nullptr);
    }
    for (guint quelle : signalquellen_) {
        g_source_remove(quelle);
    }
    if (symbolAbbruch_) {
        g_cancellable_cancel(symbolAbbruch_.get());
    }
    if (ueber_ != nullptr) {
        gtk_widget_destroy(ueber_);
    }
    if (kontext_ != nullptr) {
        g_signal_handlers_disconnect_by_data(kontext_, this);
    }
    if (wurzelFreigabe_ != 0) {
        g_source_remove(wurzelFreigabe_);
    }
    if (vorrat_) {
        gtk_widget_destroy(vorrat_->rohbau.fenster.get());
        vorrat_.reset();
    }
    if (spurlos_) {
        g_signal_handlers_disconnect_by_data(spurlos_.get(), this);
    }
    spurlos_.reset();
    wurzel_.reset();
    hauptmenueEntfernen();
    if (mitteilungsGaktion_) {
        g_signal_handlers_disconnect_by_data(mitteilungsGaktion_.get(), this);
        g_action_map_remove_action(G_ACTION_MAP(anwendung_.get()), "mitteilung");
    }
    g_signal_handlers_disconnect_by_data(anwendung_.get(), this);
}

// ---- Application and loop --------------------------------------------------------------------------------------

void GtkPlattform::registrieren() {
    GApplication* app = G_APPLICATION(anwendung_.get());
    if (g_application_get_is_registered(app)) {
        return;
    }
    Fehler fehler;
    if (!g_application_register(app, nullptr, fehler.zeiger())) {
        g_warning("Anwendung nicht registriert: %s", fehler.text());
    }
}

void GtkPlattform::beiStart(GApplication* app, gpointer selbst) noexcept {
    geschuetzt("startup", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        // Closing the last window must never end the application.
        g_application_hold(app);
        p->symbolLaden();
        p->fensterwahlEinrichten();
        p->farbschema_ = std::make_unique<GtkFarbschema>();
    });
}

std::string GtkPlattform::symbolpfad() const {
    std::string symbol = optionen_.ressourcen + "/" + optionen_.identitaet.symbol;
    return istDatei(symbol) ? symbol : std::string();
}

// Rendering the icon from its SVG (the renderer's library loaded on first use) takes milliseconds that the start's
// own path would wait for, on the main thread even from an idle: the pixbuf loader renders it on a thread of its own.
void GtkPlattform::symbolLaden() {
    const std::string symbol = symbolpfad();
    if (symbol.empty()) {
        return;
    }
    Objekt<GFile> datei = uebernehmen(g_file_new_for_path(symbol.c_str()));
    Objekt<GFileInputStream> strom = uebernehmen(g_file_read(datei.get(), nullptr, nullptr));
    if (!strom) {
        return;
    }
    symbolAbbruch_ = uebernehmen(g_cancellable_new());
    gdk_pixbuf_new_from_stream_async(
        G_INPUT_STREAM(strom.get()), symbolAbbruch_.get(),
        [](GObject*, GAsyncResult* ergebnis, gpointer) noexcept {
            geschuetzt("icon", [&] {
                Fehler fehler;
                Objekt<GdkPixbuf> bild = uebernehmen(gdk_pixbuf_new_from_stream_finish(ergebnis, fehler.zeiger()));
                // Cancelled: the platform is gone. An icon that cannot be rendered leaves the toolkit's own.
                if (!bild) {
                    return;
                }
                gtk_window_set_default_icon(bild.get());
                // GTK hands its default icon only to windows realized after it; those built before (the main
                // window) get it as their own.
                GList* fenster = gtk_window_list_toplevels();
                for (GList* f = fenster; f != nullptr; f = f->next) {
                    if (gtk_window_get_icon(GTK_WINDOW(f->data)) == nullptr) {
                        gtk_window_set_icon(GTK_WINDOW(f->data), bild.get());
                    }
                }
                g_list_free(fenster);
            });
        },
        nullptr);
}

void GtkPlattform::beiAktivierung(GApplication*, gpointer selbst) noexcept {
    geschuetzt("activate", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        if (p->delegate_ == nullptr || p->beendet_) {
            return;
        }
        if (!p->gestartet_) {
            p->gestartet_ = true;
            p->delegate_->fertigGestartet();
            return;
        }
        // The windows that "ausblenden" put away come back; the key window, restored if minimised, comes to the
        // front with the launch's token (GTK holds it for the time of this signal). GTK counts a minimised window
        // as visible.
        p->wiedergestartet(
            *p->delegate_,
            [p] {
                for (GtkFenster* f : p->fenster_) {
                    f->einblenden();
                }
            },
            [p] {
                return std::any_of(p->fenster_.begin(), p->fenster_.end(),
                                   [](GtkFenster* f) noexcept { return f->sichtbar(); });
            });
    });
}

void GtkPlattform::beiEnde(GApplication*, gpointer selbst) noexcept {
    // The session's end and every other way out of the loop pass here; the delegate hears it once.
    geschuetzt("shutdown", [&] { static_cast<GtkPlattform*>(selbst)->beendenMelden(); });
}

gboolean GtkPlattform::beiSignal(gpointer selbst) noexcept {
    return geschuetzt("signal", G_SOURCE_CONTINUE, [&] {
        static_cast<GtkPlattform*>(selbst)->beenden();
        return G_SOURCE_CONTINUE;
    });
}

int GtkPlattform::ausfuehren(AppDelegate& delegate) {
    delegate_ = &delegate;
    registrieren();
    int status = g_application_run(G_APPLICATION(anwendung_.get()), 0, nullptr);
    delegate_ = nullptr;
    return status != 0 ? status : endstatus_;
}

void GtkPlattform::beendenMelden() {
    if (beendet_) {
        return;
    }
    beendet_ = true;
    wachhalter_->beenden();
    if (delegate_ != nullptr) {
        geschuetzt("wirdBeendet", [&] { delegate_->wirdBeendet(); });
    }
}

void GtkPlattform::beenden(int status) {
    if (endstatus_ == 0) {
        endstatus_ = status;
    }
    beendenMelden();
    // A modal alert may be running its own loop; it ends unanswered so that the outer loop can end too.
    for (GMainLoop* schleife : schleifen_) {
        g_main_loop_quit(schleife);
    }
    GApplication* app = G_APPLICATION(anwendung_.get());
    if (g_application_get_is_registered(app)) {
        g_application_quit(app);
    }
}

void GtkPlattform::aktivieren() {
    Fenster* schluessel = schluesselFenster();
    if (schluessel != nullptr) {
        schluessel->nachVorne();
    }
}

// Focus changes and requests to present a window, in the order they happen: the platform makes key from them.
void GtkPlattform::fensterAktiviert(GtkFenster* fenster) {
    fensterVorne(*fenster);
}

void GtkPlattform::fensterAbgemeldet(GtkFenster* fenster) {
    fenster_.erase(std::remove(fenster_.begin(), fenster_.end(), fenster), fenster_.end());
    Plattform::fensterAbgemeldet(*fenster);
    fensterlisteGeaendert();
    vollbildPruefen();
}

void GtkPlattform::vollbildPruefen() {
    GtkWindow* vollbild = nullptr;
    for (GtkFenster* f : fenster_) {
        if (f->sichtbar() && f->vollbild()) {
            vollbild = f->fenster();
            break;
        }
    }
    wachhalter_->setzen(vollbild);
}

void GtkPlattform::spaeter(std::function<void()> aufgabe) {
    auto* daten = new std::function<void()>(std::move(aufgabe));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer d) noexcept -> gboolean {
            geschuetzt("spaeter", [&] { (*static_cast<std::function<void()>*>(d))(); });
            return G_SOURCE_REMOVE;
        },
        daten, [](gpointer d) noexcept { delete static_cast<std::function<void()>*>(d); });
}

// A GNotification: the desktop's notification service shows it, and its button and the notification itself
// activate an action of the application, which runs the notification's command.
void GtkPlattform::mitteilen(const Mitteilung& mitteilung) {
    GApplication* app = G_APPLICATION(anwendung_.get());
    mitteilungsaktion_ = mitteilung.aktion;
    if (!mitteilungsGaktion_) {
        mitteilungsGaktion_ = uebernehmen(g_simple_action_new("mitteilung", nullptr));
        g_signal_connect(mitteilungsGaktion_.get(), "activate",
                         G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer selbst) noexcept {
                             geschuetzt("notification", [&] {
                                 auto* p = static_cast<GtkPlattform*>(selbst);
                                 g_application_withdraw_notification(G_APPLICATION(p->anwendung_.get()), "mitteilung");
                                 // A copy: the command may show the next notification.
                                 const std::function<void()> aktion = p->mitteilungsaktion_;
                                 p->ausloesen(aktion);
                             });
                         }),
                         this);
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(mitteilungsGaktion_.get()));
    }
    Objekt<GNotification> meldung = uebernehmen(g_notification_new(mitteilung.titel.c_str()));
    g_notification_set_body(meldung.get(), mitteilung.text.c_str());
    Objekt<GIcon> symbol = uebernehmen(g_themed_icon_new(optionen_.identitaet.symbolname.c_str()));
    g_notification_set_icon(meldung.get(), symbol.get());
    g_notification_set_default_action(meldung.get(), "app.mitteilung");
    g_notification_add_button(meldung.get(), mitteilung.knopf.c_str(), "app.mitteilung");
    registrieren();
    g_application_send_notification(app, "mitteilung", meldung.get());
}

namespace {

// A source of the main context that calls its task with a copy, so that the task may release the watch (and with
// it the source and the original) while it runs.
class Quelle final : public Beobachtung {
public:
    explicit Quelle(std::function<void()> aufgabe) : aufgabe_(std::move(aufgabe)) {}
    Quelle(const Quelle&) = delete;
    Quelle& operator=(const Quelle&) = delete;
    ~Quelle() override {
        if (id_ != 0) {
            g_source_remove(id_);
        }
    }

    static gboolean ausloesen(gpointer selbst) noexcept {
        geschuetzt("Beobachtung", [&] {
            const std::function<void()> aufgabe = static_cast<Quelle*>(selbst)->aufgabe_;
            aufgabe();
        });
        return G_SOURCE_CONTINUE;
    }
    static gboolean lesbar(gint, GIOCondition, gpointer selbst) noexcept { return ausloesen(selbst); }
    // The source of the main context that calls this object: it goes with it.
    void halten(guint id) { id_ = id; }

private:
    guint id_ = 0;
    std::function<void()> aufgabe_;
};

}  // namespace

std::unique_ptr<Beobachtung> GtkPlattform::lesbarBeobachten(int fd, std::function<void()> aufgabe) {
    auto quelle = std::make_unique<Quelle>(std::move(aufgabe));
    quelle->halten(
        g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), Quelle::lesbar, quelle.get()));
    return quelle;
}

std::unique_ptr<Beobachtung> GtkPlattform::wiederholen(std::chrono::milliseconds takt, std::function<void()> aufgabe) {
    auto quelle = std::make_unique<Quelle>(std::move(aufgabe));
    quelle->halten(g_timeout_add(static_cast<guint>(takt.count()), Quelle::ausloesen, quelle.get()));
    return quelle;
}

}  // namespace wh::plattform::gtk
