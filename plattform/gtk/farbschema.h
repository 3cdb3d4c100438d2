// The GTK backend's dark or light look.
#pragma once

#include <gio/gio.h>

#include "plattform/gtk/gobjekt.h"

namespace wh::plattform::gtk {

// Follows the desktop's choice of a dark or a light look, from the start of the application to its end.
class GtkFarbschema {
public:
    GtkFarbschema();
    ~GtkFarbschema();
    GtkFarbschema(const GtkFarbschema&) = delete;
    GtkFarbschema& operator=(const GtkFarbschema&) = delete;

private:
    void portalFragen(const char* methode);
    // Where no portal answers.
    void gnomeFolgen();
    static void beiPortalsignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameter, gpointer) noexcept;
    static void beiGnome(GSettings* einstellungen, gchar*, gpointer) noexcept;

    Objekt<GDBusConnection> bus_;
    Objekt<GCancellable> abbruch_;
    Objekt<GSettings> gnome_;
    guint signal_ = 0;
};

}  // namespace wh::plattform::gtk
