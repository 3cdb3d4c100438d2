// The rows of a menu as a GMenu of the GTK backend.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "plattform/gtk/gobjekt.h"
#include "plattform/plattform.h"

namespace wh::plattform::gtk {

// Appends `zeilen` to `menue` in sections, because a GMenu has no separator of its own and GTK draws one between
// sections: a separator row closes the section so far, and a section without rows is left out. `eintrag` makes
// the item of every other row, given its index among `zeilen`.
void inAbschnitten(GMenu* menue, const std::vector<Menuezeile>& zeilen,
                   const std::function<Objekt<GMenuItem>(std::size_t, const Menuezeile&)>& eintrag);

}  // namespace wh::plattform::gtk
