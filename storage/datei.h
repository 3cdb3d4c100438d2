// Small operations on one whole file.
#pragma once

#include <optional>
#include <string>

namespace wh {

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> dateiLesen(const std::string& pfad);

// Sets the mode of the regular file at `pfad` without following a symbolic link: a link in its place, a missing
// file or anything but a regular file keeps its mode, and so does whatever a link points to. False when the mode
// was not set.
bool modusSetzen(const std::string& pfad, unsigned modus);

}  // namespace wh
