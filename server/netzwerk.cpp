/*
 * Reads the system's interface list into plain records and then filters those. The filter makes no
 * system calls, so it can be run on made-up entries.
 */
#include "server/netzwerk.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>

namespace wh {

bool lanName(const std::string& name) {
    // Only the start of the name counts: "enp3s0" and "wlan0" pass, "veth0" does not.
    return name.starts_with("en") || name.starts_with("eth") || name.starts_with("wl");
}

std::vector<std::string> adressenWaehlen(const std::vector<Schnittstelle>& schnittstellen) {
    std::vector<std::string> ergebnis;
    for (const Schnittstelle& s : schnittstellen) {
        // The test for a missing text also guards the dereferences below.
        if (!s.hatAdresse || s.familie != AF_INET || !s.oben || s.loopback || !lanName(s.name) || !s.text) {
            continue;
        }
        if (s.text->starts_with("169.254.")) {
            continue;
        }
        if (std::find(ergebnis.begin(), ergebnis.end(), *s.text) == ergebnis.end()) {
            ergebnis.push_back(*s.text);
        }
    }
    return ergebnis;
}

std::vector<std::string> netzwerkAdressen() {
    ifaddrs* liste = nullptr;
    if (::getifaddrs(&liste) != 0) {
        return {};
    }
    // Frees the list on every way out, exceptions included; the records keep copies of the
    // strings, not pointers into it.
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> besitz(liste, &::freeifaddrs);
    std::vector<Schnittstelle> schnittstellen;
    for (const ifaddrs* e = liste; e != nullptr; e = e->ifa_next) {
        Schnittstelle s;
        s.name = e->ifa_name != nullptr ? e->ifa_name : "";
        s.hatAdresse = e->ifa_addr != nullptr;
        // An interface may have no address; family 0 then keeps it out of the conversion below.
        s.familie = s.hatAdresse ? e->ifa_addr->sa_family : 0;
        s.oben = (e->ifa_flags & IFF_UP) != 0;
        s.loopback = (e->ifa_flags & IFF_LOOPBACK) != 0;
        if (s.familie == AF_INET) {
            char text[NI_MAXHOST];
            // The numeric flag avoids a name lookup, which could wait on the network. A failed
            // conversion leaves the text absent, and the filter drops the entry.
            if (::getnameinfo(e->ifa_addr, sizeof(sockaddr_in), text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) {
                s.text = text;
            }
        }
        schnittstellen.push_back(std::move(s));
    }
    return adressenWaehlen(schnittstellen);
}

}  // namespace wh
