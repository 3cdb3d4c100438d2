// The environment a child process is started with.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace wh {

// The environment of the child: `geerbt` ("NAME=value" entries, in their order) with each of `variablen` set on
// top, replacing an inherited entry of the same name.
std::vector<std::string> umgebungMit(const std::vector<std::string>& geerbt,
                                     const std::vector<std::pair<std::string, std::string>>& variablen);

// The shell's own environment as "NAME=value" entries.
std::vector<std::string> eigeneUmgebung();

}  // namespace wh
