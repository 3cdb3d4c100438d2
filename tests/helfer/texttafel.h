// Every text of the shell that names the desktop, as the shell builds it with a desktop's words: the rows of the
// menus, the close question, the notices and alerts of the sharing, the firewall and the supervision.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "firewall/firewall.h"
#include "plattform/plattform.h"

namespace wh::test {

// Each text under a name of its own, in a fixed order; `angezeigt`: a panel shows the status item.
std::vector<std::pair<std::string, std::string>> texttafel(const plattform::Worte& worte,
                                                           const Firewall::Worte& firewall, bool angezeigt);

}  // namespace wh::test
