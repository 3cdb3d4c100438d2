#include "storage/datei.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "storage/deskriptor.h"

namespace wh {

std::optional<std::string> dateiLesen(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) {
        return std::nullopt;
    }
    std::ostringstream inhalt;
    inhalt << datei.rdbuf();
    return inhalt.str();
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
