#include "browser/downloads.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string_view>

#include "storage/datei.h"

namespace wh {

namespace {

std::string homeOrdner() {
    // A relative or empty HOME is passed over in favour of the password entry; "/" is the last
    // resort.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* eintrag = getpwuid(getuid()); eintrag != nullptr && eintrag->pw_dir != nullptr) {
        return eintrag->pw_dir;
    }
    return "/";
}

}  // namespace

// The first line with a quoted value decides, even if that value is then rejected; unquoted ones
// are skipped. With home "/home/x", the value "$HOME/Laden/" gives "/home/x/Laden".
std::optional<std::string> downloadsOrdnerAusUserDirs(const std::string& inhalt, const std::string& home) {
    std::istringstream zeilen(inhalt);
    std::string zeile;
    while (std::getline(zeilen, zeile)) {
        const std::string schluessel = "XDG_DOWNLOAD_DIR=";
        std::size_t anfang = zeile.find_first_not_of(" \t");
        if (anfang == std::string::npos || zeile.compare(anfang, schluessel.size(), schluessel) != 0) {
            continue;
        }
        std::string wert = zeile.substr(anfang + schluessel.size());
        if (wert.size() < 2 || wert.front() != '"') {
            continue;
        }
        std::size_t zu = wert.find('"', 1);
        if (zu == std::string::npos) {
            continue;
        }
        wert = wert.substr(1, zu - 1);
        if (wert.rfind("$HOME", 0) == 0) {
            wert = home + wert.substr(5);
        }
        // A value of $HOME alone means "no Downloads folder configured" to the XDG tools.
        if (wert.empty() || wert.front() != '/' || wert == home || wert == home + "/") {
            return std::nullopt;
        }
        // downloadZielWaehlen adds its own slash, and paths are compared as text, so one folder
        // needs one spelling. A lone "/" stays.
        while (wert.size() > 1 && wert.back() == '/') {
            wert.pop_back();
        }
        return wert;
    }
    return std::nullopt;
}

std::string downloadsOrdner() {
    std::string home = homeOrdner();
    std::string konfiguration;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        konfiguration = xdg;
    } else {
        konfiguration = home + "/.config";
    }
    if (const auto inhalt = dateiLesen(konfiguration + "/user-dirs.dirs")) {
        if (auto ordner = downloadsOrdnerAusUserDirs(*inhalt, home)) {
            return *ordner;
        }
    }
    return home + "/Downloads";
}

std::string einDateiname(const std::string& vorgeschlagen) {
    std::string name = vorgeschlagen;
    // Replacing single bytes keeps UTF-8 intact, as neither value occurs inside a multi-byte
    // character. "../x" becomes ".._x", one name within the folder.
    for (char& c : name) {
        if (c == '/' || c == '\0') {
            c = '_';
        }
    }
    if (name.empty() || name == "." || name == "..") {
        return "download";
    }
    return name;
}

std::pair<std::string, std::string> nameZerlegen(const std::string& name) {
    std::size_t punkt = name.rfind('.');
    // A leading dot starts a hidden name, not an extension; a trailing dot carries no extension.
    if (punkt == std::string::npos || punkt == 0 || punkt + 1 == name.size()) {
        return {name, ""};
    }
    return {name.substr(0, punkt), name.substr(punkt + 1)};
}

std::string downloadZielWaehlen(const std::string& ordner, const std::string& vorgeschlagen,
                                const std::function<bool(const std::string& pfad)>& belegt, std::size_t namensgrenze) {
    const std::string name = einDateiname(vorgeschlagen);
    const std::pair<std::string, std::string> teile = nameZerlegen(name);
    const std::string& basis = teile.first;
    const std::string& endung = teile.second;
    auto kandidat = [&](const std::string& zusatz) {
        std::string anfang = basis;
        std::string ende = endung.empty() ? "" : "." + endung;
        if (anfang.size() + zusatz.size() + ende.size() > namensgrenze && ende.size() > namensgrenze / 2) {
            // So long an "extension" names no type; it is cut as part of the name.
            anfang = name;
            ende.clear();
        }
        ende = zusatz + ende;
        // The base loses what the name has too much, from its end and never inside a character: a UTF-8
        // continuation byte (10xxxxxx) is not cut off from the byte that starts its character. Bytes before the
        // cut that start no character at all are no UTF-8; they are cut at the limit, so that a name remains.
        if (anfang.size() + ende.size() > namensgrenze) {
            const std::size_t grenze = namensgrenze > ende.size() ? namensgrenze - ende.size() : 0;
            std::size_t laenge = grenze;
            while (laenge > 0 && (static_cast<unsigned char>(anfang[laenge]) & 0xC0) == 0x80) {
                --laenge;
            }
            // A cut that left only "." or ".." would name the folder itself or the one above it.
            const std::string_view behalten(anfang.data(), laenge);
            const bool ordnername = ende.empty() && (behalten == "." || behalten == "..");
            anfang.resize(laenge > 0 && !ordnername ? laenge : grenze);
        }
        return ordner + "/" + anfang + ende;
    };
    std::string ziel = kandidat("");
    for (unsigned zaehler = 2; belegt(ziel); ++zaehler) {
        ziel = kandidat(" (" + std::to_string(zaehler) + ")");
    }
    return ziel;
}

std::string groesseText(std::uint64_t bytes) {
    if (bytes < 1000) {
        return std::to_string(bytes) + (bytes == 1 ? " Byte" : " Bytes");
    }
    // Rounding comes before the choice of unit: 999499 bytes give "999 kB", 999500 round to 1000
    // and go on as "1,0 MB".
    if (const std::uint64_t kilo = (bytes + 500) / 1000; kilo < 1000) {
        return std::to_string(kilo) + " kB";
    }
    // Tenths, rounded; a value that rounds up to the next unit is shown in it.
    const char* einheit = " MB";
    // 3460000 bytes give 35 tenths, shown as "3,5 MB". From 999950000 on the tenths reach 10000,
    // and they are computed anew from the bytes as "1,0 GB".
    std::uint64_t zehntel = (bytes + 50'000) / 100'000;
    if (zehntel >= 10'000) {
        einheit = " GB";
        zehntel = (bytes + 50'000'000) / 100'000'000;
    }
    return std::to_string(zehntel / 10) + "," + std::to_string(zehntel % 10) + einheit;
}

std::string fortschrittText(const std::string& name, std::uint64_t erhalten, std::uint64_t gesamt) {
    std::string text = name + " – " + groesseText(erhalten);
    if (gesamt > 0) {
        text += " von " + groesseText(gesamt);
    }
    return text;
}

}  // namespace wh
