// The words of the desktop that the shell's texts were first written for: with them, every text that names the
// desktop reads exactly as it was written. The test double speaks them, so that the flow tests read those texts.
#pragma once

#include "firewall/firewall.h"
#include "plattform/plattform.h"

namespace wh::test {

plattform::Worte macWorte();
Firewall::Worte macFirewallWorte();

}  // namespace wh::test
