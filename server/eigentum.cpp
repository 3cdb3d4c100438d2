#include "server/eigentum.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <set>
#include <sstream>

#include "storage/datei.h"
#include "storage/deskriptor.h"

namespace wh {

namespace {

constexpr std::string_view lauschZustand = "0A";
template <typename Zahl>
bool zahlLesen(std::string_view text, Zahl& wert, int basis = 10) {
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert, basis);
    return fehler == std::errc{} && ende == text.data() + text.size();
}

// The descriptors of a process, as their link targets; empty when the process is gone or not ours to read.
template <typename Tun>
void deskriptorenDurchgehen(pid_t pid, Tun&& tun) {
    const std::string ordnerPfad = "/proc/" + std::to_string(pid) + "/fd";
    DIR* ordner = ::opendir(ordnerPfad.c_str());
    if (ordner == nullptr) {
        return;
    }
    std::array<char, 64> ziel{};
    while (const dirent* eintrag = ::readdir(ordner)) {
        if (eintrag->d_name[0] == '.') {
            continue;
        }
        const std::string pfad = ordnerPfad + "/" + eintrag->d_name;
        const ssize_t laenge = ::readlink(pfad.c_str(), ziel.data(), ziel.size());
        tun(laenge > 0 ? std::string_view(ziel.data(), static_cast<std::size_t>(laenge)) : std::string_view());
    }
    ::closedir(ordner);
}

// The listening TCP sockets of one address family in this network namespace, asked from the kernel's socket
// diagnostics: the kernel walks only its table of listeners, where reading /proc/net/tcp walks every connection
// slot of the machine's tables and takes milliseconds each time, twice in every start. Nothing when the kernel
// does not answer (a kernel without the diagnostics module, say).
std::optional<std::vector<Lauschsocket>> lauschsocketsErfragen(std::uint8_t familie) {
    Deskriptor sock(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!sock) {
        return std::nullopt;
    }
    struct Anfrage {
        nlmsghdr kopf;
        inet_diag_req_v2 diag;
    } anfrage{};
    anfrage.kopf.nlmsg_len = sizeof anfrage;
    anfrage.kopf.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    anfrage.kopf.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    anfrage.diag.sdiag_family = familie;
    anfrage.diag.sdiag_protocol = IPPROTO_TCP;
    constexpr unsigned tcpLauscht = 10;  // TCP_LISTEN
    anfrage.diag.idiag_states = 1U << tcpLauscht;
    sockaddr_nl kern{};
    kern.nl_family = AF_NETLINK;
    if (::sendto(sock.fd(), &anfrage, sizeof anfrage, 0, reinterpret_cast<const sockaddr*>(&kern), sizeof kern) !=
        static_cast<ssize_t>(sizeof anfrage)) {
        return std::nullopt;
    }
    std::vector<Lauschsocket> sockets;
    std::array<char, 16384> puffer{};
    for (;;) {
        ssize_t n = 0;
        do {
            n = ::recv(sock.fd(), puffer.data(), puffer.size(), 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            return std::nullopt;
        }
        // The answer is a row of netlink messages, each padded to four bytes; copied out, not cast in place.
        for (std::size_t stelle = 0; stelle + sizeof(nlmsghdr) <= static_cast<std::size_t>(n);) {
            nlmsghdr kopf{};
            std::memcpy(&kopf, puffer.data() + stelle, sizeof kopf);
            if (kopf.nlmsg_len < sizeof kopf || stelle + kopf.nlmsg_len > static_cast<std::size_t>(n)) {
                return std::nullopt;
            }
            if (kopf.nlmsg_type == NLMSG_DONE) {
                return sockets;
            }
            if (kopf.nlmsg_type == NLMSG_ERROR) {
                return std::nullopt;
            }
            if (kopf.nlmsg_type == SOCK_DIAG_BY_FAMILY && kopf.nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                inet_diag_msg eintrag{};
                std::memcpy(&eintrag, puffer.data() + stelle + NLMSG_HDRLEN, sizeof eintrag);
                sockets.push_back({ntohs(eintrag.id.idiag_sport), eintrag.idiag_inode});
            }
            stelle += NLMSG_ALIGN(kopf.nlmsg_len);
        }
    }
}

// Every listening TCP socket of this network namespace, IPv4 and IPv6; from the text tables where the kernel's
// diagnostics do not answer.
std::vector<Lauschsocket> lauschsockets() {
    std::vector<Lauschsocket> alle;
    for (const auto& [familie, tabelle] : {std::pair<std::uint8_t, const char*>{AF_INET, "/proc/net/tcp"},
                                           std::pair<std::uint8_t, const char*>{AF_INET6, "/proc/net/tcp6"}}) {
        std::optional<std::vector<Lauschsocket>> sockets = lauschsocketsErfragen(familie);
        if (!sockets) {
            sockets = lauschsocketsLesen(dateiLesen(tabelle).value_or(""));
        }
        alle.insert(alle.end(), sockets->begin(), sockets->end());
    }
    return alle;
}

}  // namespace

std::vector<Lauschsocket> lauschsocketsLesen(const std::string& tabelle) {
    std::vector<Lauschsocket> sockets;
    std::istringstream zeilen(tabelle);
    std::string zeile;
    std::getline(zeilen, zeile);  // the column heads
    while (std::getline(zeilen, zeile)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode …
        std::istringstream felder(zeile);
        std::array<std::string, 10> feld;
        std::size_t gelesen = 0;
        while (gelesen < feld.size() && felder >> feld[gelesen]) {
            ++gelesen;
        }
        const std::string& lokal = feld[1];
        const std::string& inode = feld[9];
        if (gelesen < feld.size() || feld[3] != lauschZustand) {
            continue;
        }
        const std::size_t doppelpunkt = lokal.rfind(':');
        Lauschsocket socket;
        if (doppelpunkt == std::string::npos ||
            !zahlLesen(std::string_view(lokal).substr(doppelpunkt + 1), socket.port, 16) ||
            !zahlLesen(std::string_view(inode), socket.inode)) {
            continue;
        }
        sockets.push_back(socket);
    }
    return sockets;
}

std::optional<unsigned long> socketInode(const std::string& linkziel) {
    constexpr std::string_view anfang = "socket:[";
    std::string_view text = linkziel;
    if (!text.starts_with(anfang) || !text.ends_with(']')) {
        return std::nullopt;
    }
    text = text.substr(anfang.size(), text.size() - anfang.size() - 1);
    unsigned long inode = 0;
    if (!zahlLesen(text, inode)) {
        return std::nullopt;
    }
    return inode;
}

std::optional<std::size_t> offeneDateienGrenze(const std::string& limits) {
    std::istringstream zeilen(limits);
    std::string zeile;
    constexpr std::string_view name = "Max open files";
    while (std::getline(zeilen, zeile)) {
        if (!zeile.starts_with(name)) {
            continue;
        }
        std::istringstream felder(zeile.substr(name.size()));
        std::string weich;
        std::size_t grenze = 0;
        if (felder >> weich && zahlLesen(std::string_view(weich), grenze)) {
            return grenze;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

Lauscher lauscherAuf(std::uint16_t port, const std::vector<pid_t>& eigene) {
    std::set<unsigned long> aufDemPort;
    for (const Lauschsocket& socket : lauschsockets()) {
        if (socket.port == port) {
            aufDemPort.insert(socket.inode);
        }
    }
    if (aufDemPort.empty()) {
        return Lauscher::Niemand;
    }
    for (pid_t pid : eigene) {
        bool gefunden = false;
        deskriptorenDurchgehen(pid, [&](std::string_view ziel) {
            const std::optional<unsigned long> inode = socketInode(std::string(ziel));
            gefunden = gefunden || (inode && aufDemPort.contains(*inode));
        });
        if (gefunden) {
            return Lauscher::Eigener;
        }
    }
    return Lauscher::Fremder;
}

bool erschoepft(std::size_t offen, std::size_t grenze) {
    // Descriptors a process keeps for itself (its standard streams, logs, the database): with no more than these
    // free it can no longer accept.
    constexpr std::size_t reserve = 16;
    return offen + reserve >= grenze;
}

bool deskriptorenErschoepft(const std::vector<pid_t>& prozesse) {
    for (pid_t pid : prozesse) {
        const std::optional<std::size_t> grenze =
            offeneDateienGrenze(dateiLesen("/proc/" + std::to_string(pid) + "/limits").value_or(""));
        if (!grenze) {
            continue;
        }
        std::size_t offen = 0;
        deskriptorenDurchgehen(pid, [&](std::string_view) { ++offen; });
        if (erschoepft(offen, *grenze)) {
            return true;
        }
    }
    return false;
}

}  // namespace wh
