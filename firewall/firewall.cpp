/*
 * Applies the rules that join a firewall's separate callbacks into one answer. A callback is
 * tested before it is called, because calling an empty std::function throws, and the port range is
 * computed from the start port configured at that moment.
 */
#include "firewall/firewall.h"

#include <algorithm>
#include <optional>

#include "prozesse/prozess.h"
#include "storage/datei.h"
#include "storage/startport.h"
#include "storage/utf8.h"

namespace wh::Firewall {

Bereich kandidaten(std::uint16_t startport) {
    // The sum is formed in unsigned, so it can pass 65535 before it is capped: 8080 gives 8080 to
    // 8119, while 65530 would reach 65569 and ends at 65535.
    const unsigned letzter = std::min(unsigned{startport} + portKandidaten - 1, 65535U);
    return {startport, static_cast<std::uint16_t>(letzter)};
}

Worte worte(const Zugang& zugang) {
    return zugang.worte ? zugang.worte(kandidaten(eingestellterStartPort())) : Worte{};
}

bool an(const Zugang& zugang) {
    return zugang.an && zugang.an();
}

bool freigegeben(const Zugang& zugang) {
    if (!an(zugang)) {
        return true;
    }
    // With the firewall on, a missing query counts as not released.
    return zugang.erlaubt && zugang.erlaubt(kandidaten(eingestellterStartPort()));
}

bool freigeben(const Zugang& zugang) {
    if (!zugang.privilegiert || !zugang.privilegiert(kandidaten(eingestellterStartPort()))) {
        return false;
    }
    return freigegeben(zugang);
}

std::string ausfuehren(const std::string& programm, const std::vector<std::string>& argumente) {
    const std::optional<Befehlsausgang> ausgang = befehlAusfuehren(programm, argumente, dateiGrenze);
    // A failed run looks the same to the caller as a command that printed nothing.
    return ausgang && gueltigesUtf8(ausgang->ausgabe) ? ausgang->ausgabe : "";
}

}  // namespace wh::Firewall
