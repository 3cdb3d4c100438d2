/*
 * Puts the calling process into an empty network namespace and then gives the loopback device
 * there a second address. The namespace has to come first, since the address lands on whatever
 * network the process is in at that moment.
 */
#include "helfer/netz.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/deskriptor.h"

namespace wh::test {

std::string eigenesNetz() {
    if (unshare(CLONE_NEWNET) == 0) {
        return {};
    }
    // The second unshare overwrites errno, so the first reason is kept for the combined message.
    const std::string alsRoot = std::strerror(errno);
    // Read before the unshare: inside a new user namespace without a map the ids read as the
    // overflow id.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return "unshare(CLONE_NEWNET): " + alsRoot + "; unshare(CLONE_NEWUSER | CLONE_NEWNET): " + std::strerror(errno);
    }
    // Root inside maps to the test's own user, so that the interpreter may bind and the files stay the test's.
    auto eintragen = [](const char* datei, const std::string& text) {
        const Deskriptor fd(open(datei, O_WRONLY | O_CLOEXEC));
        return fd && write(fd.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    // The kernel refuses an unprivileged gid_map until setgroups is denied. For uid 1000 the line
    // is "0 1000 1": one id, 0 inside, 1000 outside.
    if (!eintragen("/proc/self/setgroups", "deny") ||
        !eintragen("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !eintragen("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return std::string("the user namespace's id maps: ") + std::strerror(errno);
    }
    return {};
}

bool lanAdresseEinrichten() {
    const Deskriptor s(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq r{};
    std::strncpy(r.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(s.fd(), SIOCGIFFLAGS, &r) != 0) {
        return false;
    }
    r.ifr_flags = static_cast<short>(r.ifr_flags | IFF_UP);
    if (ioctl(s.fd(), SIOCSIFFLAGS, &r) != 0) {
        return false;
    }
    // A labelled address on lo, as `ip addr add` makes it.
    ifreq a{};
    std::strncpy(a.ifr_name, "lo:1", IFNAMSIZ - 1);
    auto* adresse = reinterpret_cast<sockaddr_in*>(&a.ifr_addr);
    adresse->sin_family = AF_INET;
    inet_pton(AF_INET, lanAdresse, &adresse->sin_addr);
    if (ioctl(s.fd(), SIOCSIFADDR, &a) != 0) {
        return false;
    }
    // Shares its storage with ifr_addr, so the address must have been set by now.
    auto* maske = reinterpret_cast<sockaddr_in*>(&a.ifr_netmask);
    maske->sin_family = AF_INET;
    inet_pton(AF_INET, "255.255.255.255", &maske->sin_addr);
    return ioctl(s.fd(), SIOCSIFNETMASK, &a) == 0;
}

}  // namespace wh::test
