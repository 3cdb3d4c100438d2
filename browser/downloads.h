// Where downloads go: into the user's Downloads folder, under the suggested name made unique with a counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace wh {

// The user's Downloads folder: XDG_DOWNLOAD_DIR of user-dirs.dirs, else ~/Downloads.
std::string downloadsOrdner();
// XDG_DOWNLOAD_DIR from the text of a user-dirs.dirs file, with $HOME expanded; absent when it names none.
std::optional<std::string> downloadsOrdnerAusUserDirs(const std::string& inhalt, const std::string& home);

// The suggested name as one file name: a name that could leave the folder (path separators, "." and "..") is
// made harmless, an empty one becomes "download".
std::string einDateiname(const std::string& vorgeschlagen);

// Base name and last extension, the extension without its dot ("archiv.tar.gz" → "archiv.tar", "gz").
std::pair<std::string, std::string> nameZerlegen(const std::string& name);

// The longest file name, in bytes, that the usual file systems take (NAME_MAX); a folder may say otherwise.
inline constexpr std::size_t ueblicheNamensgrenze = 255;

// The first candidate in the folder that `belegt` does not report as taken: name, then "base (2).ext", … Each
// candidate fits into `namensgrenze` bytes: the base of a name too long is shortened at a whole UTF-8 character,
// so that the counter and the extension stay; an "extension" longer than half the limit is cut with the name.
std::string downloadZielWaehlen(const std::string& ordner, const std::string& vorgeschlagen,
                                const std::function<bool(const std::string& pfad)>& belegt,
                                std::size_t namensgrenze = ueblicheNamensgrenze);

// A number of bytes as the user reads it: "512 Bytes", "12 kB", "3,5 MB", "1,2 GB" (decimal units, a decimal
// comma, one decimal place from megabytes on).
std::string groesseText(std::uint64_t bytes);

// The row of a running download: its file name and how much has arrived, of how much when the length is known
// (`gesamt` 0: unknown).
std::string fortschrittText(const std::string& name, std::uint64_t erhalten, std::uint64_t gesamt);

}  // namespace wh
