// Small operations on one whole file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace wh {

// The files the shell reads whole (settings, identities, test pages, /proc entries) are small; a larger one is
// not what the caller expects.
inline constexpr std::size_t dateiGrenze = std::size_t{16} * 1024 * 1024;

// Everything the descriptor gives until its end, or its first `hoechstens` bytes, going on after interrupted and
// short reads. Nothing on a read error, with errno saying which: a /proc entry whose process ended after the open
// answers ESRCH. Never throws but for lack of memory.
std::optional<std::string> allesLesen(int fd, std::size_t hoechstens);

// The bytes of the regular file at `pfad`. Nothing when it cannot be opened (errno ENOENT: it does not exist), is
// not a regular file, cannot be read to its end, or holds more than `hoechstens` bytes. Opened without blocking, so
// that a FIFO in its place cannot hold the caller, and read up to the limit only, so that a device behind a link
// cannot fill the memory. Never throws but for lack of memory.
std::optional<std::string> dateiLesen(const std::string& pfad, std::size_t hoechstens = dateiGrenze);

// Sets the mode of the regular file at `pfad` without following a symbolic link: a link in its place, a missing
// file or anything but a regular file keeps its mode, and so does whatever a link points to. False when the mode
// was not set.
bool modusSetzen(const std::string& pfad, unsigned modus);

}  // namespace wh
