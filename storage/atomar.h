// Whole-file writes that a reader sees either completely or not at all.
#pragma once

#include <string>
#include <string_view>

namespace wh {

// Writes `inhalt` to a new file in the target's folder, created with exactly `modus` (the umask does not
// apply), flushes it to the disk, renames it over `pfad` and flushes the folder. False when any step failed;
// the target is then untouched and the temporary file removed. Temporary files of the same target that writers
// killed in the middle of a write left behind are removed first, so at most one such file is ever left.
bool atomarSchreiben(const std::string& pfad, std::string_view inhalt, unsigned modus = 0644);

}  // namespace wh
