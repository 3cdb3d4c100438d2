// The one-time token that hands a password reset to the web application.
#pragma once

#include <optional>
#include <string>

namespace wh {

// A random UUID of version 4 in its canonical form (8-4-4-4-12 lower-case hexadecimal digits). Nullopt when
// the system gives no random bytes: a token must never be guessable, so there is no weaker fallback.
std::optional<std::string> uuidV4();

// Two such UUIDs, joined, without hyphens: 64 lower-case hexadecimal digits.
std::optional<std::string> passwortToken();

}  // namespace wh
