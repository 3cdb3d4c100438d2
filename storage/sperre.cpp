#include "storage/sperre.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace wh {

namespace {

// What flock answers on a file system without locks (some network and FUSE file systems).
bool ohneSperren(int fehler) {
    return fehler == ENOLCK || fehler == EOPNOTSUPP || fehler == EINVAL;
}

}  // namespace

bool Sperre::nehmen(const std::string& pfad) {
    if (gehalten()) {
        return true;
    }
    fehler_.reset();
    // Without blocking, so that a FIFO or a device in its place cannot hold the start.
    Deskriptor datei(::open(pfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    const int oeffnen = errno;
    struct stat angaben {};
    const bool gewoehnlich = datei && ::fstat(datei.fd(), &angaben) == 0 && S_ISREG(angaben.st_mode);
    if (!gewoehnlich) {
        if (datei || oeffnen == ELOOP || oeffnen == EISDIR || oeffnen == ENXIO) {
            fehler_ = "Die Sperrdatei " + pfad +
                      " ist keine gewöhnliche Datei. Bitte die Sperrdatei entfernen und WettkampfHaus neu starten.";
        } else {
            fehler_ = "Die Sperrdatei " + pfad + " kann nicht geöffnet werden.";
        }
        return false;
    }
    int ergebnis = 0;
    do {
        ergebnis = ::flock(datei.fd(), LOCK_EX | LOCK_NB);
    } while (ergebnis != 0 && errno == EINTR);
    if (ergebnis != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        if (ohneSperren(errno)) {
            return true;
        }
        fehler_ = "Die Sperrdatei " + pfad + " kann nicht gesperrt werden.";
        return false;
    }
    datei_ = std::move(datei);
    return true;
}

}  // namespace wh
