// What every fuzz target does with a broken property: name it, show the input's pieces and stop, so that libFuzzer
// keeps the input as a crash file that reproduces the fault.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace wh::fuzz {

// The text with every byte outside printable ASCII written as \xNN, so that a report shows exactly what went in.
inline std::string sichtbar(std::string_view text) {
    std::string ergebnis;
    for (const char z : text) {
        const auto b = static_cast<unsigned char>(z);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            ergebnis += z;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            ergebnis += hex;
        }
    }
    return ergebnis;
}

// What the current input was cut into; a target that cuts its input fills it, and a report shows it.
inline std::string& eingabe() {
    static std::string text;
    return text;
}

inline void pruefen(bool gilt, const char* eigenschaft, std::string_view a = {}, std::string_view b = {}) {
    if (gilt) {
        return;
    }
    std::fprintf(stderr, "Eigenschaft verletzt: %s\n  a = \"%s\"\n  b = \"%s\"\n%s\n", eigenschaft, sichtbar(a).c_str(),
                 sichtbar(b).c_str(), eingabe().c_str());
    std::abort();
}

}  // namespace wh::fuzz
