#include "storage/einstellung.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "storage/atomar.h"
#include "storage/datei.h"
#include "storage/pfade.h"
#include "storage/utf8.h"

namespace wh::Einstellung {

namespace {

// The tab and the space separators of Unicode (category Zs).
bool leerzeichen(char32_t z) {
    return z == U'\t' || z == U' ' || z == 0x00A0 || z == 0x1680 || (z >= 0x2000 && z <= 0x200A) || z == 0x202F ||
           z == 0x205F || z == 0x3000;
}

// The code point that starts at `i` of valid UTF-8 and its length in bytes.
char32_t zeichenAb(std::string_view text, std::size_t i, std::size_t& laenge) {
    const auto b = static_cast<unsigned char>(text[i]);
    laenge = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t z = laenge == 1 ? b : laenge == 2 ? (b & 0x1F) : laenge == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < laenge; ++k) {
        z = (z << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return z;
}

std::string_view getrimmt(std::string_view text) {
    std::size_t laenge = 0;
    while (!text.empty() && leerzeichen(zeichenAb(text, 0, laenge))) {
        text.remove_prefix(laenge);
    }
    while (!text.empty()) {
        std::size_t anfang = text.size() - 1;
        while (anfang > 0 && (static_cast<unsigned char>(text[anfang]) & 0xC0) == 0x80) {
            --anfang;
        }
        if (!leerzeichen(zeichenAb(text, anfang, laenge))) {
            break;
        }
        text.remove_suffix(text.size() - anfang);
    }
    return text;
}

// The pieces of a valid line: none, one (the key) or two (key and value), each trimmed.
std::vector<std::string_view> stuecke(std::string_view zeile) {
    const std::size_t anfang = zeile.find_first_not_of('=');
    if (anfang == std::string_view::npos) {
        return {};
    }
    zeile.remove_prefix(anfang);
    const std::size_t zeichen = zeile.find('=');
    if (zeichen == std::string_view::npos) {
        return {getrimmt(zeile)};
    }
    std::vector<std::string_view> ergebnis{getrimmt(zeile.substr(0, zeichen))};
    if (zeichen + 1 < zeile.size()) {
        ergebnis.push_back(getrimmt(zeile.substr(zeichen + 1)));
    }
    return ergebnis;
}

// Non-empty lines without their line end: the LF and every CR before it, and the CRs that end the file's last
// line. A CR kept at the end of a line would be part of that line's value only until a rewrite put an LF behind it
// and made it a line end, so another key's setzen would change the value.
std::vector<std::string_view> zeilen(std::string_view inhalt) {
    std::vector<std::string_view> ergebnis;
    while (!inhalt.empty()) {
        const std::size_t ende = inhalt.find('\n');
        std::string_view zeile = inhalt.substr(0, ende);
        inhalt = ende == std::string_view::npos ? std::string_view() : inhalt.substr(ende + 1);
        while (!zeile.empty() && zeile.back() == '\r') {
            zeile.remove_suffix(1);
        }
        if (!zeile.empty()) {
            ergebnis.push_back(zeile);
        }
    }
    return ergebnis;
}

// Settings files are a few hundred bytes; anything larger is not one of the shell's.
constexpr std::size_t hoechstens = std::size_t{1024} * 1024;

// The whole file; an empty text when it does not exist, nothing when it exists but cannot be read, is not a
// regular file or is larger than 1 MiB.
std::optional<std::string> einstellungenLesen(const std::string& pfad) {
    std::optional<std::string> inhalt = dateiLesen(pfad, hoechstens);
    if (!inhalt && errno == ENOENT) {
        return std::string();
    }
    return inhalt;
}

}  // namespace

std::string wertSuchen(std::string_view inhalt, std::string_view key, const std::string& vorgabe) {
    for (std::string_view zeile : zeilen(inhalt)) {
        if (!gueltigesUtf8(zeile)) {
            continue;
        }
        const auto teile = stuecke(zeile);
        if (teile.size() == 2 && teile[0] == key) {
            return std::string(teile[1]);
        }
    }
    return vorgabe;
}

std::string wertErsetzen(std::string_view inhalt, std::string_view key, std::string_view wert) {
    std::string neueZeile;
    neueZeile.append(key).append("=").append(wert);
    std::string ergebnis;
    bool gefunden = false;
    for (std::string_view zeile : zeilen(inhalt)) {
        bool passt = false;
        if (gueltigesUtf8(zeile)) {
            const auto teile = stuecke(zeile);
            passt = !teile.empty() && teile[0] == key;
        }
        ergebnis.append(passt ? std::string_view(neueZeile) : zeile).append("\n");
        gefunden = gefunden || passt;
    }
    if (!gefunden) {
        ergebnis.append(neueZeile).append("\n");
    }
    return ergebnis;
}

std::string lesen(const std::string& key, const std::string& vorgabe) {
    const std::optional<std::string> inhalt = einstellungenLesen(Pfade::einstellungen());
    return inhalt ? wertSuchen(*inhalt, key, vorgabe) : vorgabe;
}

void setzen(const std::string& key, const std::string& wert) {
    const std::string pfad = Pfade::einstellungen();
    // A file that exists but cannot be read is left alone: rewriting it from nothing would lose every other
    // setting in it.
    const std::optional<std::string> inhalt = einstellungenLesen(pfad);
    if (inhalt) {
        atomarSchreiben(pfad, wertErsetzen(*inhalt, key, wert));
    }
}

}  // namespace wh::Einstellung
