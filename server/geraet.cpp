/*
 * Gathers up to three texts that tell this machine apart, derives a fixed-length identifier from
 * one of them, and picks a name to show. Reading the system is kept apart from deciding: the
 * functions in the unnamed namespace and maschinenquellen() touch files and system calls, while
 * schoenerNameAus, kennungAus and computerNameAus work only on their arguments. Nothing is cached,
 * so each call reads its sources again.
 */
#include "server/geraet.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <sstream>

#include "storage/datei.h"

namespace wh {

namespace {

std::string getrimmt(const std::string& text) {
    const char* leer = " \t\r\n";
    const std::size_t anfang = text.find_first_not_of(leer);
    if (anfang == std::string::npos) {
        return "";
    }
    // The check above guarantees a visible character, so the second search cannot fail. For "
    // ab\n" it gives 2 - 1 + 1 = 2 characters from index 1.
    return text.substr(anfang, text.find_last_not_of(leer) - anfang + 1);
}

std::optional<std::string> nichtLeer(std::optional<std::string> text) {
    if (text && text->empty()) {
        return std::nullopt;
    }
    return text;
}

// A file that is blank after trimming counts like an unreadable one, and the next path is tried.
std::optional<std::string> maschinenKennung() {
    for (const char* pfad : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (const auto text = dateiLesen(pfad)) {
            if (std::string kennung = getrimmt(*text); !kennung.empty()) {
                return kennung;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> anzeigename() {
    if (const auto info = dateiLesen("/etc/machine-info")) {
        if (auto name = schoenerNameAus(*info)) {
            return name;
        }
    }
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the zeroed buffer is offered, so the name ends in a null byte even if the
    // call truncates it without one.
    if (::gethostname(name, sizeof name - 1) == 0) {
        return nichtLeer(std::string(name));
    }
    return std::nullopt;
}

std::optional<std::string> loginname() {
    if (const passwd* eintrag = ::getpwuid(::getuid()); eintrag != nullptr && eintrag->pw_name != nullptr) {
        return std::string(eintrag->pw_name);
    }
    if (const char* name = ::getlogin(); name != nullptr) {
        return std::string(name);
    }
    return std::nullopt;
}

}  // namespace

// An empty later assignment clears an earlier name, and anzeigename() then falls back to the host
// name.
std::optional<std::string> schoenerNameAus(const std::string& machineInfo) {
    std::istringstream zeilen(machineInfo);
    std::string zeile;
    std::optional<std::string> ergebnis;
    const std::string schluessel = "PRETTY_HOSTNAME=";
    while (std::getline(zeilen, zeile)) {
        zeile = getrimmt(zeile);
        if (!zeile.starts_with(schluessel)) {
            continue;
        }
        const std::string roh = zeile.substr(schluessel.size());
        std::string wert;
        if (!roh.empty() && (roh.front() == '"' || roh.front() == '\'')) {
            // Shell quoting as systemd writes it: inside double quotes a backslash escapes the next character.
            const char zeichen = roh.front();
            // Stops at the matching quote or the end of the line; text after the closing quote is
            // dropped. The value "Halle \"A\"" becomes Halle "A", while inside single quotes a
            // backslash stays as it is.
            for (std::size_t i = 1; i < roh.size() && roh[i] != zeichen; ++i) {
                if (zeichen == '"' && roh[i] == '\\' && i + 1 < roh.size()) {
                    ++i;
                }
                wert += roh[i];
            }
        } else {
            wert = roh;
        }
        // A later assignment overrides an earlier one, as when the shell reads the file.
        ergebnis = nichtLeer(wert);
    }
    return ergebnis;
}

std::string kennungAus(const Maschinenquellen& quellen) {
    std::string maschinentext;
    if (quellen.maschinenKennung && !quellen.maschinenKennung->empty()) {
        maschinentext = *quellen.maschinenKennung;
    } else if (quellen.anzeigename && !quellen.anzeigename->empty()) {
        maschinentext = *quellen.anzeigename;
    } else {
        maschinentext = quellen.loginname.value_or("");
    }
    // Changing this prefix or the order of the sources gives existing machines a new identifier.
    // With no source at all, the prefix alone is hashed.
    const std::string eingabe = "WettkampfHaus|" + maschinentext;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int laenge = 0;
    EVP_Digest(eingabe.data(), eingabe.size(), digest, &laenge, EVP_sha256(), nullptr);
    static const char ziffern[] = "0123456789abcdef";
    std::string kennung;
    for (int i = 0; i < 16; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        kennung += ziffern[digest[i] >> 4];
        kennung += ziffern[digest[i] & 0x0F];
    }
    return kennung;
}

std::string computerNameAus(const std::optional<std::string>& anzeigename, const std::string& ohneNamen) {
    return anzeigename && !anzeigename->empty() ? *anzeigename : ohneNamen;
}

Maschinenquellen maschinenquellen() {
    // Filled by position: all three fields share one type, so a swapped order would compile and
    // change the identifier.
    return {maschinenKennung(), anzeigename(), loginname()};
}

std::string geraeteKennung() {
    // Renaming the computer alters the result only where no machine identifier was found.
    return kennungAus(maschinenquellen());
}

std::string computerName(const std::string& ohneNamen) {
    return computerNameAus(anzeigename(), ohneNamen);
}

}  // namespace wh
