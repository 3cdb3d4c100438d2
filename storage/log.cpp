/*
 * Appends one line per call, opening and closing the file each time, so no descriptor is kept in
 * between. The size check comes before the open, so that an oversized file is gone and the line
 * starts a new one.
 */
#include "storage/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "storage/deskriptor.h"
#include "storage/pfade.h"

namespace wh {

namespace {

constexpr off_t groesstesLog = 1'000'000;

std::string zeitstempel() {
    const std::time_t jetzt = std::time(nullptr);
    std::tm teile{};
    localtime_r(&jetzt, &teile);
    char text[32];
    const std::size_t laenge = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &teile);
    return std::string(text, laenge);
}

}  // namespace

bool log(const std::string& text) {
    const std::string pfad = Pfade::starterLog();
    const std::string eintrag = zeitstempel() + "  " + text + "\n";

    struct stat angaben {};
    // A file of exactly 1,000,000 bytes stays, and the line then takes it past the limit until the
    // next call.
    if (::lstat(pfad.c_str(), &angaben) == 0 && S_ISREG(angaben.st_mode) && angaben.st_size > groesstesLog) {
        ::unlink(pfad.c_str());
    }

    // Without blocking, so that a FIFO in its place cannot hold the caller.
    constexpr int art = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    Deskriptor datei(::open(pfad.c_str(), art));
    if (!datei && errno == ENOENT) {
        datei = Deskriptor(::open(pfad.c_str(), art | O_CREAT | O_EXCL, 0644));
    }
    // Checked again on the descriptor, because the path may name something else since lstat.
    if (!datei || ::fstat(datei.fd(), &angaben) != 0 || !S_ISREG(angaben.st_mode)) {
        return false;
    }
    return allesSchreiben(datei.fd(), eintrag.data(), eintrag.size());
}

}  // namespace wh
