// The words of a Linux desktop for the shell's texts.
#pragma once

#include <string>

#include "plattform/plattform.h"

namespace wh::plattform::gtk {

// `statustitel` is the title of the status item's menu, under which the menu bar carries it while no panel shows
// the item.
Worte linuxWorte(const std::string& statustitel);

}  // namespace wh::plattform::gtk
