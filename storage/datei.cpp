#include "storage/datei.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "storage/deskriptor.h"

namespace wh {

std::optional<std::string> allesLesen(int fd, std::size_t hoechstens) {
    std::string inhalt;
    std::array<char, 4096> puffer{};
    while (inhalt.size() < hoechstens) {
        const std::size_t rest = hoechstens - inhalt.size();
        const ssize_t n = ::read(fd, puffer.data(), rest < puffer.size() ? rest : puffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        inhalt.append(puffer.data(), static_cast<std::size_t>(n));
    }
    return inhalt;
}

std::optional<std::string> dateiLesen(const std::string& pfad, std::size_t hoechstens) {
    Deskriptor datei(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!datei) {
        return std::nullopt;
    }
    struct stat angaben {};
    if (::fstat(datei.fd(), &angaben) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(angaben.st_mode) || static_cast<std::uintmax_t>(angaben.st_size) > hoechstens) {
        errno = S_ISREG(angaben.st_mode) ? EFBIG : EINVAL;
        return std::nullopt;
    }
    // One byte past the limit tells a file that grew beyond it since the size was taken.
    std::optional<std::string> inhalt = allesLesen(datei.fd(), hoechstens + 1);
    if (inhalt && inhalt->size() > hoechstens) {
        errno = EFBIG;
        return std::nullopt;
    }
    return inhalt;
}

bool modusSetzen(const std::string& pfad, unsigned modus) {
    // The mode goes to the file that was opened, so a link put in place between a check and the change cannot
    // redirect it; O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
    Deskriptor datei(::open(pfad.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat angaben {};
    return datei && ::fstat(datei.fd(), &angaben) == 0 && S_ISREG(angaben.st_mode) &&
           ::fchmod(datei.fd(), static_cast<mode_t>(modus)) == 0;
}

}  // namespace wh
