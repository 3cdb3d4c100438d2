// The settings file einstellungen.ini in the data folder: key=value lines, read afresh at every call.
//
// Lines end with LF; CRs at the end of a line (before its LF, or at the end of the file) belong to the line end,
// so files saved with CR LF read as if they had LF. Each line is looked at on its own: a line that is not
// valid UTF-8 never matches a key and is kept byte for byte when the file is rewritten. A line is split at its first
// "=" (leading "=" are skipped, empty pieces dropped) and each piece is trimmed of Unicode space separators and tabs.
#pragma once

#include <string>
#include <string_view>

namespace wh::Einstellung {

// The value of the first line that has two pieces and the key `key`; `vorgabe` when there is none or the file
// cannot be read. Only a regular file of at most 1 MiB is read; anything else in its place reads as no file.
std::string lesen(const std::string& key, const std::string& vorgabe);

// Replaces every line whose first piece is `key` by key=wert (or appends that line) and writes the file
// atomically. Empty lines are dropped. A file that cannot be read (see lesen) is left as it is. Never reports a
// failure.
void setzen(const std::string& key, const std::string& wert);

// The rules of lesen and setzen on the file's content, without the file.
std::string wertSuchen(std::string_view inhalt, std::string_view key, const std::string& vorgabe);
std::string wertErsetzen(std::string_view inhalt, std::string_view key, std::string_view wert);

}  // namespace wh::Einstellung
