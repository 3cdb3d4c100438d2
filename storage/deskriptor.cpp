/*
 * Repeats write from the first unwritten byte: if 4 of 10 bytes went out, the next call offers 6.
 */
#include "storage/deskriptor.h"

#include <cerrno>

namespace wh {

bool allesSchreiben(int fd, const char* daten, std::size_t laenge) {
    std::size_t geschrieben = 0;
    while (geschrieben < laenge) {
        const ssize_t n = ::write(fd, daten + geschrieben, laenge - geschrieben);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, or the loop might never end.
        if (n <= 0) {
            return false;
        }
        geschrieben += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace wh
