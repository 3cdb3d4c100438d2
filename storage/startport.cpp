/*
 * Parses the port setting digit by digit, falling back to vorgabePort for text it cannot use, and
 * applies that parser to the stored value.
 */
#include "storage/startport.h"

#include <string_view>

#include "storage/einstellung.h"

namespace wh {

std::uint16_t startPort(const std::string& einstellung) {
    std::string_view text = einstellung;
    bool negativ = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negativ = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return vorgabePort;
    }
    unsigned long wert = 0;
    for (char zeichen : text) {
        if (zeichen < '0' || zeichen > '9') {
            return vorgabePort;
        }
        wert = wert * 10 + static_cast<unsigned long>(zeichen - '0');
        // Checked after each digit, so wert peaks at 65535 * 10 + 9 = 655359 and a long digit
        // string cannot overflow it.
        if (wert > 65535) {
            return vorgabePort;
        }
    }
    // "-0" passes as 0, "-5" gives vorgabePort.
    if (negativ && wert != 0) {
        return vorgabePort;
    }
    return static_cast<std::uint16_t>(wert);
}

std::uint16_t eingestellterStartPort() {
    return startPort(Einstellung::lesen("port", std::to_string(vorgabePort)));
}

}  // namespace wh
