#include "storage/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void log(const std::string& text) {
    const std::string pfad = Pfade::starterLog();
    const std::string eintrag = zeitstempel() + "  " + text + "\n";

    struct stat angaben {};
    if (::stat(pfad.c_str(), &angaben) == 0 && angaben.st_size > groesstesLog) {
        ::unlink(pfad.c_str());
    }

    Deskriptor datei(::open(pfad.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!datei) {
        datei = Deskriptor(::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    }
    if (datei) {
        allesSchreiben(datei.fd(), eintrag.data(), eintrag.size());
    }
}

}  // namespace wh
