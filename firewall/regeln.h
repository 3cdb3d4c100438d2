// The decisions on what firewalld and ufw answer, and the texts of the release: plain values in, plain answers
// out. The backend (firewall/linux/) only asks and translates.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "firewall/firewall.h"

namespace wh::Firewall {

// ---- Which firewall -------------------------------------------------------------------------------------------
enum class Firewalld {
    Fehlt,   // no system bus, or no owner of org.fedoraproject.FirewallD1 on it
    Laeuft,  // the name has an owner
    Fehler,  // the bus answered, but not the question (denied, timed out)
};
enum class Ufw {
    Fehlt,     // no ufw program
    Aus,       // ufw.conf says ENABLED=no (or not yes)
    An,        // ENABLED=yes
    Unlesbar,  // the program is there, its configuration cannot be read
};
enum class Art { Keine, Firewalld, Ufw };

// firewalld first, ufw second; a firewall that is there but cannot be asked is taken as on.
Art waehlen(Firewalld firewalld, Ufw ufw);
// Whether the chosen firewall filters incoming connections.
bool filtert(Firewalld firewalld, Ufw ufw);

// ufw.conf's text (nothing when unreadable), as ufw's own start script reads it: the last ENABLED= line counts.
Ufw ufwKonfiguration(const std::optional<std::string>& text);

// ---- Ports ----------------------------------------------------------------------------------------------------
// "8765", "8765-8804" (firewalld) or "8765:8804" (ufw); nothing for anything else.
std::optional<Bereich> portBereich(const std::string& text);
// Whether the ranges together hold every port of `noetig`.
bool deckt(std::vector<Bereich> offen, const Bereich& noetig);
// "8765-8804" as firewalld writes a range, "8765" for a single port.
std::string firewalldPorts(const Bereich& bereich);

// ---- firewalld ------------------------------------------------------------------------------------------------
// The service the package installs (/usr/lib/firewalld/services/wettkampfhaus.xml).
inline constexpr const char* dienstName = "wettkampfhaus";

// A zone's settings as getZoneSettings2 gives them.
struct Zone {
    std::string target;                                      // "default", "ACCEPT", "DROP", "%%REJECT%%"
    std::vector<std::string> dienste;                        // services
    std::vector<std::pair<std::string, std::string>> ports;  // (port or range, protocol)
};

// The zones that take the LAN interfaces' connections: each interface's zone, the default zone for one that is in
// none (""), and the default zone when there is no LAN interface. Each zone once, in order.
std::vector<std::string> zonenFuer(const std::vector<std::string>& zonenDerSchnittstellen, const std::string& standard);

// Whether the zone lets TCP connections to every port of `noetig` in: its target accepts everything, or its own
// ports and the TCP ports of its services (`dienstPorts`, what each service's definition opens) cover the range.
bool zoneLaesstZu(const Zone& zone, const std::map<std::string, std::vector<Bereich>>& dienstPorts,
                  const Bereich& noetig);

// TCP ranges of a service's or zone's port list.
std::vector<Bereich> tcpBereiche(const std::vector<std::pair<std::string, std::string>>& ports);

// The release in a zone: the service when its definition (its TCP ranges, nothing when it is not installed) covers
// the range, so that the administrator sees one named entry; else the range itself as a port entry.
enum class Schritt { Dienst, Ports };
Schritt firewalldSchritt(const std::optional<std::vector<Bereich>>& dienst, const Bereich& noetig);

// ---- ufw ------------------------------------------------------------------------------------------------------
// The application profile the package installs (/etc/ufw/applications.d/wettkampfhaus) and its name.
inline constexpr const char* ufwProfilName = "WettkampfHaus";

// The TCP range of the profile's "ports=" line; nothing when the text has no such single range.
std::optional<Bereich> ufwProfilPorts(const std::optional<std::string>& profil);

// Whether `ufw status verbose` says that TCP connections from anywhere reach every port of the range: ufw
// inactive, incoming allowed by default, or IPv4 "ALLOW IN" rules from Anywhere on no particular interface that
// cover it. Output without a "Status:" line (ufw needs root to answer) says nothing: false.
bool ufwLaesstZu(const std::string& statusAusgabe, const Bereich& noetig);

// The shell command run as administrator: the release (the profile when it covers the range, else the range)
// and then the state as ufw reports it, so that the step's own output says whether it took effect.
std::string ufwFreigabeBefehl(const std::string& ufw, const std::optional<Bereich>& profil, const Bereich& noetig);

// ---- Texts ----------------------------------------------------------------------------------------------------
// How the texts name the firewall `art` and what an administrator types in a terminal to release `noetig` by hand:
// the named entry that the package installs (firewalld's service, ufw's profile) where `vorlage`, its ports,
// covers the range, else the range itself, as the shell's own release does.
Worte worteFuer(Art art, const std::optional<std::vector<Bereich>>& vorlage, const Bereich& noetig);

}  // namespace wh::Firewall
