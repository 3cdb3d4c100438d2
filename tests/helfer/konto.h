// A second account on the same machine, as another local user of the laptop: "nobody", reached from the test's
// administrator account. Tests that need it skip with the reason where the test does not run as root.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace wh::test {

// Why no second account can be used here; nothing when it can.
std::optional<std::string> ohneZweitesKonto();

// Whether the second account can read the file at `pfad`, asked through setpriv and cat as that account's own
// programs would.
bool zweitesKontoLiest(const std::string& pfad);

// Runs `lauf` in a child process that has become the second account (its user and group, no further groups) and
// answers the text that `lauf` answered there, or what went wrong. The child ends with _exit, so nothing of the
// test's own state is torn down twice.
std::string alsZweitesKonto(const std::function<std::string()>& lauf);

}  // namespace wh::test
