// The machine's firewall on Linux: firewalld over its D-Bus API on the system bus, else ufw, else none. Which one
// is asked is decided afresh at every query, so a firewall started or stopped while the shell runs counts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "firewall/firewall.h"

namespace wh::Firewall::Linux {

// Runs a shell command as an administrator and returns what it printed. The shell's: through pkexec, so that
// the desktop's authentication dialog asks.
using AlsAdministrator = std::function<std::string(const std::string& befehl)>;
std::string mitPkexec(const std::string& befehl);

// firewalld: its queries need no rights, and its release asks polkit itself (the desktop's authentication dialog
// appears during the call). ufw: its rules are readable only by root, so an unprivileged shell cannot tell whether
// they let connections in and answers "not released"; a release made through `alsAdministrator` reports ufw's
// state in the same privileged run, and that answer holds for the rest of the run.
Zugang systemZugang(AlsAdministrator alsAdministrator = mitPkexec);

}  // namespace wh::Firewall::Linux
