// The machine's IPv4 addresses on the local network, under which tablets and phones reach the server.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wh {

// One entry of the interface enumeration, reduced to what the choice looks at.
struct Schnittstelle {
    std::string name;
    bool hatAdresse = false;
    int familie = 0;  // AF_INET, AF_INET6, …
    bool oben = false;
    bool loopback = false;
    std::optional<std::string> text;  // the numeric address; absent when the conversion failed
};

// Whether an interface name stands for Ethernet or Wi-Fi: "en…" as on macOS, and Linux's "eth…" and "wl…".
// Bridges, tunnels, VPNs and containers' interfaces (docker0, br-…, virbr…, veth…, tun…, wg…, utun…) do not.
bool lanName(const std::string& name);

// The addresses of the taken entries in enumeration order: IPv4, up, not loopback, a LAN name, converted, not
// self-assigned (169.254.…), each address once at the place of its first occurrence.
std::vector<std::string> adressenWaehlen(const std::vector<Schnittstelle>& schnittstellen);

// The current addresses, asked of the system at every call. Empty when the enumeration fails.
std::vector<std::string> netzwerkAdressen();

}  // namespace wh
