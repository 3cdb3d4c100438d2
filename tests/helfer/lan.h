// A LAN for firewall tests: the test process in a network (and mount table) of its own as the machine, and a
// device at 192.0.2.77 in a second network, joined to the machine's by a veth pair. Root only: the firewalls
// themselves need it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "helfer/netz.h"
#include "storage/deskriptor.h"

namespace wh::test {

// The machine's address on its LAN interface `lanSchnittstelle`, in the device's /24.
inline constexpr const char* maschinenAdresse = "192.0.2.1";
inline constexpr const char* lanSchnittstelle = "wh0";

// Moves the calling process into a network and a mount namespace of its own, the mounts no longer shared with the
// machine's, and brings up loopback. Empty when done; else why it cannot be done here (not root, no iproute2, no
// namespaces or no private mounts, as in a builder's chroot), which the firewall tests take as their reason to skip.
std::string eigenesNetzUndDateisystem();

// A /tmp of the test's own (an empty tmpfs) in its mount table, after eigenesNetzUndDateisystem(): what the test
// reaches below the machine's /tmp stays where it is, bound into the new one (the checkout, the build, TMPDIR,
// when they lie there). Empty when done; else what failed.
std::string eigenesTmp();

// Why a firewall test cannot run on this machine: the first of `programme` that is not installed, with its package
// (none of them is a build dependency); empty when all are there.
std::string fehlendesProgramm(std::initializer_list<std::pair<const char*, const char*>> programme);

// The device: a child process that only holds its network, with lanAdresse on its end of the veth pair.
class Geraet {
public:
    Geraet();
    Geraet(const Geraet&) = delete;
    Geraet& operator=(const Geraet&) = delete;
    ~Geraet();

    // Empty when the device and its link are up; else what failed.
    const std::string& fehler() const { return fehler_; }
    // Whether the device's TCP connection to the machine's LAN address and `port` is accepted within `grenze`.
    bool verbindet(std::uint16_t port, std::chrono::milliseconds grenze) const;

private:
    pid_t pid_ = -1;
    Deskriptor netz_;    // the device's network namespace
    Deskriptor halten_;  // the child lives until this write end closes
    std::string fehler_;
};

// A socket listening on every interface of the machine, as the shared server does.
class OffenerPort {
public:
    explicit OffenerPort(std::uint16_t port);
    bool aktiv() const { return s_.gueltig(); }

private:
    Deskriptor s_;
};

// Runs a shell command line of the test's own (ip, nsenter, firewall-cmd, ufw); answers its exit status, -1 when
// it could not run.
int befehl(const std::string& zeile);

}  // namespace wh::test
