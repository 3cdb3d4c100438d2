// Whole-file writes that a reader sees either completely or not at all.
#pragma once

#include <string>
#include <string_view>

namespace wh {

// How long what a file says holds: across a crash of the machine, or only while the program that wrote it runs (the
// port of a running server: after the machine's crash no server runs, whatever the file says).
enum class Haltbarkeit { dauerhaft, dieserLauf };

// Writes `inhalt` to a new file in the target's folder, created with exactly `modus` (the umask does not
// apply), renames it over `pfad` and, for a lasting file, flushes the file to the disk before and the folder after.
// False when any step failed, with errno telling why; the target is then untouched and the temporary file removed.
// Temporary files of the same target that writers killed in the middle of a write left behind are removed first, so at
// most one such file is ever left.
bool atomarSchreiben(const std::string& pfad, std::string_view inhalt, unsigned modus = 0644,
                     Haltbarkeit haltbarkeit = Haltbarkeit::dauerhaft);

}  // namespace wh
