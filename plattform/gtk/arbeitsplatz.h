// The GTK backend's workspace.
#pragma once

#include <gio/gio.h>

#include <string>

#include "plattform/gtk/gobjekt.h"
#include "plattform/plattform.h"

namespace wh::plattform::gtk {

class GtkPlattform;

// The workspace through GIO: the default handlers of the desktop, and the file manager's D-Bus interface.
class GtkArbeitsplatz final : public Arbeitsplatz {
public:
    explicit GtkArbeitsplatz(GtkPlattform& plattform);
    // Cancels the calls to the file manager still under way.
    ~GtkArbeitsplatz() override;
    GtkArbeitsplatz(const GtkArbeitsplatz&) = delete;
    GtkArbeitsplatz& operator=(const GtkArbeitsplatz&) = delete;

    bool urlOeffnen(const std::string& url) override;
    void dateiZeigen(const std::string& pfad) override;

private:
    GtkPlattform& plattform_;
    Objekt<GCancellable> abbruch_;
};

}  // namespace wh::plattform::gtk
