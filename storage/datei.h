// Reading a small file whole.
#pragma once

#include <optional>
#include <string>

namespace wh {

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> dateiLesen(const std::string& pfad);

}  // namespace wh
