// The GTK backend's alerts.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string>

#include "plattform/plattform.h"

namespace wh::plattform::gtk {

// The dialog of an alert, with the widgets its answer is read from.
struct Alarmdialog {
    GtkWidget* dialog = nullptr;
    GtkWidget* ankreuzfeld = nullptr;
    GtkWidget* textfeld = nullptr;
    std::size_t knoepfe = 0;
};
// A dialog's window as the window manager should frame it: it can be moved and closed (and resized, when
// `groesseAenderbar`), never minimised, maximised or put into full screen.
void alsDialog(GtkWidget* dialog, bool groesseAenderbar);
// `titel` is the title of the dialog's window: the program's name.
Alarmdialog alarmdialogBauen(const Alarm& alarm, GtkWindow* eltern, const std::string& titel);
AlarmAntwort alarmAntwortLesen(const Alarmdialog& teile, int antwort);

}  // namespace wh::plattform::gtk
