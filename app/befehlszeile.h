// The command line of the program. It starts the application when it has no arguments; it knows only --help and
// --version besides, which answer on the terminal and end before any window, folder or server exists.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wh {

// What the program prints and the status it ends with, instead of starting.
struct Befehlszeilenantwort {
    int status = 0;
    std::string ausgabe;  // for standard output
    std::string fehler;   // for standard error
};

// `argumente`: the arguments after the program's name. nullopt: start the application.
std::optional<Befehlszeilenantwort> befehlszeileDeuten(const std::vector<std::string>& argumente);

}  // namespace wh
