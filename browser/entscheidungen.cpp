/*
 * Decides what may load in a window, what goes to the system and what becomes a download. The
 * functions keep no state and act on nothing: they return a verdict that the window carries out.
 * Those that judge an address by scheme or host split it with urlZerlegen and compare the parts
 * with the fixed lists below, so a change to a list reaches navigation, popups and drops alike.
 */
#include "browser/entscheidungen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "storage/utf8.h"

namespace wh {

namespace {

constexpr std::array<std::string_view, 2> lokaleHosts{"127.0.0.1", "localhost"};
constexpr std::array<std::string_view, 2> webSchemata{"http", "https"};
constexpr std::array<std::string_view, 2> externeSchemata{"mailto", "tel"};

template <std::size_t N>
bool enthaelt(const std::array<std::string_view, N>& liste, std::string_view text) {
    return std::find(liste.begin(), liste.end(), text) != liste.end();
}

bool hatFremdenHost(const UrlTeile& teile) {
    return teile.host.has_value() && !teile.host->empty() && !enthaelt(lokaleHosts, *teile.host);
}

}  // namespace

UrlTeile urlZerlegen(const std::string& url) {
    UrlTeile teile;
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", ended by ":" (RFC 3986).
    std::size_t doppelpunkt = url.find(':');
    // Stays 0 without a valid scheme, so that "//host/x" still yields its host.
    std::size_t rest = 0;
    if (doppelpunkt != std::string::npos && doppelpunkt > 0 && std::isalpha(static_cast<unsigned char>(url[0]))) {
        bool gueltig = std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(doppelpunkt), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
        if (gueltig) {
            teile.schema = url.substr(0, doppelpunkt);
            rest = doppelpunkt + 1;
        }
    }
    if (url.compare(rest, 2, "//") != 0) {
        return teile;
    }
    std::size_t anfang = rest + 2;
    std::size_t ende = url.find_first_of("/?#", anfang);
    std::string autoritaet = url.substr(anfang, ende == std::string::npos ? std::string::npos : ende - anfang);
    // Credentials end at the last "@"; the port follows the last ":" outside brackets.
    if (std::size_t at = autoritaet.rfind('@'); at != std::string::npos) {
        autoritaet.erase(0, at + 1);
    }
    std::string host;
    // The colons inside brackets belong to the host: "[::1]:80" gives "::1", where a cut at the
    // first colon would leave "[".
    if (!autoritaet.empty() && autoritaet.front() == '[') {
        std::size_t zu = autoritaet.find(']');
        host = autoritaet.substr(1, zu == std::string::npos ? std::string::npos : zu - 1);
    } else {
        host = autoritaet.substr(0, autoritaet.find(':'));
    }
    teile.host = host;
    return teile;
}

Navigationsurteil navigationEntscheiden(const std::optional<std::string>& url, bool herunterladen) {
    using plattform::Navigationsentscheidung;
    if (url) {
        UrlTeile teile = urlZerlegen(*url);
        // Tested before herunterladen, so a download link to a foreign web host also goes to the
        // system. A verdict with anSystem arises only where url has a value, and the caller
        // dereferences it on that basis.
        if (hatFremdenHost(teile) && enthaelt(webSchemata, teile.schema)) {
            return {Navigationsentscheidung::Abbrechen, true};
        }
        if (enthaelt(externeSchemata, teile.schema)) {
            return {Navigationsentscheidung::Abbrechen, true};
        }
    }
    if (herunterladen) {
        return {Navigationsentscheidung::Herunterladen, false};
    }
    return {Navigationsentscheidung::Erlauben, false};
}

plattform::Antwortentscheidung antwortEntscheiden(const plattform::Antwort& antwort) {
    using plattform::Antwortentscheidung;
    // The header counts only in an HTTP answer and wins over zeigbar: a PDF that could be shown is
    // still saved if sent as "Attachment".
    if (antwort.http && antwort.contentDisposition &&
        klein(*antwort.contentDisposition).find("attachment") != std::string::npos) {
        return Antwortentscheidung::Herunterladen;
    }
    return antwort.zeigbar ? Antwortentscheidung::Erlauben : Antwortentscheidung::Herunterladen;
}

Popupurteil popupEntscheiden(const std::optional<std::string>& url) {
    // A mailto address has no host, so it gets a window at first; its navigation then goes to the
    // system, and leerZurueckgelassen has the window closed.
    if (url && hatFremdenHost(urlZerlegen(*url))) {
        return {false, true};
    }
    return {true, false};
}

bool seiteDarfSchliessen(Herkunft herkunft) {
    return herkunft == Herkunft::Seite;
}

bool eigeneSeite(const std::optional<std::string>& url) {
    return url && !url->empty() && *url != "about:blank";
}

bool leerZurueckgelassen(Herkunft herkunft, bool eigeneSeiteGezeigt) {
    return herkunft == Herkunft::Seite && !eigeneSeiteGezeigt;
}

bool abwurfLaden(const std::string& url) {
    const UrlTeile teile = urlZerlegen(url);
    return enthaelt(webSchemata, teile.schema) && teile.host && enthaelt(lokaleHosts, *teile.host);
}

bool spurlos(const std::string& pfad) {
    // The closing slash is part of the test: "/_wh/a" matches, "/_wh" does not.
    return pfad.starts_with("/_wh/");
}

bool gueltigeUrl(std::string_view text) {
    constexpr std::string_view erlaubt = "-._~:/?#[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Two hex digits must follow: "a%2" fails because i + 2 reaches the size, 3. The
            // digits themselves then pass the loop as ordinary characters.
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                return false;
            }
            continue;
        }
        if (c >= 0x80 || !(std::isalnum(c) || erlaubt.find(static_cast<char>(c)) != std::string_view::npos)) {
            return false;
        }
    }
    return true;
}

}  // namespace wh
