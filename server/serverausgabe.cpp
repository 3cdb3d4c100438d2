#include "server/serverausgabe.h"

#include <algorithm>

namespace wh {

namespace {

// The select() of the server knows no more than this many connections; a line about more is not real.
constexpr std::size_t hoechstensOffen = 2048;
// A line longer than this is no line of the server's own (a script's output, say): it is dropped.
constexpr std::size_t hoechstensZeile = 4096;

// "[Mon Jan  4 23:21:58 2027] 192.0.2.77:52880 Accepted" → "192.0.2.77:52880" for the word "Accepted".
std::optional<std::string_view> gegenstelle(std::string_view text, std::string_view wort) {
    const std::size_t klammer = text.find("] ");
    if (klammer == std::string_view::npos || !text.starts_with('[')) {
        return std::nullopt;
    }
    text.remove_prefix(klammer + 2);
    const std::size_t leer = text.find(' ');
    if (leer == std::string_view::npos || text.substr(leer + 1) != wort) {
        return std::nullopt;
    }
    const std::string_view stelle = text.substr(0, leer);
    if (stelle.find(':') == std::string_view::npos) {
        return std::nullopt;
    }
    return stelle;
}

}  // namespace

void Serverausgabe::aufnehmen(std::string_view stueck) {
    for (;;) {
        const std::size_t ende = stueck.find('\n');
        if (ende == std::string_view::npos) {
            rest_.append(stueck);
            if (rest_.size() > hoechstensZeile) {
                rest_.clear();
            }
            return;
        }
        rest_.append(stueck.substr(0, ende));
        if (rest_.size() <= hoechstensZeile) {
            zeile(rest_);
        }
        rest_.clear();
        stueck.remove_prefix(ende + 1);
    }
}

void Serverausgabe::zeile(std::string_view text) {
    // With its time in brackets, as PHP 8 logs it, or bare, as older servers print it.
    if ((text.starts_with('[') || text.starts_with("PHP ")) &&
        text.find(" Development Server (") != std::string_view::npos && text.ends_with(") started")) {
        gelauscht_ = true;
        return;
    }
    if (const auto stelle = gegenstelle(text, "Accepted")) {
        if (offen_.size() >= hoechstensOffen) {
            offen_.erase(offen_.begin());
        }
        offen_.emplace_back(*stelle);
        return;
    }
    if (const auto stelle = gegenstelle(text, "Closing")) {
        // The connection closed last was usually accepted last too.
        const auto it = std::find(offen_.rbegin(), offen_.rend(), *stelle);
        if (it != offen_.rend()) {
            offen_.erase(std::next(it).base());
        }
    }
}

std::optional<std::string> Serverausgabe::letzteVerbindung() const {
    if (offen_.empty()) {
        return std::nullopt;
    }
    const std::string& stelle = offen_.back();
    return stelle.substr(0, stelle.rfind(':'));
}

}  // namespace wh
