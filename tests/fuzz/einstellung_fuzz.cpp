// The settings file under any content and any key and value.
//
// The input is cut into a key, a value and the file's content. A key can also be taken from one of the content's
// lines, so that the fuzzer reaches the replacing paths without having to guess a key that the content carries.
//
// What the format can hold, and therefore what the round trip is asked for:
//   key   – valid UTF-8, not empty, without "=" and LF, and neither starting nor ending with white space (tab or a
//           Unicode space separator); a CR inside it is an ordinary character.
//   value – valid UTF-8 without LF that does not end with CR (a CR there is taken as part of the line end).
//           Its surrounding white space is trimmed on reading, so a value of white space only reads as the empty
//           text, and the empty value (the line key=) reads as the default.
// For such pairs lesen after setzen returns the value (trimmed, or the default for the empty value), a second
// setzen with the same pair changes nothing, every other key reads as before, and every line that does not carry
// the key stays byte for byte in its place (CR LF line ends become LF, empty lines go). The line structure is
// checked for every value without LF; only the file layer's agreement with the pure rules and the absence of
// crashes are asked of every input.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/pruefen.h"
#include "storage/einstellung.h"
#include "storage/pfade.h"
#include "storage/utf8.h"

namespace wh::fuzz {
namespace {

// Well-formed UTF-8 by the byte ranges of RFC 3629, table 3-7 of Unicode: written apart from the reader's own
// check, so that the two can be compared.
bool utf8Bereiche(std::string_view text) {
    auto in = [](unsigned char b, unsigned char von, unsigned char bis) { return b >= von && b <= bis; };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        auto folge = [&](std::size_t k) -> unsigned char {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        };
        std::size_t laenge = 0;
        if (b0 <= 0x7F) {
            laenge = 1;
        } else if (in(b0, 0xC2, 0xDF) && in(folge(1), 0x80, 0xBF)) {
            laenge = 2;
        } else if (b0 == 0xE0 && in(folge(1), 0xA0, 0xBF) && in(folge(2), 0x80, 0xBF)) {
            laenge = 3;
        } else if ((in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) && in(folge(1), 0x80, 0xBF) && in(folge(2), 0x80, 0xBF)) {
            laenge = 3;
        } else if (b0 == 0xED && in(folge(1), 0x80, 0x9F) && in(folge(2), 0x80, 0xBF)) {
            laenge = 3;
        } else if (b0 == 0xF0 && in(folge(1), 0x90, 0xBF) && in(folge(2), 0x80, 0xBF) && in(folge(3), 0x80, 0xBF)) {
            laenge = 4;
        } else if (in(b0, 0xF1, 0xF3) && in(folge(1), 0x80, 0xBF) && in(folge(2), 0x80, 0xBF) &&
                   in(folge(3), 0x80, 0xBF)) {
            laenge = 4;
        } else if (b0 == 0xF4 && in(folge(1), 0x80, 0x8F) && in(folge(2), 0x80, 0xBF) && in(folge(3), 0x80, 0xBF)) {
            laenge = 4;
        } else {
            return false;
        }
        i += laenge;
    }
    return true;
}

// The tab and the space separators (Zs) of Unicode, as UTF-8.
constexpr std::string_view leerzeichen[] = {
    "\t",           " ",
    "\xC2\xA0",     "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xAF",
    "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool beginntLeer(std::string_view text) {
    for (std::string_view z : leerzeichen) {
        if (text.substr(0, z.size()) == z) {
            return true;
        }
    }
    return false;
}

bool endetLeer(std::string_view text) {
    for (std::string_view z : leerzeichen) {
        if (text.size() >= z.size() && text.substr(text.size() - z.size()) == z) {
            return true;
        }
    }
    return false;
}

std::string_view getrimmt(std::string_view text) {
    for (bool weiter = true; weiter;) {
        weiter = false;
        for (std::string_view z : leerzeichen) {
            if (text.substr(0, z.size()) == z) {
                text.remove_prefix(z.size());
                weiter = true;
            }
            if (text.size() >= z.size() && text.substr(text.size() - z.size()) == z) {
                text.remove_suffix(z.size());
                weiter = true;
            }
        }
    }
    return text;
}

// The lines as the format defines them: cut at LF, CRs at the end of a line belong to its end, empty lines go.
std::vector<std::string_view> zeilen(std::string_view inhalt) {
    std::vector<std::string_view> ergebnis;
    std::size_t anfang = 0;
    while (anfang < inhalt.size()) {
        std::size_t ende = inhalt.find('\n', anfang);
        if (ende == std::string_view::npos) {
            ende = inhalt.size();
        }
        std::string_view zeile = inhalt.substr(anfang, ende - anfang);
        while (!zeile.empty() && zeile.back() == '\r') {
            zeile.remove_suffix(1);
        }
        if (!zeile.empty()) {
            ergebnis.push_back(zeile);
        }
        anfang = ende + 1;
    }
    return ergebnis;
}

// The key a line would carry: the text before its first "=", after the leading ones, trimmed.
std::string schluesselDer(std::string_view zeile) {
    const std::size_t anfang = zeile.find_first_not_of('=');
    if (anfang == std::string_view::npos) {
        return {};
    }
    zeile.remove_prefix(anfang);
    return std::string(getrimmt(zeile.substr(0, zeile.find('='))));
}

bool schluesselDarstellbar(std::string_view key) {
    return !key.empty() && utf8Bereiche(key) && key.find_first_of("=\n") == std::string_view::npos &&
           !beginntLeer(key) && !endetLeer(key);
}

bool wertDarstellbar(std::string_view wert) {
    return utf8Bereiche(wert) && wert.find('\n') == std::string_view::npos && (wert.empty() || wert.back() != '\r');
}

// A data folder of its own for the file layer; it goes with the process, also when the fuzzer ends it after its
// time is up.
struct Datenordner {
    std::string pfad;
    Datenordner() {
        char muster[] = "/tmp/wh-fuzz-einstellung-XXXXXX";
        if (::mkdtemp(muster) == nullptr) {
            std::abort();
        }
        pfad = muster;
        Pfade::wurzelnSetzen(pfad + "/res", pfad);
    }
    ~Datenordner() { std::filesystem::remove_all(pfad); }
};

const std::string& datenOrdner() {
    static const Datenordner ordner;
    return ordner.pfad;
}

std::string dateiLesen(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
}

void dateiSchreiben(const std::string& pfad, std::string_view inhalt) {
    std::ofstream datei(pfad, std::ios::binary | std::ios::trunc);
    datei.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}

constexpr const char* vorgabe = "\x01vorgabe";

void pruefeRegeln(std::string_view inhalt, const std::string& key, const std::string& wert) {
    pruefen(gueltigesUtf8(inhalt) == utf8Bereiche(inhalt), "gueltigesUtf8 agrees with the byte ranges", inhalt);

    const std::string neu = Einstellung::wertErsetzen(inhalt, key, wert);
    const std::string neueZeile = key + "=" + wert;
    pruefen(!neu.empty() && neu.back() == '\n', "the rewritten file ends with LF", neu);

    const bool einzeilig = neueZeile.find('\n') == std::string::npos && neueZeile.back() != '\r';
    if (einzeilig) {
        pruefen(neu.front() != '\n' && neu.find("\n\n") == std::string::npos, "the rewritten file has no empty line",
                neu);

        // Every old line is either kept as it was or replaced by the new line, in its place; the new line is
        // appended only when no line was replaced.
        const auto alt = zeilen(inhalt);
        const auto jetzt = zeilen(neu);
        bool geaendert = false;
        bool schonDa = false;
        for (std::size_t i = 0; i < alt.size() && i < jetzt.size(); ++i) {
            if (jetzt[i] != alt[i]) {
                pruefen(jetzt[i] == neueZeile, "a changed line is the new line", alt[i], jetzt[i]);
                pruefen(alt[i].find(key) != std::string_view::npos, "only a line that names the key is replaced",
                        alt[i], key);
                geaendert = true;
            }
            schonDa = schonDa || jetzt[i] == neueZeile;
        }
        if (geaendert) {
            pruefen(jetzt.size() == alt.size(), "a replacement keeps the line count", inhalt, neu);
        } else if (jetzt.size() == alt.size()) {
            pruefen(schonDa, "a file without a replaced line gets the new line", inhalt, neu);
        } else {
            pruefen(jetzt.size() == alt.size() + 1 && jetzt.back() == neueZeile,
                    "an unknown key is appended as the last line", inhalt, neu);
        }

        // Every other key reads as before. A key that the format cannot hold ("a=b", " a") writes a line that
        // carries another key ("a"); that key is the new line's, not another one.
        const std::string eigener = schluesselDer(neueZeile);
        for (std::string_view zeile : alt) {
            const std::string anderer = schluesselDer(zeile);
            if (anderer != key && anderer != eigener) {
                pruefen(
                    Einstellung::wertSuchen(inhalt, anderer, vorgabe) == Einstellung::wertSuchen(neu, anderer, vorgabe),
                    "another key reads as before", anderer, neu);
            }
        }
    }

    if (schluesselDarstellbar(key) && wertDarstellbar(wert)) {
        const std::string getrimmterWert(getrimmt(wert));
        const std::string gelesen = Einstellung::wertSuchen(neu, key, vorgabe);
        pruefen(gelesen == (wert.empty() ? std::string(vorgabe) : getrimmterWert), "lesen after setzen", wert, gelesen);
        pruefen(Einstellung::wertErsetzen(neu, key, wert) == neu, "a second setzen changes nothing", neu);
    }
}

void pruefeDatei(std::string_view inhalt, const std::string& key, const std::string& wert) {
    const std::string pfad = Pfade::einstellungen();
    dateiSchreiben(pfad, inhalt);
    pruefen(Einstellung::lesen(key, vorgabe) == Einstellung::wertSuchen(inhalt, key, vorgabe),
            "lesen reads the file by the rules", key);
    Einstellung::setzen(key, wert);
    const std::string neu = dateiLesen(pfad);
    pruefen(neu == Einstellung::wertErsetzen(inhalt, key, wert), "setzen writes the file by the rules", neu);
    pruefen(Einstellung::lesen(key, vorgabe) == Einstellung::wertSuchen(neu, key, vorgabe),
            "lesen reads the written file", key);
    std::size_t eintraege = 0;
    for ([[maybe_unused]] const auto& eintrag : std::filesystem::directory_iterator(datenOrdner())) {
        ++eintraege;
    }
    pruefen(eintraege == 1, "setzen leaves only the settings file behind");
}

}  // namespace
}  // namespace wh::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    using namespace wh::fuzz;
    datenOrdner();
    FuzzedDataProvider quelle(daten, groesse);
    // The file layer costs two flushes to the disk per input; it runs for about one input in eight, so that the
    // rules see most of the time.
    const bool mitDatei = quelle.ConsumeIntegral<std::uint8_t>() < 32;
    const bool keyAusInhalt = quelle.ConsumeBool();
    const std::size_t zeilenwahl = quelle.ConsumeIntegral<std::uint8_t>();
    std::string key = quelle.ConsumeRandomLengthString(64);
    const std::string wert = quelle.ConsumeRandomLengthString(64);
    const std::string inhalt = quelle.ConsumeRemainingBytesAsString();
    if (keyAusInhalt) {
        const auto vorhanden = zeilen(inhalt);
        if (!vorhanden.empty()) {
            key = schluesselDer(vorhanden[zeilenwahl % vorhanden.size()]);
        }
    }
    eingabe() = "  key = \"" + sichtbar(key) + "\"\n  wert = \"" + sichtbar(wert) + "\"\n  inhalt = \"" +
                sichtbar(inhalt) + "\"";
    pruefeRegeln(inhalt, key, wert);
    if (mitDatei) {
        pruefeDatei(inhalt, key, wert);
    }
    return 0;
}
