#include "storage/pfade.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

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

namespace {

// <folder of the program>/.. + `unterordner`, canonical.
std::string nebenDemProgramm(const std::string& programmDatei, const std::filesystem::path& unterordner) {
    const std::filesystem::path ordner = std::filesystem::path(programmDatei).parent_path();
    const std::filesystem::path roh = ordner / ".." / unterordner;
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

}  // namespace

std::string ressourcenFuer(const std::string& programmDatei) {
    return nebenDemProgramm(programmDatei, "share/wettkampfhaus");
}

std::string waechterFuer(const std::string& programmDatei) {
    return nebenDemProgramm(programmDatei, "libexec/wettkampfhaus/waechter");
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

void anlegen() {
    for (const std::string& ordner : {daten(), programm(), datenOrdner(), tmp(), logs()}) {
        std::error_code fehler;
        std::filesystem::create_directories(ordner, fehler);
    }
}

void wurzelnSetzen(std::string ressourcen, std::string daten) {
    Wurzeln& werte = wurzeln();
    werte.ressourcen = std::move(ressourcen);
    werte.daten = std::move(daten);
}

}  // namespace wh::Pfade
