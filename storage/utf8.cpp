/*
 * Lowers ASCII letters byte by byte, and checks UTF-8 by decoding each sequence from its lead byte
 * up to the first fault.
 */
#include "storage/utf8.h"

namespace wh {

std::string klein(std::string text) {
    for (char& z : text) {
        if (z >= 'A' && z <= 'Z') {
            z = static_cast<char>(z - 'A' + 'a');
        }
    }
    return text;
}

bool gueltigesUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t folge = 0;
        char32_t zeichen = 0;
        // The smallest code point that needs this length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t kleinstes = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            folge = 1;
            zeichen = b & 0x1F;
            kleinstes = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            folge = 2;
            zeichen = b & 0x0F;
            kleinstes = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            folge = 3;
            zeichen = b & 0x07;
            kleinstes = 0x10000;
        } else {
            return false;
        }
        // Keeps text[i + k] below inside the text; a sequence cut off at the end fails here.
        if (text.size() - i <= folge) {
            return false;
        }
        for (std::size_t k = 1; k <= folge; ++k) {
            const auto f = static_cast<unsigned char>(text[i + k]);
            if ((f & 0xC0) != 0x80) {
                return false;
            }
            zeichen = (zeichen << 6) | (f & 0x3F);
        }
        // ED A0 80 gives 0xD800, a surrogate, and F4 90 80 80 gives 0x110000: both fail.
        if (zeichen < kleinstes || zeichen > 0x10FFFF || (zeichen >= 0xD800 && zeichen <= 0xDFFF)) {
            return false;
        }
        i += folge + 1;
    }
    return true;
}

}  // namespace wh
