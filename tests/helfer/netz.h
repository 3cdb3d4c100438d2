// A network of its own for a test's child process, in which the machine has a second, non-loopback address: what
// a tablet on the LAN reaches while nothing outside the child can.
#pragma once

#include <string>

namespace wh::test {

// The second address of the machine inside such a network.
inline constexpr const char* lanAdresse = "192.0.2.77";

// Moves the calling process into a network of its own: as root directly, else inside a user namespace of its own
// whose root is the caller's user. Empty when done; else why the system gives no such network.
std::string eigenesNetz();

// In that network: brings up the loopback interface and gives it lanAdresse/32 beside 127.0.0.1, as
// `ip link set lo up && ip addr add 192.0.2.77/32 dev lo` do. False, with errno, when it failed.
bool lanAdresseEinrichten();

}  // namespace wh::test
