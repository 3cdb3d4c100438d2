// A sheet of the GTK backend: a dialog attached to one window.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace wh::plattform::gtk {

// A dialog shown as a sheet on one window. `ende` runs while the dialog still exists and reads its answer; what
// it returns runs after the dialog is gone, so that a completion may open the next sheet.
struct Blatt {
    GtkWidget* dialog = nullptr;
    std::function<std::function<void()>(int antwort)> ende;
    gulong antwortHandler = 0;
};

}  // namespace wh::plattform::gtk
