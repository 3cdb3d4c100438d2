// firewalld on the system bus (org.fedoraproject.FirewallD1).
#pragma once

#include "firewall/firewall.h"
#include "firewall/regeln.h"

namespace wh::Firewall::Linux {

// Whether firewalld runs on the system bus; never starts it by activation.
Firewalld firewalldDa();
// Whether every zone that takes the LAN interfaces' connections lets the range in; any error: false.
bool firewalldErlaubt(const Bereich& bereich);
// Opens the range in those zones, at once and permanently; false on any error (among others a refused
// authentication).
bool firewalldFreigeben(const Bereich& bereich);

}  // namespace wh::Firewall::Linux
