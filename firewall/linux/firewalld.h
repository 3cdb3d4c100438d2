// firewalld on the system bus (org.fedoraproject.FirewallD1).
#pragma once

#include <optional>
#include <vector>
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
// The TCP ranges of the package's service as firewalld knows it; nothing when it does not, or cannot be asked.
std::optional<std::vector<Bereich>> firewalldDienst();

}  // namespace wh::Firewall::Linux
