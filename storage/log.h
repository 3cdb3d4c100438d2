// The starter log: one time-stamped line per call in logs/starter.log of the data folder.
#pragma once

#include <string>

namespace wh {

// Appends "yyyy-MM-dd HH:mm:ss" (local time), two spaces, `text` unchanged and a line feed. A file above
// 1,000,000 bytes is deleted first. Only a regular file is written: a symbolic link in its place is not followed,
// and a FIFO or device is left alone. Never creates folders and never fails; the answer says whether the line was
// written whole, for a caller that would point the user to the file (errno then tells why, for a file that could not
// be opened or written).
bool log(const std::string& text);

}  // namespace wh
