// Where a window opens and how large: centred on its monitor, at the size it was asked for or, on a smaller
// work area, at the largest that fits it with the window manager's frame and the menu bar.
#include <gdk/gdkwayland.h>

#include <algorithm>
#include <utility>

#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/fenster.h"
#include "plattform/gtk/fensterlage.h"

namespace wh::plattform::gtk {

GdkMonitor* zeigermonitor(GdkDisplay* anzeige) {
    GdkMonitor* monitor = nullptr;
    GdkSeat* sitz = gdk_display_get_default_seat(anzeige);
    GdkDevice* zeiger = sitz != nullptr ? gdk_seat_get_pointer(sitz) : nullptr;
    if (zeiger != nullptr) {
        int x = 0;
        int y = 0;
        gdk_device_get_position(zeiger, nullptr, &x, &y);
        monitor = gdk_display_get_monitor_at_point(anzeige, x, y);
    }
    if (monitor == nullptr) {
        monitor = gdk_display_get_primary_monitor(anzeige);
    }
    if (monitor == nullptr && gdk_display_get_n_monitors(anzeige) > 0) {
        monitor = gdk_display_get_monitor(anzeige, 0);
    }
    return monitor;
}

// A Wayland compositor tells GTK no work area (the monitor is all it knows, its panels not subtracted) and places
// the window itself, so that a window as large as the screen runs off it below a panel. Where the wanted content
// with the window's own frame (the title bar GTK draws there, the menu bar, its shadow) does not fit the monitor,
// the window opens maximised instead: the compositor then fits it to what its panels leave.
void GtkFenster::maximiertWennZuGross(GtkWindow* fenster, GtkWidget* inhalt, Rahmen wunsch) {
    GdkDisplay* anzeige = gtk_widget_get_display(GTK_WIDGET(fenster));
    if (!GDK_IS_WAYLAND_DISPLAY(anzeige)) {
        return;
    }
    GdkMonitor* monitor = zeigermonitor(anzeige);
    if (monitor == nullptr) {
        return;
    }
    int fensterBreite = 0;
    int fensterHoehe = 0;
    int inhaltBreite = 0;
    int inhaltHoehe = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(fenster), &fensterBreite, nullptr);
    gtk_widget_get_preferred_height(GTK_WIDGET(fenster), &fensterHoehe, nullptr);
    gtk_widget_get_preferred_width(inhalt, &inhaltBreite, nullptr);
    gtk_widget_get_preferred_height(inhalt, &inhaltHoehe, nullptr);
    GdkRectangle flaeche{};
    gdk_monitor_get_workarea(monitor, &flaeche);
    const Rahmen zusatz{static_cast<double>(std::max(0, fensterBreite - inhaltBreite)),
                        static_cast<double>(std::max(0, fensterHoehe - inhaltHoehe))};
    const Fenstergroesse g =
        passendeGroesse(wunsch, {static_cast<double>(flaeche.width), static_cast<double>(flaeche.height)}, zusatz);
    if (g.groesse.breite < wunsch.breite || g.groesse.hoehe < wunsch.hoehe) {
        gtk_window_maximize(fenster);
    }
}

Rahmen GtkFenster::groesseSetzen(GtkWindow* fenster, GtkWidget* ansicht, Rahmen wunsch, GdkMonitor* monitor,
                                 Rahmen zusatz, int leiste) {
    Fenstergroesse g{wunsch, {640, 480}};
    if (monitor != nullptr) {
        GdkRectangle flaeche{};
        gdk_monitor_get_workarea(monitor, &flaeche);
        g = passendeGroesse(wunsch, {static_cast<double>(flaeche.width), static_cast<double>(flaeche.height)}, zusatz);
    }
    // The content, not the frame, has the minimum and the default size; the menu bar comes on top. Below the
    // minimum the pages' tables no longer fit, unless the screen itself is smaller.
    gtk_widget_set_size_request(ansicht, static_cast<int>(g.minimum.breite), static_cast<int>(g.minimum.hoehe));
    gtk_window_set_default_size(fenster, static_cast<int>(g.groesse.breite),
                                static_cast<int>(g.groesse.hoehe) + leiste);
    return g.groesse;
}

// Before a window is mapped neither its monitor nor the frame the window manager puts around it is known. Once it
// is, the window gets the size that fits there and the middle of that work area, frame included.
void GtkFenster::platzieren() {
    GdkWindow* gdk = gtk_widget_get_window(fenster_.get());
    // On Wayland the compositor places the window; its size was settled before it was shown.
    if (gdk == nullptr || vollbild_ || GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(fenster_.get())) ||
        (gdk_window_get_state(gdk) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0) {
        return;
    }
    GdkDisplay* anzeige = gtk_widget_get_display(fenster_.get());
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(anzeige, gdk);
    if (monitor == nullptr) {
        return;
    }
    GdkRectangle aussen{};
    gdk_window_get_frame_extents(gdk, &aussen);
    const Rahmen rand{std::max(0.0, static_cast<double>(aussen.width - gdk_window_get_width(gdk))),
                      std::max(0.0, static_cast<double>(aussen.height - gdk_window_get_height(gdk)))};
    plattform_.fensterrandMerken(rand);
    const int leiste = gtk_application_window_get_show_menubar(GTK_APPLICATION_WINDOW(fenster_.get()))
                           ? plattform_.menueleistenHoehe()
                           : 0;
    const Rahmen groesse =
        groesseSetzen(fenster(), GTK_WIDGET(web_.get()), wunsch_, monitor, {rand.breite, rand.hoehe + leiste}, leiste);
    GdkRectangle flaeche{};
    gdk_monitor_get_workarea(monitor, &flaeche);
    const int breite = static_cast<int>(groesse.breite);
    const int hoehe = static_cast<int>(groesse.hoehe) + leiste;
    gtk_window_resize(fenster(), breite, hoehe);
    // With the default gravity the position is that of the frame's outer corner.
    gtk_window_move(fenster(), flaeche.x + (flaeche.width - breite - static_cast<int>(rand.breite)) / 2,
                    flaeche.y + (flaeche.height - hoehe - static_cast<int>(rand.hoehe)) / 2);
}

gboolean GtkFenster::beiAbbildung(GtkWidget*, GdkEvent*, gpointer selbst) noexcept {
    return geschuetzt("map-event", FALSE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        // Only the first time: a window shown again stays where the user left it.
        if (!std::exchange(f->platziert_, true)) {
            f->platzieren();
        }
        return FALSE;
    });
}

}  // namespace wh::plattform::gtk
