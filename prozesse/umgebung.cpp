/*
 * Builds environment lists as owned strings: one function copies the process's environ, the other
 * merges overrides into such a list without changing its input.
 */
#include "prozesse/umgebung.h"

#include <unistd.h>

#include <algorithm>

namespace wh {

std::vector<std::string> umgebungMit(const std::vector<std::string>& geerbt,
                                     const std::vector<std::pair<std::string, std::string>>& variablen) {
    std::vector<std::string> ergebnis;
    for (const std::string& eintrag : geerbt) {
        // Without '=', find gives npos and the whole entry counts as the name.
        const std::string name = eintrag.substr(0, eintrag.find('='));
        const bool ersetzt = std::any_of(variablen.begin(), variablen.end(),
                                         [&name](const auto& variable) { return variable.first == name; });
        if (!ersetzt) {
            ergebnis.push_back(eintrag);
        }
    }
    // Overrides go last, not in place: A=1, B=2 with A set to 3 gives B=2, A=3.
    for (const auto& [name, wert] : variablen) {
        ergebnis.push_back(name + "=" + wert);
    }
    return ergebnis;
}

std::vector<std::string> eigeneUmgebung() {
    std::vector<std::string> ergebnis;
    // environ itself can be null, for instance after clearenv().
    for (char** eintrag = environ; eintrag != nullptr && *eintrag != nullptr; ++eintrag) {
        ergebnis.emplace_back(*eintrag);
    }
    return ergebnis;
}

}  // namespace wh
