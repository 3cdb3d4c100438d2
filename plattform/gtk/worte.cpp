#include "plattform/gtk/worte.h"

#include "plattform/gtk/anwendung.h"

namespace wh::plattform::gtk {

Worte linuxWorte(const std::string& statustitel) {
    Worte worte;
    worte.computer = "Computer";
    worte.dateimanager = "Dateimanager";
    worte.minimieren = "Minimieren";
    // Full screen answers to F11 as everywhere on Linux (and to Control with Super and F, the shell's own key).
    worte.vollbildtaste = "F11";
    // Without a window the application has its status item, where a panel shows one, else nothing on the screen.
    worte.hintergrund = "im Hintergrund";
    worte.hintergrundFrage = "im Hintergrund";
    worte.angezeigt = {"Statussymbol", "Statussymbol in der Leiste"};
    // No panel shows the item: the rows are in the menu bar's menu of that title while a window shows, and a further
    // launch brings the main window back once none does.
    worte.verborgen = {"Menü „" + statustitel + "“", "ein neuer Start holt das Fenster zurück"};
    return worte;
}

Worte GtkPlattform::worte() const {
    return linuxWorte(statusmenueTitel_);
}

}  // namespace wh::plattform::gtk
