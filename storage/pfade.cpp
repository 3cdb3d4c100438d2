#include "storage/pfade.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "installation.h"
#include "storage/deskriptor.h"

namespace wh::Pfade {

namespace {

struct Wurzeln {
    std::string ressourcen;
    std::string daten;
    std::string waechter;
};

std::optional<std::string> umgebung(const char* name) {
    const char* wert = std::getenv(name);
    if (wert == nullptr) {
        return std::nullopt;
    }
    return std::string(wert);
}

std::optional<std::string> benutzerHome() {
    const passwd* eintrag = getpwuid(getuid());
    if (eintrag == nullptr || eintrag->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(eintrag->pw_dir);
}

// Strips the trailing "/" so that a component can be appended with one; the root becomes the empty text.
std::string ohneSchraegstrichAmEnde(std::string pfad) {
    while (!pfad.empty() && pfad.back() == '/') {
        pfad.pop_back();
    }
    return pfad;
}

Wurzeln& wurzeln() {
    static std::once_flag einmal;
    static Wurzeln werte;
    std::call_once(einmal, [] {
        std::error_code fehler;
        const std::string programmDatei = std::filesystem::read_symlink("/proc/self/exe", fehler).string();
        werte.ressourcen = ressourcenFuer(programmDatei);
        werte.waechter = waechterFuer(programmDatei);
        werte.daten = datenFuer(umgebung("XDG_DATA_HOME"), umgebung("HOME"), benutzerHome());
    });
    return werte;
}

}  // namespace

std::string datenFuer(const std::optional<std::string>& xdgDataHome, const std::optional<std::string>& home,
                      const std::optional<std::string>& benutzerHome) {
    // The XDG rules say a relative value is invalid and must be ignored.
    std::string basis;
    if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
        basis = ohneSchraegstrichAmEnde(*xdgDataHome);
    } else {
        std::string heim = home && !home->empty() ? *home : benutzerHome.value_or("");
        basis = ohneSchraegstrichAmEnde(heim) + "/.local/share";
    }
    return basis + "/WettkampfHaus";
}

std::string nebenDemProgramm(const std::string& programmDatei, const std::string& relativ) {
    const std::filesystem::path ordner = std::filesystem::path(programmDatei).parent_path();
    const std::filesystem::path roh = ordner / relativ;
    // weakly_canonical resolves links and ".." where the folders exist and stays lexical where they do not, so a
    // missing resource folder still gets a clean absolute path that the interpreter check can report.
    std::error_code fehler;
    std::filesystem::path sauber = std::filesystem::weakly_canonical(roh, fehler);
    if (fehler) {
        sauber = roh.lexically_normal();
    }
    std::string text = ohneSchraegstrichAmEnde(sauber.string());
    return text.empty() ? "/" : text;
}

std::string ressourcenFuer(const std::string& programmDatei) {
    return nebenDemProgramm(programmDatei, Installation::ressourcen);
}

std::string waechterFuer(const std::string& programmDatei) {
    return nebenDemProgramm(programmDatei, Installation::waechter);
}

const std::string& ressourcen() {
    return wurzeln().ressourcen;
}
const std::string& daten() {
    return wurzeln().daten;
}
const std::string& waechter() {
    return wurzeln().waechter;
}

std::string php() {
    return ressourcen() + "/php/php";
}

std::string programm() {
    return daten() + "/programm";
}
std::string datenOrdner() {
    return daten() + "/daten";
}
std::string tmp() {
    return daten() + "/tmp";
}
std::string logs() {
    return daten() + "/logs";
}
std::string portDatei() {
    return daten() + "/port.txt";
}
std::string sperrDatei() {
    return daten() + "/instanz.lock";
}
std::string passwortDatei() {
    return datenOrdner() + "/passwort-token.json";
}
std::string einstellungen() {
    return daten() + "/einstellungen.ini";
}
std::string starterLog() {
    return logs() + "/starter.log";
}

namespace {

// Takes every right of group and others from the folder at `pfad` (a link to a folder counts as the folder: the
// user put the data there). Only the owner may change the mode; another's folder stays as it is.
void nurFuerDenBesitzer(const std::string& pfad) {
    const Deskriptor ordner(::open(pfad.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat angaben {};
    if (!ordner || ::fstat(ordner.fd(), &angaben) != 0 || angaben.st_uid != ::geteuid()) {
        return;
    }
    const mode_t modus = angaben.st_mode & 07777;
    if ((modus & (S_IRWXG | S_IRWXO)) != 0) {
        ::fchmod(ordner.fd(), modus & ~static_cast<mode_t>(S_IRWXG | S_IRWXO));
    }
}

}  // namespace

void anlegen() {
    std::error_code fehler;
    std::filesystem::create_directories(std::filesystem::path(daten()).parent_path(), fehler);
    // Made with its final mode at once, so that it is never open to others for a moment.
    ::mkdir(daten().c_str(), S_IRWXU);
    nurFuerDenBesitzer(daten());
    for (const std::string& ordner : {programm(), datenOrdner(), tmp(), logs()}) {
        std::filesystem::create_directories(ordner, fehler);
    }
}

namespace {

bool istOrdner(const std::string& pfad) {
    struct stat angaben {};
    return ::stat(pfad.c_str(), &angaben) == 0 && S_ISDIR(angaben.st_mode);
}

// Whether this process can make files in the folder: an unnamed file, which vanishes with its descriptor, is made
// there and so proves it, also for an administrator on a read-only file system. Where the file system knows no
// unnamed files, the permissions answer.
bool beschreibbar(const std::string& ordner) {
    const Deskriptor probe(::open(ordner.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (probe) {
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        return false;
    }
    return istOrdner(ordner) && ::access(ordner.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::optional<std::string> unbeschreibbar() {
    const std::string& ordner = daten();
    if (istOrdner(ordner)) {
        if (beschreibbar(ordner)) {
            return std::nullopt;
        }
        return "Der Datenordner " + ordner + " kann nicht beschrieben werden.";
    }
    // The data folder is missing or no folder: the message names what stood in the way of making it, the nearest
    // place on its path that exists.
    std::filesystem::path imWeg(ordner);
    struct stat angaben {};
    while (::stat(imWeg.c_str(), &angaben) != 0 && imWeg.has_relative_path()) {
        imWeg = imWeg.parent_path();
    }
    const std::string anfang = "Der Datenordner " + ordner + " kann nicht angelegt werden, weil ";
    if (!S_ISDIR(angaben.st_mode)) {
        return anfang + imWeg.string() + " kein Ordner ist.";
    }
    if (beschreibbar(imWeg.string())) {
        // Nothing on the path forbids it (a link that leads nowhere, say, or a full disk).
        return "Der Datenordner " + ordner + " kann nicht angelegt werden.";
    }
    return anfang + "der Ordner " + imWeg.string() + " nicht beschrieben werden kann.";
}

void wurzelnSetzen(std::string ressourcen, std::string daten) {
    Wurzeln& werte = wurzeln();
    werte.ressourcen = std::move(ressourcen);
    werte.daten = std::move(daten);
}

}  // namespace wh::Pfade
