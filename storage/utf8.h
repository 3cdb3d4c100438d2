// Strict UTF-8 checks for text that comes from files and other programs.
#pragma once

#include <string_view>

namespace wh {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool gueltigesUtf8(std::string_view text);

}  // namespace wh
