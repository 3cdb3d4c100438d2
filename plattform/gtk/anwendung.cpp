// The application side of the GTK backend: the GtkApplication and its loop, the session's signals, the key window,
// the deferred tasks and the factory.
#include <glib-unix.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <utility>

#include "plattform/gtk/intern.h"

namespace wh::plattform::gtk {

bool istDatei(const std::string& pfad) {
    struct stat info {};
    return stat(pfad.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ausnahmeMelden(const char* wo) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        g_warning("%s: %s", wo, e.what());
    } catch (...) {
        g_warning("%s: unbekannte Ausnahme", wo);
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

GtkFenster* alsGtk(Fenster& fenster) {
    return dynamic_cast<GtkFenster*>(&fenster);
}

std::unique_ptr<Plattform> erzeugen(Optionen optionen) {
    return std::make_unique<GtkPlattform>(std::move(optionen));
}

GtkPlattform::GtkPlattform(Optionen optionen) : optionen_(std::move(optionen)) {
    // The program name becomes the window class, so that desktops match the windows to the desktop entry of the
    // same name; it must be set before GTK starts.
    g_set_prgname(optionen_.anwendungsId.c_str());
    g_set_application_name("WettkampfHaus");
    // Without a session bus GApplication runs as a plain, non-unique application instead of failing.
    GApplicationFlags flags = optionen_.einzigeInstanz ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
    anwendung_ = uebernehmen(gtk_application_new(optionen_.anwendungsId.c_str(), flags));
    g_object_set(anwendung_.get(), "register-session", TRUE, nullptr);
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
            +[](GdkEvent* ereignis, gpointer) { gtk_main_do_event(ereignis); }, nullptr, nullptr);
    }
    for (guint quelle : signalquellen_) {
        g_source_remove(quelle);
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

void GtkPlattform::beiStart(GApplication* app, gpointer selbst) {
    geschuetzt("startup", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        // Closing the last window must never end the application.
        g_application_hold(app);
        std::string symbol = p->optionen_.ressourcen + "/icons/wettkampfhaus.svg";
        if (istDatei(symbol)) {
            gtk_window_set_default_icon_from_file(symbol.c_str(), nullptr);
        }
        p->fensterwahlEinrichten();
    });
}

void GtkPlattform::beiAktivierung(GApplication*, gpointer selbst) {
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
        bool sichtbar =
            std::any_of(p->fenster_.begin(), p->fenster_.end(), [](GtkFenster* f) { return f->sichtbar(); });
        p->ausloesen([&] { p->delegate_->wiedereroeffnet(sichtbar); });
    });
}

void GtkPlattform::beiEnde(GApplication*, gpointer selbst) {
    // The session's end and every other way out of the loop pass here; the delegate hears it once.
    geschuetzt("shutdown", [&] { static_cast<GtkPlattform*>(selbst)->beendenMelden(); });
}

gboolean GtkPlattform::beiSignal(gpointer selbst) {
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
}

void GtkPlattform::spaeter(std::function<void()> aufgabe) {
    auto* daten = new std::function<void()>(std::move(aufgabe));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer d) -> gboolean {
            geschuetzt("spaeter", [&] { (*static_cast<std::function<void()>*>(d))(); });
            return G_SOURCE_REMOVE;
        },
        daten, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

void GtkPlattform::befehlAusfuehren(const std::function<void()>& befehl) {
    if (befehl) {
        geschuetzt("Menübefehl", [&] { befehl(); });
    }
}

}  // namespace wh::plattform::gtk
