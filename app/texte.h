// The shell's texts that name the desktop it runs on: its computer, its file manager, its keys, its firewall and the
// place where the application stays without a window. Each is kept here once, as one sentence with the platform's
// words in it (plattform::Worte from the backend, Firewall::Worte from the firewall's access); with the words of
// another desktop the same sentence names that desktop's things. Beside them, the words that the shell gives the
// backend for the panels and controls it builds of its own. The other texts stand where they are used.
#pragma once

#include <string>

#include "firewall/firewall.h"
#include "plattform/plattform.h"

namespace wh::texte {

using Statusort = plattform::Worte::Statusort;

// The place of the status item's menu by whether a panel shows the item.
const Statusort& statusort(const plattform::Worte& worte, bool angezeigt);

// ---- Rows of the menus
std::string datenordnerZeile(const plattform::Worte& worte);

// ---- The close question
std::string schliessenInformation(const plattform::Worte& worte, const Statusort& ort, bool netzwerk);
std::string weiterlaufenKnopf(const plattform::Worte& worte);
std::string auswahlMerken(const Statusort& ort);

// ---- Notices of the network sharing
std::string keineAdresse(const plattform::Worte& worte);
// The line that the notice after switching sharing on adds while the firewall keeps the devices out.
std::string nochNichtFreigegeben(const Statusort& ort);
std::string nurNochHierTitel(const plattform::Worte& worte);
std::string zweitesFensterHinweis(const plattform::Worte& worte);

// ---- The backend's panels and controls: the print dialog, the file panel, the find bar, the screen saver's hold
plattform::Beschriftungen beschriftungen();

// ---- The firewall
std::string firewallBereitsFreigegeben(const Firewall::Worte& firewall);
std::string firewallAusgeschaltet(const Firewall::Worte& firewall);
std::string firewallFrage(const Firewall::Worte& firewall);
std::string firewallNichtEingerichtet(const Firewall::Worte& firewall, const Statusort& ort);

}  // namespace wh::texte
