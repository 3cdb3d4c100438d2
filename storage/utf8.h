// Text that comes from files, other programs and the network: strict UTF-8 checks and case.
#pragma once

#include <string>
#include <string_view>

namespace wh {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool gueltigesUtf8(std::string_view text);

// `text` with the ASCII letters A–Z in lower case and every other byte as it is, whatever the locale: the words
// compared this way (header values, a tool's answers) are ASCII, and the bytes of other characters must not change.
std::string klein(std::string text);

}  // namespace wh
