/*
 * Turns the text and values that firewalld and ufw give into decisions, without touching the
 * system or keeping state. Parsers reduce port texts, profile files and status lines to Bereich
 * values, and deckt then decides whether such ranges cover the needed one. The release and the
 * wording for the user both rest on that same test, so they agree on when the named entry
 * suffices. Input that cannot be parsed yields nothing and so never adds an open port.
 */
#include "firewall/regeln.h"

#include <algorithm>
#include <sstream>

namespace wh::Firewall {

namespace {

// The limit of five digits keeps the sum below 100000, so it cannot overflow. "65536" passes that
// limit and fails the range check; signs, spaces and empty text are refused, leading zeros are
// not.
std::optional<std::uint16_t> zahl(const std::string& text) {
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    unsigned wert = 0;
    for (char z : text) {
        if (z < '0' || z > '9') {
            return std::nullopt;
        }
        wert = wert * 10 + static_cast<unsigned>(z - '0');
    }
    if (wert > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(wert);
}

// Removing "\r" matters for files with CRLF line ends, since getline takes off only "\n". Once a
// first other character is found, the search from the end must succeed too.
std::string ohneRand(const std::string& text) {
    const auto anfang = text.find_first_not_of(" \t\r");
    if (anfang == std::string::npos) {
        return "";
    }
    return text.substr(anfang, text.find_last_not_of(" \t\r") - anfang + 1);
}

bool beginntMit(const std::string& text, const std::string& anfang) {
    // compare shortens the count to what the text has, so a text shorter than the prefix is simply
    // unequal and nothing throws.
    return text.compare(0, anfang.size(), anfang) == 0;
}

}  // namespace

Art waehlen(Firewalld firewalld, Ufw ufw) {
    // Fehler counts as present here; ufw gets its turn only when firewalld is surely absent.
    if (firewalld != Firewalld::Fehlt) {
        return Art::Firewalld;
    }
    return ufw == Ufw::Fehlt ? Art::Keine : Art::Ufw;
}

bool filtert(Firewalld firewalld, Ufw ufw) {
    switch (waehlen(firewalld, ufw)) {
        case Art::Keine:
            return false;
        case Art::Firewalld:
            return true;
        case Art::Ufw:
            // An and Unlesbar both filter. With Aus, ufw is still the chosen firewall, but it
            // holds nothing back.
            return ufw != Ufw::Aus;
    }
    return false;
}

Ufw ufwKonfiguration(const std::optional<std::string>& text) {
    if (!text) {
        return Ufw::Unlesbar;
    }
    std::istringstream zeilen(*text);
    // A readable text without an ENABLED= line means off. A commented line such as "#ENABLED=yes"
    // does not begin with the key and is passed over.
    Ufw zustand = Ufw::Aus;
    for (std::string zeile; std::getline(zeilen, zeile);) {
        zeile = ohneRand(zeile);
        if (beginntMit(zeile, "ENABLED=")) {
            zustand = zeile == "ENABLED=yes" ? Ufw::An : Ufw::Aus;
        }
    }
    return zustand;
}

std::optional<Bereich> portBereich(const std::string& text) {
    // Only the first separator splits: "1-2-3" leaves "2-3" as the upper end, which zahl refuses,
    // and "-80" fails on its empty lower end. Reversed ranges are refused as well, so a parsed
    // range has von <= bis.
    const auto trenner = text.find_first_of("-:");
    if (trenner == std::string::npos) {
        const auto port = zahl(text);
        return port ? std::optional<Bereich>({*port, *port}) : std::nullopt;
    }
    const auto von = zahl(text.substr(0, trenner));
    const auto bis = zahl(text.substr(trenner + 1));
    if (!von || !bis || *von > *bis) {
        return std::nullopt;
    }
    return Bereich{*von, *bis};
}

bool deckt(std::vector<Bereich> offen, const Bereich& noetig) {
    // The walk below relies on ascending starts. The list is taken by value, so sorting leaves the
    // caller's order alone.
    std::sort(offen.begin(), offen.end(), [](const Bereich& a, const Bereich& b) { return a.von < b.von; });
    unsigned naechster = noetig.von;  // the first port not yet known to be open
    for (const Bereich& b : offen) {
        // A gap: later ranges start no earlier than this one, so none can fill it.
        if (b.von > naechster) {
            break;
        }
        // For 8765-8804 with 8765-8780, 8770-8775 and 8781-8804 open, this goes to 8781, stays
        // there for the nested range, then reaches 8805 and the range is covered. The sum is done
        // in unsigned because the step past port 65535 needs 65536.
        naechster = std::max(naechster, unsigned{b.bis} + 1);
        if (naechster > noetig.bis) {
            return true;
        }
    }
    return naechster > noetig.bis;
}

std::string firewalldPorts(const Bereich& bereich) {
    if (bereich.von == bereich.bis) {
        return std::to_string(bereich.von);
    }
    return std::to_string(bereich.von) + "-" + std::to_string(bereich.bis);
}

std::vector<std::string> zonenFuer(const std::vector<std::string>& zonenDerSchnittstellen,
                                   const std::string& standard) {
    std::vector<std::string> zonen;
    auto hinzu = [&zonen](const std::string& zone) {
        if (std::find(zonen.begin(), zonen.end(), zone) == zonen.end()) {
            zonen.push_back(zone);
        }
    };
    for (const std::string& zone : zonenDerSchnittstellen) {
        // With the default "public", the interface zones "", "home", "" give "public", "home": the
        // empty name is replaced before the duplicate check.
        hinzu(zone.empty() ? standard : zone);
    }
    if (zonen.empty()) {
        hinzu(standard);
    }
    return zonen;
}

std::vector<Bereich> tcpBereiche(const std::vector<std::pair<std::string, std::string>>& ports) {
    std::vector<Bereich> bereiche;
    for (const auto& [port, protokoll] : ports) {
        if (protokoll == "tcp") {
            // An entry that does not parse is dropped, which can only make the zone look less
            // open.
            if (const auto b = portBereich(port)) {
                bereiche.push_back(*b);
            }
        }
    }
    return bereiche;
}

bool zoneLaesstZu(const Zone& zone, const std::map<std::string, std::vector<Bereich>>& dienstPorts,
                  const Bereich& noetig) {
    if (zone.target == "ACCEPT") {
        return true;
    }
    std::vector<Bereich> offen = tcpBereiche(zone.ports);
    for (const std::string& dienst : zone.dienste) {
        // A service without a known definition adds nothing, so the answer leans towards not
        // released.
        if (const auto gefunden = dienstPorts.find(dienst); gefunden != dienstPorts.end()) {
            offen.insert(offen.end(), gefunden->second.begin(), gefunden->second.end());
        }
    }
    // Ports and services count together: a port entry for the lower half and a service for the
    // upper half cover the range.
    return deckt(offen, noetig);
}

Schritt firewalldSchritt(const std::optional<std::vector<Bereich>>& dienst, const Bereich& noetig) {
    return dienst && deckt(*dienst, noetig) ? Schritt::Dienst : Schritt::Ports;
}

std::optional<Bereich> ufwProfilPorts(const std::optional<std::string>& profil) {
    if (!profil) {
        return std::nullopt;
    }
    std::istringstream zeilen(*profil);
    for (std::string zeile; std::getline(zeilen, zeile);) {
        zeile = ohneRand(zeile);
        if (beginntMit(zeile, "ports=")) {
            const std::string wert = zeile.substr(6);
            const std::string tcp = "/tcp";
            // The length test comes first so that the subtraction cannot wrap below zero; it also
            // refuses a bare "/tcp".
            if (wert.size() <= tcp.size() || wert.compare(wert.size() - tcp.size(), tcp.size(), tcp) != 0) {
                return std::nullopt;
            }
            // "ports=8765:8804/tcp" arrives here as "8765:8804". A list such as "80,443/tcp"
            // passes the suffix test but fails in portBereich. The first "ports=" line decides
            // either way.
            return portBereich(wert.substr(0, wert.size() - tcp.size()));
        }
    }
    return std::nullopt;
}

namespace {

// The TCP range of an IPv4 "ALLOW IN" rule from anywhere on no particular interface, such as
// "8765:8804/tcp (WettkampfHaus)   ALLOW IN    Anywhere": the first word is the destination, "on <if>" after it
// limits the rule to one interface, "(v6)" marks the IPv6 twin. Nothing for any other line.
std::optional<Bereich> ufwRegel(const std::string& zeile) {
    const auto allow = zeile.find(" ALLOW IN ");
    if (allow == std::string::npos) {
        return std::nullopt;
    }
    const std::string ziel = zeile.substr(0, allow);
    // The 10 is the length of " ALLOW IN ". What follows must be exactly "Anywhere", so a rule
    // limited to a source address does not count.
    if (ohneRand(zeile.substr(allow + 10)) != "Anywhere" || ziel.find("(v6)") != std::string::npos ||
        ziel.find(" on ") != std::string::npos) {
        return std::nullopt;
    }
    // "8765:8804/tcp (WettkampfHaus)" is cut to "8765:8804/tcp" and then to "8765:8804". A
    // destination without a protocol is kept as it is and counts for TCP.
    std::string port = ziel.substr(0, ziel.find(' '));
    if (const auto schraeg = port.find('/'); schraeg != std::string::npos) {
        if (port.substr(schraeg) != "/tcp") {
            return std::nullopt;
        }
        port.resize(schraeg);
    }
    return portBereich(port);
}

}  // namespace

bool ufwLaesstZu(const std::string& statusAusgabe, const Bereich& noetig) {
    std::istringstream zeilen(statusAusgabe);
    bool status = false;
    std::vector<Bereich> offen;
    for (std::string zeile; std::getline(zeilen, zeile);) {
        if (beginntMit(zeile, "Status: ")) {
            if (ohneRand(zeile) == "Status: inactive") {
                return true;
            }
            status = true;
        } else if (beginntMit(zeile, "Default: ") && zeile.find("allow (incoming)") != std::string::npos) {
            return true;
        } else if (const auto regel = ufwRegel(zeile)) {
            offen.push_back(*regel);
        }
    }
    // Rules alone are not enough: without a status line the text is not taken as an answer from
    // ufw.
    return status && deckt(offen, noetig);
}

std::string ufwFreigabeBefehl(const std::string& ufw, const std::optional<Bereich>& profil, const Bereich& noetig) {
    const std::string freigabe = profil && deckt({*profil}, noetig)
                                     ? ufw + " allow " + ufwProfilName
                                     : ufw + " allow proto tcp to any port " + std::to_string(noetig.von) +
                                           (noetig.von == noetig.bis ? "" : ":" + std::to_string(noetig.bis));
    return freigabe + " && " + ufw + " status verbose";
}

Worte worteFuer(Art art, const std::optional<std::vector<Bereich>>& vorlage, const Bereich& noetig) {
    // The same condition as in firewalldSchritt and ufwFreigabeBefehl; change them together, or
    // the advice will differ from what the release does.
    const bool benannt = vorlage && deckt(*vorlage, noetig);
    Worte worte;
    switch (art) {
        case Art::Keine:
            break;
        case Art::Firewalld:
            worte.name = "Firewall (firewalld)";
            worte.vonHand = std::string("im Terminal „sudo firewall-cmd --permanent ") +
                            (benannt ? std::string("--add-service=") + dienstName
                                     : "--add-port=" + firewalldPorts(noetig) + "/tcp") +
                            "“ und danach „sudo firewall-cmd --reload“ eingeben";
            break;
        case Art::Ufw:
            worte.name = "Firewall (ufw)";
            // For 8765 to 8804 without a fitting profile this reads "sudo ufw allow
            // 8765:8804/tcp"; ufw takes a colon where firewalld takes a dash.
            worte.vonHand =
                std::string("im Terminal „sudo ufw allow ") +
                (benannt ? std::string(ufwProfilName)
                         : std::to_string(noetig.von) +
                               (noetig.von == noetig.bis ? "" : ":" + std::to_string(noetig.bis)) + "/tcp") +
                "“ eingeben";
            break;
    }
    return worte;
}

}  // namespace wh::Firewall
