/*
 * Fills two plain structs with fixed German texts, one for the desktop and one for its firewall,
 * and returns them by value; nothing is shared between calls.
 */
#include "helfer/macworte.h"

namespace wh::test {

plattform::Worte macWorte() {
    plattform::Worte worte;
    worte.computer = "Mac";
    worte.dateimanager = "Finder";
    worte.minimieren = "Im Dock ablegen";
    worte.vollbildtaste = "⌃⌘F";
    worte.hintergrund = "in der Menüleiste";
    worte.hintergrundFrage = "oben in der Menüleiste";
    // The menu bar always shows the item there.
    worte.angezeigt = {"Menüleisten-Symbol", "Symbol neben der Uhr"};
    // Copies the finished pair, so this line has to stay below the assignment to angezeigt.
    worte.verborgen = worte.angezeigt;
    return worte;
}

Firewall::Worte macFirewallWorte() {
    Firewall::Worte worte;
    worte.name = "macOS-Firewall";
    worte.system = "macOS";
    worte.vonHand =
        "Systemeinstellungen → Netzwerk → Firewall → Optionen → „php“ bzw. WettkampfHaus auf „Eingehende "
        "Verbindungen erlauben“ stellen";
    return worte;
}

}  // namespace wh::test
