#include "storage/atomar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "storage/deskriptor.h"

namespace wh {

namespace {

std::string ordnerVon(const std::string& pfad) {
    const std::size_t schnitt = pfad.rfind('/');
    if (schnitt == std::string::npos) {
        return ".";
    }
    return schnitt == 0 ? "/" : pfad.substr(0, schnitt);
}

// Opens a temporary file that no one else has: the name carries the process and a counter, and O_EXCL refuses a
// name that exists (a left-over of a crashed run or an attacker's link).
Deskriptor temporaerOeffnen(const std::string& pfad, unsigned modus, std::string& name) {
    static std::atomic<unsigned> zaehler{0};
    for (int versuch = 0; versuch < 100; ++versuch) {
        name = pfad + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(zaehler++);
        Deskriptor datei(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, modus));
        if (datei || errno != EEXIST) {
            return datei;
        }
    }
    return Deskriptor();
}

}  // namespace

bool atomarSchreiben(const std::string& pfad, std::string_view inhalt, unsigned modus) {
    std::string name;
    Deskriptor datei = temporaerOeffnen(pfad, modus, name);
    if (!datei) {
        return false;
    }
    const bool geschrieben = ::fchmod(datei.fd(), static_cast<mode_t>(modus)) == 0 &&
                             allesSchreiben(datei.fd(), inhalt.data(), inhalt.size()) && ::fsync(datei.fd()) == 0 &&
                             datei.schliessen();
    if (!geschrieben || ::rename(name.c_str(), pfad.c_str()) != 0) {
        ::unlink(name.c_str());
        return false;
    }
    // The rename lives in the folder: without flushing it a crash can bring back the old file.
    Deskriptor ordner(::open(ordnerVon(pfad).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (ordner) {
        ::fsync(ordner.fd());
    }
    return true;
}

}  // namespace wh
