/*
 * Makes the token from the kernel's random bytes: zufall fills a block of 16, uuidV4 marks and
 * formats it, and passwortToken joins two results. A failure travels up as nullopt, on which
 * Starter::passwortZuruecksetzen returns before it writes a file or opens a window.
 */
#include "app/passwort.h"

#include <fcntl.h>
#include <sys/random.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>

#include "storage/datei.h"
#include "storage/deskriptor.h"

namespace wh {

namespace {

using Bytes = std::array<std::uint8_t, 16>;

bool ausUrandom(Bytes& bytes) {
    Deskriptor fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return false;
    }
    const std::optional<std::string> gelesen = allesLesen(fd.fd(), bytes.size());
    // A short read counts as a failure too, so a true result means that all 16 bytes came from the
    // device.
    if (!gelesen || gelesen->size() != bytes.size()) {
        return false;
    }
    std::copy(gelesen->begin(), gelesen->end(), bytes.begin());
    return true;
}

bool zufall(Bytes& bytes) {
    std::size_t gelesen = 0;
    // getrandom may deliver fewer bytes than asked for; the next call continues behind those
    // already there.
    while (gelesen < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + gelesen, bytes.size() - gelesen, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Kernels without the call (or a sandbox that forbids it) still have the device.
            return ausUrandom(bytes);
        }
        gelesen += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> uuidV4() {
    Bytes bytes{};
    if (!zufall(bytes)) {
        return std::nullopt;
    }
    // Only the marked bits change: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8. That
    // fixes 6 of the 128 bits and leaves 122 random, so a token of two UUIDs carries 244.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant RFC 4122
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<std::string> passwortToken() {
    auto erste = uuidV4();
    auto zweite = uuidV4();
    if (!erste || !zweite) {
        return std::nullopt;
    }
    std::string token = *erste + *zweite;
    std::erase(token, '-');
    std::transform(token.begin(), token.end(), token.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return token;
}

}  // namespace wh
