// The supervision's decisions as pure functions of times and counts: when a server that had listened and then
// ended is started again, which of its ends belong to one episode, when a server that answers nothing counts as
// hanging, and what the user is told of an episode.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace wh {

using Zeitpunkt = std::chrono::steady_clock::time_point;

// Ends less than a quiet minute apart form one episode.
inline constexpr std::chrono::seconds ruhigeMinute{60};

// The ends of the servers of one run that had listened, as far as the supervision counts them.
struct Ausfallfolge {
    std::size_t anzahl = 0;  // ends in the current episode
    Zeitpunkt beginn{};      // the episode's first end
    Zeitpunkt letzter{};     // its latest one
};

// The record after one more end at `jetzt`: after a quiet minute since the latest end, a new episode begins.
Ausfallfolge ausfallZaehlen(const Ausfallfolge& bisher, Zeitpunkt jetzt);

// The pause before the restart after the `anzahl`-th end of an episode (from 1): 0.2, 0.5, 1, 2 and 5 s, then
// 10 s for every further one. A server that had listened is never given up while the shell runs: a device that
// ends it again and again costs the hall a few seconds each time, and the hall is served again once it stops.
std::chrono::milliseconds neustartPause(std::size_t anzahl);

// How long a server may have answered nothing before it counts as hanging (with all its descriptors held).
inline constexpr std::chrono::seconds antwortGrenze{6};
// Whether a server whose latest answered sign of life was asked at `zuletztLebendig` hangs at `jetzt`.
bool haengt(Zeitpunkt zuletztLebendig, Zeitpunkt jetzt, bool erschoepft);

// Whether `adresse` (as PHP's server names a connection's peer) is another device: none of the machine's
// loopback addresses.
bool vomNetzwerk(const std::string& adresse);

// The notice of an episode, told once: its cause, as the server's end (`haengend`: it held all its descriptors)
// and the connection that it accepted last tell it, and that the shell starts it again by itself.
std::string ausfallNachricht(bool haengend, const std::optional<std::string>& adresse);

// The starter log's line for one end: "PHP hat sich beendet (Code 1)." and, where the server named it, the
// connection that it accepted last.
std::string ausfallZeile(const std::string& ende, const std::optional<std::string>& adresse);

}  // namespace wh
