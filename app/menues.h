// The two menus of the shell as data: the main menu bar and the menu of the status-bar item. A backend renders
// the rows; the commands of the shell come in as plain callbacks, so the tables can be built and checked
// without a Starter.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "plattform/plattform.h"

namespace wh {

// The commands of the Starter that the menus reach.
struct Befehle {
    std::function<void()> oeffnen;
    std::function<void()> oeffentlich;
    std::function<void()> zweitesFenster;
    std::function<void()> netzwerkUmschalten;
    std::function<void()> firewallMenue;
    std::function<void()> adressen;
    std::function<void()> imBrowser;
    std::function<void()> datenordner;
    std::function<void()> passwortZuruecksetzen;
    std::function<void()> fragenUmschalten;
    std::function<void()> neuLaden;
};

// The application menu (untitled), "Bearbeiten", "Darstellung" and "Fenster", in this order.
// `worte` names the desktop's things in the rows.
std::vector<plattform::Menue> hauptmenue(const Befehle& befehle, const plattform::Worte& worte);

// The status item's own text where it has no image; also the title of its menu where the menu bar carries it.
inline constexpr const char* statusTitel = "WH";

// The keys of the status menu's rows with a check mark (Menuezeile::schluessel).
inline constexpr const char* netzSchluessel = "netzwerk";
inline constexpr const char* fragenSchluessel = "fragen";
// `netzwerk`: the server is shared on the network; `fragen`: closing the main window asks.
plattform::Menue statusmenue(const Befehle& befehle, bool netzwerk, bool fragen, const plattform::Worte& worte);

}  // namespace wh
