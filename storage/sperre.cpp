#include "storage/sperre.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace wh {

bool Sperre::nehmen(const std::string& pfad) {
    if (gehalten()) {
        return true;
    }
    Deskriptor datei(::open(pfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!datei) {
        return true;
    }
    int ergebnis = 0;
    do {
        ergebnis = ::flock(datei.fd(), LOCK_EX | LOCK_NB);
    } while (ergebnis != 0 && errno == EINTR);
    if (ergebnis != 0) {
        // A file system without locks guards nothing either.
        return errno != EWOULDBLOCK;
    }
    datei_ = std::move(datei);
    return true;
}

}  // namespace wh
