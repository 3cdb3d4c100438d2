// The starter log: one time-stamped line per call in logs/starter.log of the data folder.
#pragma once

#include <string>

namespace wh {

// Appends "yyyy-MM-dd HH:mm:ss" (local time), two spaces, `text` unchanged and a line feed. A file above
// 1,000,000 bytes is deleted first. Never creates folders and never reports a failure.
void log(const std::string& text);

}  // namespace wh
