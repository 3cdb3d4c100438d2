// Whose is a listening port: the kernel's socket tables read against the descriptors of the server's own
// processes, so that a start trusts only its own interpreter's socket and not whoever else accepts on the port.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wh {

// One listening TCP socket of a table in /proc/net (tcp or tcp6): its local port and its inode.
struct Lauschsocket {
    std::uint16_t port = 0;
    unsigned long inode = 0;
};

// The listening sockets (state 0A) of a /proc/net/tcp or /proc/net/tcp6 text; lines it cannot read are left out.
std::vector<Lauschsocket> lauschsocketsLesen(const std::string& tabelle);
// The inode of a descriptor's link target "socket:[INODE]"; nothing for anything else.
std::optional<unsigned long> socketInode(const std::string& linkziel);
// The soft limit of open files from a /proc/PID/limits text; nothing when "unlimited" or unreadable.
std::optional<std::size_t> offeneDateienGrenze(const std::string& limits);

enum class Lauscher { Niemand, Eigener, Fremder };

// Who listens on the port, on any IPv4 or IPv6 address of this network: one of the processes `eigene`, another
// process (of this account or another one), or nobody.
Lauscher lauscherAuf(std::uint16_t port, const std::vector<pid_t>& eigene);

// Whether a process with `offen` descriptors open has used up its soft limit `grenze`: all but a few of them are
// open, and it can no longer accept.
bool erschoepft(std::size_t offen, std::size_t grenze);

// Whether one of the processes has used up its descriptors (all but a few of its soft limit are open): such a
// server accepts no connection any more, however long it waits.
bool deskriptorenErschoepft(const std::vector<pid_t>& prozesse);

}  // namespace wh
