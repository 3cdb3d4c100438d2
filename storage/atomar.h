// Whole-file writes that a reader sees either completely or not at all.
#pragma once

#include <string>
#include <string_view>

namespace wh {

// Writes `inhalt` to a new file in the target's folder, created with exactly `modus` (the umask does not
// apply), flushes it to the disk, renames it over `pfad` and flushes the folder. False when any step failed;
// the target is then untouched and the temporary file removed.
bool atomarSchreiben(const std::string& pfad, std::string_view inhalt, unsigned modus = 0644);

}  // namespace wh
