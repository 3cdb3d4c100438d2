// While a window of the shell is in full screen the screen stays on: GTK's idle inhibition, else the screen saver's
// service on the session bus.
#include "plattform/gtk/wachhalter.h"

#include <utility>

#include "plattform/gtk/gobjekt.h"

namespace wh::plattform::gtk {

namespace {

constexpr const char* schonerName = "org.freedesktop.ScreenSaver";
constexpr const char* schonerPfad = "/org/freedesktop/ScreenSaver";

}  // namespace

Wachhalter::Wachhalter(GtkApplication* anwendung, std::string name, std::string grund)
    : anwendung_(anwendung), name_(std::move(name)), grund_(std::move(grund)) {}

// An application that has not shut down has not run: it holds nothing.
Wachhalter::~Wachhalter() = default;

void Wachhalter::beenden() {
    loslassen();
    beendet_ = true;
}

void Wachhalter::setzen(GtkWindow* vollbild) {
    if (beendet_) {
        return;
    }
    if (vollbild != nullptr && !gehalten_) {
        halten(vollbild);
    } else if (vollbild == nullptr && gehalten_) {
        loslassen();
    }
}

void Wachhalter::halten(GtkWindow* fenster) {
    // Set before either service has agreed, so a hold that both refuse is not tried again until
    // setzen(nullptr) has cleared it.
    gehalten_ = true;
    gtkKeks_ = gtk_application_inhibit(anwendung_, fenster, GTK_APPLICATION_INHIBIT_IDLE, grund_.c_str());
    // GTK returns 0 when it could not inhibit; any other cookie ends the attempt here, so the
    // screen saver is asked only as the second choice.
    if (gtkKeks_ != 0) {
        return;
    }
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(anwendung_));
    if (bus == nullptr) {
        return;
    }
    // Each hold gets a record of its own. With hold, release and hold again before the first
    // answer, that answer finds its own gewollt false and is given back, while the second hold
    // stands.
    anfrage_ = std::make_shared<Anfrage>();
    g_dbus_connection_call(
        bus, schonerName, schonerPfad, schonerName, "Inhibit", g_variant_new("(ss)", name_.c_str(), grund_.c_str()),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        [](GObject* quelle, GAsyncResult* ergebnis, gpointer daten) noexcept {
            geschuetzt("screen saver", [&] {
                // Takes over the heap copy of the shared_ptr passed as user data, so that it is
                // freed on the early return too.
                std::unique_ptr<std::shared_ptr<Anfrage>> anfrage(static_cast<std::shared_ptr<Anfrage>*>(daten));
                Variante antwort(g_dbus_connection_call_finish(G_DBUS_CONNECTION(quelle), ergebnis, nullptr));
                Anfrage& a = **anfrage;
                a.beantwortet = true;
                // No screen saver answers: nothing blanks the screen that the program could hold off.
                if (!antwort) {
                    return;
                }
                g_variant_get(antwort.get(), "(u)", &a.keks);
                // loslassen came before the answer and had no cookie to give back, so it is done
                // here.
                if (!a.gewollt) {
                    freigeben(G_DBUS_CONNECTION(quelle), a.keks);
                }
            });
        },
        new std::shared_ptr<Anfrage>(anfrage_));
}

void Wachhalter::loslassen() {
    gehalten_ = false;
    if (gtkKeks_ != 0) {
        // The cookie is zeroed as it is handed over, so a second call, such as beenden after
        // setzen(nullptr), does not release it twice.
        gtk_application_uninhibit(anwendung_, std::exchange(gtkKeks_, 0));
    }
    if (anfrage_) {
        anfrage_->gewollt = false;
        GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(anwendung_));
        // Without an answer yet, the callback sees gewollt false and releases instead.
        if (anfrage_->beantwortet && anfrage_->keks != 0 && bus != nullptr) {
            freigeben(bus, anfrage_->keks);
        }
        anfrage_.reset();
    }
}

void Wachhalter::freigeben(GDBusConnection* bus, guint32 keks) {
    // Without a callback the reply is dropped; nothing waits for the release.
    g_dbus_connection_call(bus, schonerName, schonerPfad, schonerName, "UnInhibit", g_variant_new("(u)", keks), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace wh::plattform::gtk
