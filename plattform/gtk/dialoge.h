// The GTK backend's alerts.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

#include "plattform/plattform.h"

namespace wh::plattform::gtk {

// The dialog of an alert, with the widgets its answer is read from.
struct Alarmdialog {
    GtkWidget* dialog = nullptr;
    GtkWidget* ankreuzfeld = nullptr;
    GtkWidget* textfeld = nullptr;
    std::size_t knoepfe = 0;
};
Alarmdialog alarmdialogBauen(const Alarm& alarm, GtkWindow* eltern);
AlarmAntwort alarmAntwortLesen(const Alarmdialog& teile, int antwort);

}  // namespace wh::plattform::gtk
