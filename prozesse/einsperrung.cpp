#include "prozesse/einsperrung.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "prozesse/prozess.h"

namespace wh {

namespace {

// Whether `pfad` lies strictly inside the folder `ordner`.
bool liegtIn(const std::string& pfad, const std::string& ordner) {
    return pfad.size() > ordner.size() + 1 && pfad.starts_with(ordner) && pfad[ordner.size()] == '/';
}

bool istOrdner(const std::string& pfad) {
    struct stat angaben {};
    return ::lstat(pfad.c_str(), &angaben) == 0 && S_ISDIR(angaben.st_mode);
}

std::string& bwrapPfad() {
    static std::string pfad = "/usr/bin/bwrap";
    return pfad;
}

std::optional<std::optional<std::string>>& gemerkterGrund() {
    static std::optional<std::optional<std::string>> grund;
    return grund;
}

// One run of bubblewrap with the namespaces of the real view, around bubblewrap's own --version.
std::optional<std::string> fragen() {
    if (::access(bwrap().c_str(), X_OK) != 0) {
        return "bubblewrap (" + bwrap() + ") fehlt.";
    }
    const std::optional<Befehlsausgang> ausgang =
        befehlAusfuehren(bwrap(),
                         {"--unshare-pid", "--unshare-ipc", "--die-with-parent", "--ro-bind", "/", "/", "--proc",
                          "/proc", "--dev", "/dev", "--", bwrap(), "--version"},
                         4096);
    if (!ausgang) {
        return "bubblewrap lässt sich nicht starten.";
    }
    if (ausgang->status == 0 && !ausgang->durchSignal) {
        return std::nullopt;
    }
    // bubblewrap names what it could not do on its first line ("bwrap: No permissions to create new namespace…").
    const std::string zeile = ausgang->ausgabe.substr(0, ausgang->ausgabe.find('\n'));
    return "bubblewrap kann keine eigene Sicht anlegen (" +
           (zeile.empty() ? "Code " + std::to_string(ausgang->status) : zeile) + ").";
}

// Landlock's ruleset attributes as of its ABI 6, which added the scopes; older headers lack the field.
struct LandlockRegeln {
    std::uint64_t dateizugriffe = 0;
    std::uint64_t netzzugriffe = 0;
    std::uint64_t bereiche = 0;
};
constexpr std::uint32_t landlockVersionFragen = 1U << 0U;  // LANDLOCK_CREATE_RULESET_VERSION
constexpr std::uint64_t abstrakteSockets = 1U << 0U;       // LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
constexpr long landlockMitBereichen = 6;

}  // namespace

std::vector<std::string> sichtArgumente(const Sichtplan& plan) {
    // Without a PID namespace of its own the interpreter would see every process of the account in /proc, and with
    // them their environments (the shell's holds the session's addresses); its IPC namespace keeps the desktop's
    // shared memory out. The network stays the machine's.
    std::vector<std::string> a{"--unshare-pid", "--unshare-ipc", "--die-with-parent"};
    if (plan.verwalter) {
        a.insert(a.end(), {"--cap-add", "CAP_NET_BIND_SERVICE"});
    }
    for (const Sichtplan::Systemordner& ordner : plan.system) {
        if (ordner.verweis.empty()) {
            a.insert(a.end(), {"--bind", ordner.pfad, ordner.pfad});
        } else {
            a.insert(a.end(), {"--symlink", ordner.verweis, ordner.pfad});
        }
    }
    for (const std::string& ordner : plan.verborgen) {
        a.insert(a.end(), {"--tmpfs", ordner});
    }
    a.insert(a.end(), {"--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp"});
    for (const std::string& ordner : plan.lesbar) {
        a.insert(a.end(), {"--ro-bind", ordner, ordner});
    }
    for (const std::string& ordner : plan.schreibbar) {
        a.insert(a.end(), {"--bind", ordner, ordner});
    }
    // What the view made itself (the empty root and the folders leading to the data folder, the hidden ones) takes no
    // files: a write there would vanish with the view and yet look like success to the page.
    a.insert(a.end(), {"--remount-ro", "/"});
    for (const std::string& ordner : plan.verborgen) {
        a.insert(a.end(), {"--remount-ro", ordner});
    }
    a.insert(a.end(), {"--chdir", plan.arbeitsordner, "--"});
    return a;
}

Sichtplan sichtplanFuer(const std::string& daten, const std::string& ressourcen, const std::string& arbeitsordner,
                        const std::optional<std::string>& home, const std::optional<std::string>& laufzeit) {
    Sichtplan plan;
    for (const char* pfad :
         {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc", "/var", "/opt", "/srv", "/run"}) {
        std::array<char, 4096> ziel{};
        const ssize_t laenge = ::readlink(pfad, ziel.data(), ziel.size() - 1);
        if (laenge > 0) {
            plan.system.push_back({pfad, std::string(ziel.data(), static_cast<std::size_t>(laenge))});
        } else if (istOrdner(pfad)) {
            plan.system.push_back({pfad, ""});
        }
    }
    const auto verbergen = [&plan](const std::string& pfad) {
        for (const std::string& verborgen : plan.verborgen) {
            if (pfad == verborgen || liegtIn(pfad, verborgen)) {
                return;
            }
        }
        for (const Sichtplan::Systemordner& ordner : plan.system) {
            if (ordner.verweis.empty() && liegtIn(pfad, ordner.pfad) && istOrdner(pfad)) {
                plan.verborgen.push_back(pfad);
                return;
            }
        }
    };
    verbergen("/run/user");
    if (laufzeit && laufzeit->starts_with('/')) {
        verbergen(*laufzeit);
    }
    if (home && home->starts_with('/')) {
        verbergen(*home);
    }
    plan.lesbar = {ressourcen};
    plan.schreibbar = {daten};
    plan.arbeitsordner = arbeitsordner;
    plan.verwalter = ::geteuid() == 0;
    return plan;
}

const std::string& bwrap() {
    return bwrapPfad();
}

const std::optional<std::string>& einsperrungUnmoeglich() {
    if (!gemerkterGrund()) {
        gemerkterGrund() = fragen();
    }
    return *gemerkterGrund();
}

Deskriptor abstraktAbschotten() {
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, landlockVersionFragen);
    if (version < landlockMitBereichen) {
        return {};
    }
    LandlockRegeln regeln;
    regeln.bereiche = abstrakteSockets;
    return Deskriptor(static_cast<int>(::syscall(SYS_landlock_create_ruleset, &regeln, sizeof regeln, 0U)));
}

void bwrapSetzen(std::string pfad) {
    bwrapPfad() = std::move(pfad);
    gemerkterGrund().reset();
}

}  // namespace wh
