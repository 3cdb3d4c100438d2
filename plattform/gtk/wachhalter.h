// The GTK backend's hold on the screen saver while a window is in full screen.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace wh::plattform::gtk {

// Keeps the desktop from blanking or locking the screen while it is held: a projector view stands for hours with
// nobody at the laptop. GTK's inhibition reaches the session manager (GNOME's) or the desktop portal; where it
// found neither, the screen saver's own service (org.freedesktop.ScreenSaver, which KDE, Xfce, LXQt and others
// answer) is asked. Both release the hold with the program's bus connection too.
class Wachhalter {
public:
    // `grund`: what the desktop may show as the reason.
    Wachhalter(GtkApplication* anwendung, std::string name, std::string grund);
    ~Wachhalter();
    Wachhalter(const Wachhalter&) = delete;
    Wachhalter& operator=(const Wachhalter&) = delete;

    // Held while a window is in full screen: `vollbild` is one of them; nullptr lets go.
    void setzen(GtkWindow* vollbild);
    // The application shuts down: the hold goes, and none is taken after. GTK's own hold must go before its
    // application has shut down.
    void beenden();

private:
    // The screen saver's answer, which may come after the hold was let go; it outlives this object.
    struct Anfrage {
        bool gewollt = true;
        bool beantwortet = false;
        guint32 keks = 0;
    };

    void halten(GtkWindow* fenster);
    void loslassen();
    static void freigeben(GDBusConnection* bus, guint32 keks);

    GtkApplication* anwendung_;
    std::string name_;
    std::string grund_;
    bool gehalten_ = false;
    bool beendet_ = false;
    guint gtkKeks_ = 0;
    std::shared_ptr<Anfrage> anfrage_;
};

}  // namespace wh::plattform::gtk
