#include "storage/atomar.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <memory>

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

// The temporary files of `pfad` are named <pfad>.tmp-<process>-<counter>.
std::string temporaerPraefix(const std::string& pfad) {
    return pfad + ".tmp-";
}

// Removes the temporary files that writers of `pfad` left behind when they were killed in the middle of a write.
// Only files of processes that no longer exist go: a live writer's file is its own until it renames it. A process
// id that has been given to a new process keeps its file until that process ends too.
void resteEntfernen(const std::string& pfad) {
    const std::string ordnerPfad = ordnerVon(pfad);
    const std::string praefix = temporaerPraefix(pfad.substr(pfad.rfind('/') + 1));
    const std::unique_ptr<DIR, int (*)(DIR*)> ordner(::opendir(ordnerPfad.c_str()), ::closedir);
    if (!ordner) {
        return;
    }
    while (const dirent* eintrag = ::readdir(ordner.get())) {
        const std::string_view name = eintrag->d_name;
        if (name.substr(0, praefix.size()) != praefix) {
            continue;
        }
        const std::string_view rest = name.substr(praefix.size());
        pid_t pid = 0;
        const auto [ende, fehler] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (fehler != std::errc() || ende == rest.data() + rest.size() || *ende != '-' || pid <= 0 ||
            pid == ::getpid()) {
            continue;
        }
        if (::kill(pid, 0) != 0 && errno == ESRCH) {
            ::unlinkat(::dirfd(ordner.get()), eintrag->d_name, 0);
        }
    }
}

// Opens a temporary file that no one else has: the name carries the process and a counter, and O_EXCL refuses a
// name that exists (a left-over of a crashed run or an attacker's link).
Deskriptor temporaerOeffnen(const std::string& pfad, unsigned modus, std::string& name) {
    static std::atomic<unsigned> zaehler{0};
    resteEntfernen(pfad);
    for (int versuch = 0; versuch < 100; ++versuch) {
        name = temporaerPraefix(pfad) + std::to_string(::getpid()) + "-" + std::to_string(zaehler++);
        Deskriptor datei(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, modus));
        if (datei || errno != EEXIST) {
            return datei;
        }
    }
    return Deskriptor();
}

}  // namespace

bool atomarSchreiben(const std::string& pfad, std::string_view inhalt, unsigned modus, Haltbarkeit haltbarkeit) {
    const bool dauerhaft = haltbarkeit == Haltbarkeit::dauerhaft;
    std::string name;
    Deskriptor datei = temporaerOeffnen(pfad, modus, name);
    if (!datei) {
        return false;
    }
    const bool geschrieben = ::fchmod(datei.fd(), static_cast<mode_t>(modus)) == 0 &&
                             allesSchreiben(datei.fd(), inhalt.data(), inhalt.size()) &&
                             (!dauerhaft || ::fsync(datei.fd()) == 0) && datei.schliessen();
    if (!geschrieben || ::rename(name.c_str(), pfad.c_str()) != 0) {
        const int fehler = errno;
        ::unlink(name.c_str());
        errno = fehler;
        return false;
    }
    if (!dauerhaft) {
        return true;
    }
    // The rename lives in the folder: without flushing it a crash can bring back the old file.
    Deskriptor ordner(::open(ordnerVon(pfad).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (ordner) {
        ::fsync(ordner.fd());
    }
    return true;
}

}  // namespace wh
