// Where the GTK backend's windows open.
#pragma once

#include <gtk/gtk.h>

namespace wh::plattform::gtk {

// The monitor under the pointer, else the primary or the first one; nullptr on a display without any.
GdkMonitor* zeigermonitor(GdkDisplay* anzeige);

}  // namespace wh::plattform::gtk
