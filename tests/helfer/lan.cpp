/*
 * Builds a small network on one machine for the firewall tests: private network and mount
 * namespaces, a private /tmp, and a child process whose own network namespace plays another device
 * on the LAN. `eigenesNetzUndDateisystem` has to come first, because the later mounts and
 * interfaces land in whatever namespaces the caller is in. The set-up functions answer an error
 * text, empty on success, while `Geraet` keeps its text in `fehler_`. Shell commands run through
 * `befehl` and inherit the caller's namespaces.
 */
#include "helfer/lan.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace wh::test {

std::string eigenesNetzUndDateisystem() {
    if (geteuid() != 0) {
        return "the firewalls need root";
    }
    if (std::string fehlt = fehlendesProgramm({{"ip", "iproute2"}}); !fehlt.empty()) {
        return fehlt;
    }
    // Moves only the calling thread; threads and processes it starts later inherit the new
    // namespaces, while threads already running stay in the old ones.
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        return std::string("unshare(CLONE_NEWNET | CLONE_NEWNS): ") + std::strerror(errno);
    }
    // A new mount namespace can still share mount events with the machine's. Without this step the
    // tmpfs of `eigenesTmp` could appear over the real /tmp.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("mount --make-rprivate /: ") + std::strerror(errno);
    }
    if (befehl("ip link set lo up") != 0) {
        return "ip link set lo up failed";
    }
    return {};
}

std::string eigenesTmp() {
    // The folders below the machine's /tmp that the test still needs, each by its first name below /tmp.
    std::set<std::string> behalten;
    const char* tmpdir = std::getenv("TMPDIR");
    for (const std::string& pfad : {std::string(WH_TEST_QUELLE), std::string(WH_TEST_BIN) + "/..",
                                    std::string(WH_TEST_RESSOURCEN), std::string(tmpdir != nullptr ? tmpdir : "")}) {
        std::error_code fehler;
        const std::filesystem::path echt = std::filesystem::weakly_canonical(pfad, fehler);
        // "/tmp/bau/bin/.." resolves to "/tmp/bau", whose parts are "/", "tmp" and "bau", so "bau"
        // is kept. Paths outside /tmp, and /tmp itself, are skipped; the set merges paths that
        // share a first name.
        auto teil = echt.begin();
        if (fehler || pfad.empty() || teil == echt.end() || ++teil == echt.end() || *teil != "tmp" ||
            ++teil == echt.end()) {
            continue;
        }
        behalten.insert(teil->string());
    }
    // Opened before the mount below covers it: this descriptor is then the way to the old
    // contents, through /proc/self/fd.
    const Deskriptor altesTmp(open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!altesTmp) {
        return std::string("open /tmp: ") + std::strerror(errno);
    }
    if (mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0) {
        return std::string("mount tmpfs /tmp: ") + std::strerror(errno);
    }
    for (const std::string& name : behalten) {
        const std::string ziel = "/tmp/" + name;
        const std::string quelle = "/proc/self/fd/" + std::to_string(altesTmp.fd()) + "/" + name;
        // MS_REC brings along anything mounted below the folder, which a plain bind would leave
        // out.
        if (::mkdir(ziel.c_str(), 0700) != 0 ||
            mount(quelle.c_str(), ziel.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            return "mount --bind " + name + " into the new /tmp: " + std::strerror(errno);
        }
    }
    return {};
}

std::string fehlendesProgramm(std::initializer_list<std::pair<const char*, const char*>> programme) {
    for (const auto& [programm, paket] : programme) {
        // Administrator's programs live in sbin, which a builder's PATH may leave out.
        if (befehl(std::string("PATH=\"$PATH:/usr/sbin:/sbin\" command -v ") + programm + " >/dev/null 2>&1") != 0) {
            return std::string(programm) + " is not installed (package " + paket + ")";
        }
    }
    return {};
}

int befehl(const std::string& zeile) {
    const int status = std::system(zeile.c_str());
    // -1 stands for a shell that could not be started or did not exit normally; it cannot collide
    // with an exit status, which is 0 to 255.
    return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

// Two pipes steer the child: through `b` it reports whether its network exists, and through `h` it
// is kept alive, because its /proc entry names that network for the commands below.
Geraet::Geraet() {
    int b[2];
    int h[2];
    if (pipe2(b, O_CLOEXEC) != 0) {
        fehler_ = std::string("pipe2: ") + std::strerror(errno);
        return;
    }
    Deskriptor bereitLesen(b[0]);
    Deskriptor bereitSchreiben(b[1]);
    if (pipe2(h, O_CLOEXEC) != 0) {
        fehler_ = std::string("pipe2: ") + std::strerror(errno);
        return;
    }
    Deskriptor haltenLesen(h[0]);
    halten_ = Deskriptor(h[1]);
    pid_ = fork();
    if (pid_ == 0) {
        const char ok = unshare(CLONE_NEWNET) == 0 ? '1' : '0';
        (void)!write(bereitSchreiben.fd(), &ok, 1);
        char c = 0;
        // The parent's write end is open in this child too; its read sees the end once the parent closes its own.
        close(halten_.fd());
        while (read(haltenLesen.fd(), &c, 1) > 0) {
        }
        _exit(0);
    }
    // With the parent's copy closed, a child that dies without reporting makes the read below end
    // instead of blocking forever.
    bereitSchreiben.schliessen();
    haltenLesen.schliessen();
    char ok = '0';
    // Waiting for the byte also matters for the order: before the child's unshare, its /proc entry
    // would still name the test's own network.
    const bool gelesen = pid_ > 0 && read(bereitLesen.fd(), &ok, 1) == 1;
    if (!gelesen || ok != '1') {
        fehler_ = "the device's network could not be made";
        return;
    }
    const std::string ns = "/proc/" + std::to_string(pid_) + "/ns/net";
    netz_ = Deskriptor(open(ns.c_str(), O_RDONLY | O_CLOEXEC));
    const std::string drinnen = "nsenter --net=" + ns + " ";
    // The order counts: the pair is created with `wh1` already in the child's network, and only
    // then can either end get its address and be brought up.
    const std::string schritte[] = {
        std::string("ip link add ") + lanSchnittstelle + " type veth peer name wh1 netns " + std::to_string(pid_),
        std::string("ip addr add ") + maschinenAdresse + "/24 dev " + lanSchnittstelle,
        std::string("ip link set ") + lanSchnittstelle + " up",
        drinnen + "ip addr add " + lanAdresse + "/24 dev wh1",
        drinnen + "ip link set wh1 up",
        drinnen + "ip link set lo up",
    };
    for (const std::string& schritt : schritte) {
        if (befehl(schritt) != 0) {
            fehler_ = "failed: " + schritt;
            return;
        }
    }
}

Geraet::~Geraet() {
    // Closing comes before waiting: the child exits only when its read sees the end of the pipe,
    // so the reverse order would hang.
    halten_.schliessen();
    if (pid_ > 0) {
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

// A child enters the device's network so that the test itself stays in its own. It exits with 0
// when connected, 1 when refused or out of time and 2 when it could not enter; anything but 0
// answers false.
bool Geraet::verbindet(std::uint16_t port, std::chrono::milliseconds grenze) const {
    // Only system calls between fork and _exit: the test process may run threads (GIO's) by now.
    const pid_t kind = fork();
    if (kind == 0) {
        if (setns(netz_.fd(), CLONE_NEWNET) != 0) {
            _exit(2);
        }
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in ziel{};
        ziel.sin_family = AF_INET;
        ziel.sin_port = htons(port);
        inet_pton(AF_INET, maschinenAdresse, &ziel.sin_addr);
        if (connect(s, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) == 0) {
            _exit(0);
        }
        // The non-blocking connect normally reports EINPROGRESS, and poll then limits the wait to
        // `grenze`. A firewall that silently drops packets would otherwise hold a blocking connect
        // far longer.
        if (errno != EINPROGRESS) {
            _exit(1);
        }
        pollfd p{s, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(grenze.count())) != 1) {
            _exit(1);
        }
        // A refused connection also wakes poll, so SO_ERROR has to tell success (0) from failure.
        int fehler = 0;
        socklen_t laenge = sizeof fehler;
        getsockopt(s, SOL_SOCKET, SO_ERROR, &fehler, &laenge);
        _exit(fehler == 0 ? 0 : 1);
    }
    int status = 0;
    while (kind > 0 && waitpid(kind, &status, 0) < 0 && errno == EINTR) {
    }
    return kind > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

OffenerPort::OffenerPort(std::uint16_t port) : s_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    // Listens on every address, so the device can reach it over the LAN interface, unlike a
    // loopback listener. The kernel completes connections up to the backlog by itself, so
    // `verbindet` succeeds without an accept.
    adresse.sin_addr.s_addr = htonl(INADDR_ANY);
    if (s_ && (bind(s_.fd(), reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || listen(s_.fd(), 8) != 0)) {
        s_.schliessen();
    }
}

}  // namespace wh::test
