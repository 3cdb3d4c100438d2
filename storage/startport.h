// The first port the server tries, from the setting "port", and how many ports from there it may choose: both the
// server's port choice and the firewall's release depend on them.
#pragma once

#include <cstdint>
#include <string>

namespace wh {

inline constexpr std::uint16_t vorgabePort = 8765;
// The start port and the 39 following ones.
inline constexpr int portKandidaten = 40;

// The start port of the setting's text: a decimal number 0–65535, optionally with "+" ("-" only for zero);
// anything else gives 8765.
std::uint16_t startPort(const std::string& einstellung);

// The start port that the setting "port" holds now.
std::uint16_t eingestellterStartPort();

}  // namespace wh
