/*
 * Gives the tests temporary folders, bounded waits, file access, a view of running processes,
 * reserved ports and a laid-out resource folder. The process queries list and read /proc on every
 * call and keep nothing, so an answer is a snapshot that can be outdated at once. Temporary
 * folders, listening sockets and environment changes are undone by destructors, whereas port
 * reservations last until the process ends. A test of the shell usually starts at `wurzelnIn`,
 * which fills the resource folder, sets the roots and then has the data folder laid out.
 */
#include "helfer/helfer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "server/server.h"
#include "storage/datei.h"
#include "storage/deskriptor.h"
#include "storage/pfade.h"

namespace wh::test {

namespace fs = std::filesystem;

// "_Datei__neu" becomes "Datei_neu": the first "_" is dropped, while the pair yields one "_" and
// skips its second half. A single "_" at the very end is dropped too.
std::string ohneZugriffstaste(const std::string& beschriftung) {
    std::string text;
    for (std::size_t i = 0; i < beschriftung.size(); ++i) {
        if (beschriftung[i] == '_') {
            if (i + 1 < beschriftung.size() && beschriftung[i + 1] == '_') {
                text += '_';
                ++i;
            }
            continue;
        }
        text += beschriftung[i];
    }
    return text;
}

namespace {

// Whether another account may pass through every folder down to `ordner`.
bool fuerAndereErreichbar(const fs::path& ordner) {
    std::error_code fehler;
    // Symbolic links are resolved first, so the parents walked are the real ones. The root is
    // checked as well before the answer is true, and an error at any level answers false.
    for (fs::path p = fs::weakly_canonical(ordner, fehler); !fehler; p = p.parent_path()) {
        const fs::perms rechte = fs::status(p, fehler).permissions();
        if (fehler || (rechte & fs::perms::others_exec) == fs::perms::none) {
            return false;
        }
        if (p == p.root_path()) {
            return true;
        }
    }
    return false;
}

}  // namespace

TempOrdner::TempOrdner(const std::string& praefix, Erreichbar erreichbar) {
    fs::path ort = fs::temp_directory_path();
    if (erreichbar == Erreichbar::AuchAndereKonten && !fuerAndereErreichbar(ort)) {
        ort = "/tmp";
    }
    // mkdtemp replaces the six X in place, so `muster` must be a writable string and holds the
    // real name afterwards.
    std::string muster = (ort / (praefix + "-XXXXXX")).string();
    if (::mkdtemp(muster.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    pfad_ = muster;
}

TempOrdner::~TempOrdner() {
    // The overloads that take an error code report failures there; a throw from this destructor
    // would end the test program.
    std::error_code fehler;
    // Folders made read-only by a test must not stop the clean-up.
    fs::permissions(pfad_, fs::perms::owner_all, fs::perm_options::add, fehler);
    fs::remove_all(pfad_, fehler);
}

bool warten(const std::function<bool()>& bedingung, std::chrono::milliseconds grenze, std::chrono::milliseconds pause) {
    const auto frist = std::chrono::steady_clock::now() + grenze;
    for (;;) {
        // The condition is asked before the deadline is checked, so it runs at least once even
        // with a limit of zero. A slow condition can overrun the limit, as it is not interrupted.
        if (bedingung()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= frist) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
}

void dateiSchreiben(const std::string& pfad, const std::string& inhalt, unsigned modus) {
    {
        std::ofstream datei(pfad, std::ios::binary | std::ios::trunc);
        datei << inhalt;
        if (!datei) {
            throw std::runtime_error("cannot write " + pfad);
        }
    }
    // Set only once the stream is closed, so a mode without write permission does not hinder the
    // writing, and the umask has no say in the result.
    fs::permissions(pfad, static_cast<fs::perms>(modus));
}

std::optional<std::string> dateiLesen(const std::string& pfad) {
    // The qualification matters: a plain `dateiLesen` would find this function itself and recurse
    // without end.
    return wh::dateiLesen(pfad);
}

void testseitenEinrichten(const std::string& programm) {
    fs::create_directories(programm);
    fs::copy(std::string(WH_TEST_QUELLE) + "/tests/seiten", programm,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

bool existiert(const std::string& pfad) {
    std::error_code fehler;
    // The link itself is examined, not its target, so a dangling symbolic link counts as existing.
    return fs::exists(fs::symlink_status(pfad, fehler));
}

std::vector<std::string> eintraege(const std::string& ordner) {
    std::vector<std::string> namen;
    std::error_code fehler;
    // `increment` reports through `fehler` where `++` would throw. An error on the way ends the
    // loop, and the names found so far are still answered.
    for (fs::directory_iterator it(ordner, fehler), ende; !fehler && it != ende; it.increment(fehler)) {
        namen.push_back(it->path().filename().string());
    }
    std::sort(namen.begin(), namen.end());
    return namen;
}

namespace {

struct ProzessAngaben {
    char zustand = 0;
    long gruppe = 0;
};

std::optional<ProzessAngaben> angaben(pid_t pid) {
    const auto text = dateiLesen("/proc/" + std::to_string(pid) + "/stat");
    if (!text) {
        return std::nullopt;
    }
    // The program's name stands in parentheses and may itself contain spaces or ")", so the last
    // ")" counts. In "12 (a) b) S 1 12 ..." the text two characters after it starts at "S", giving
    // state S, parent 1 and group 12.
    const std::size_t klammer = text->rfind(')');
    if (klammer == std::string::npos || klammer + 2 >= text->size()) {
        return std::nullopt;
    }
    ProzessAngaben a;
    long eltern = 0;
    if (std::sscanf(text->c_str() + klammer + 2, "%c %ld %ld", &a.zustand, &eltern, &a.gruppe) != 3) {
        return std::nullopt;
    }
    return a;
}

std::vector<pid_t> alleProzesse() {
    std::vector<pid_t> ergebnis;
    for (const std::string& name : eintraege("/proc")) {
        // Process folders have purely numeric names. The test for empty is needed because `all_of`
        // holds for an empty range.
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](char z) { return z >= '0' && z <= '9'; })) {
            ergebnis.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return ergebnis;
}

}  // namespace

bool prozessLebt(pid_t pid) {
    // A process that ended since it was listed has no readable stat file and so counts as not
    // alive.
    const auto a = angaben(pid);
    return a && a->zustand != 'Z' && a->zustand != 'X';
}

std::vector<pid_t> prozesseMit(const std::string& teil) {
    std::vector<pid_t> ergebnis;
    for (pid_t pid : alleProzesse()) {
        // The test leaves itself out, as its own arguments may contain the text searched for.
        if (pid == ::getpid() || !prozessLebt(pid)) {
            continue;
        }
        // The guard that leads a server's process group carries the interpreter's arguments too, and so does
        // bubblewrap, which builds the interpreter's view of the machine; neither is one of the processes that serve.
        std::error_code fehler;
        const auto programm = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", fehler).filename();
        if (programm == "waechter" || programm == "bwrap") {
            continue;
        }
        // Arguments are separated by NUL bytes here, so `teil` must lie within one argument; text
        // with a space between two arguments is not found.
        const auto zeile = dateiLesen("/proc/" + std::to_string(pid) + "/cmdline");
        if (zeile && zeile->find(teil) != std::string::npos) {
            ergebnis.push_back(pid);
        }
    }
    return ergebnis;
}

std::vector<pid_t> prozesseDerGruppe(pid_t gruppe) {
    std::vector<pid_t> ergebnis;
    for (pid_t pid : alleProzesse()) {
        // State and group come from one read of the stat file, so they belong to the same moment.
        const auto a = angaben(pid);
        if (a && a->gruppe == gruppe && a->zustand != 'Z' && a->zustand != 'X') {
            ergebnis.push_back(pid);
        }
    }
    return ergebnis;
}

std::uint16_t freiePorts(int anzahl) {
    // Ports are handed out in blocks. A test process holds a lock on each block it took until it ends, so two
    // tests running side by side never get the same ports, however close together they look for them; checking
    // that a port is free cannot promise that, as the other test may not have bound it yet.
    constexpr unsigned block = 64;
    constexpr unsigned erster = 20000;
    // Below the range the kernel takes outgoing connections' ports from.
    constexpr unsigned bloecke = (32768 - erster) / block;
    if (anzahl < 1 || static_cast<unsigned>(anzahl) > block) {
        throw std::invalid_argument("freiePorts: at most one block of ports");
    }
    // Static, so the locks outlive the call: closing a descriptor would give its block back.
    static std::vector<Deskriptor> gehalten;
    const fs::path sperren = fs::temp_directory_path() / ("wettkampfhaus-testports-" + std::to_string(::getuid()));
    std::error_code fehler;
    fs::create_directories(sperren, fehler);
    const unsigned streuung = static_cast<unsigned>(::getpid()) * 7919u + static_cast<unsigned>(::time(nullptr));
    for (unsigned versuch = 0; versuch < bloecke; ++versuch) {
        // The search starts at a scattered block and wraps around: from block 198 (port 32672) it
        // goes on with block 0 (port 20000).
        const unsigned start = erster + ((streuung + versuch) % bloecke) * block;
        Deskriptor sperre(::open((sperren / std::to_string(start)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        // flock belongs to the opened file, not the process, so a second call in the same process
        // also finds its earlier block taken and moves on. LOCK_NB makes that a quick refusal;
        // waiting here could last until another test ends.
        if (!sperre || ::flock(sperre.fd(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        bool frei = true;
        // A lock binds only the users of this function; other programs may still sit on a port, so
        // the requested ones are probed too.
        for (int i = 0; i < anzahl && frei; ++i) {
            frei = !portBelegt(static_cast<std::uint16_t>(start + static_cast<unsigned>(i)));
        }
        if (frei) {
            gehalten.push_back(std::move(sperre));
            return static_cast<std::uint16_t>(start);
        }
    }
    throw std::runtime_error("no free port range");
}

// Nothing is thrown on failure: `fd_` ends as -1 and `aktiv()` answers false, which the caller has
// to check.
Lauscher::Lauscher(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Like the server, it may take a port whose earlier connections still linger in TIME_WAIT.
    const int eins = 1;
    if (fd_ >= 0) {
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &eins, sizeof eins);
    }
    if (fd_ >= 0 &&
        (::bind(fd_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(fd_, 4) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

// The source is left with -1, so only one of the two objects closes the socket.
Lauscher::Lauscher(Lauscher&& anderer) noexcept : fd_(std::exchange(anderer.fd_, -1)) {}

Lauscher::~Lauscher() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Umgebung::Umgebung(std::string name, const std::optional<std::string>& wert) : name_(std::move(name)) {
    // The old value is copied before the change, as setenv may invalidate the pointer from getenv.
    // `alt_` stays empty for an unset variable, which keeps it distinct from one set to "".
    if (const char* alt = std::getenv(name_.c_str())) {
        alt_ = alt;
    }
    if (wert) {
        ::setenv(name_.c_str(), wert->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

Umgebung::~Umgebung() {
    if (alt_) {
        ::setenv(name_.c_str(), alt_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

std::string echtesPhp() {
    return std::string(WH_TEST_RESSOURCEN) + "/php/php";
}

// Needs a folder without these links, since `create_symlink` throws when the name exists.
// `canonical` throws for a missing target, whereas a missing php.ini only yields an empty one.
void Ressourcen::anlegen(const std::string& ordner, Php php) {
    fs::create_directories(ordner + "/php");
    fs::create_directories(ordner + "/laufzeit");
    // Links to the files themselves: the interpreter's view of the machine holds this resource folder, not the
    // build tree's.
    if (php == Php::Echt) {
        fs::create_symlink(fs::canonical(echtesPhp()), ordner + "/php/php");
    }
    const std::string ini = std::string(WH_TEST_RESSOURCEN) + "/php/php.ini";
    dateiSchreiben(ordner + "/php/php.ini", dateiLesen(ini).value_or(""));
    fs::create_symlink(fs::canonical(std::string(WH_TEST_RESSOURCEN) + "/php/cacert.pem"), ordner + "/php/cacert.pem");
    dateiSchreiben(ordner + "/laufzeit/router.php", "<?php\necho 'ok';\n");
}

void Ressourcen::ersatzPhp(const std::string& ordner, const std::string& skript) {
    fs::create_directories(ordner + "/php");
    std::error_code fehler;
    // php/php may be a link to the real interpreter. Writing without removing it first would
    // follow the link and overwrite the target.
    fs::remove(ordner + "/php/php", fehler);
    dateiSchreiben(ordner + "/php/php", "#!/bin/sh\n" + skript + "\n", 0755);
}

std::string wurzelnIn(const TempOrdner& ordner, Ressourcen::Php php) {
    const std::string ressourcen = ordner / "res";
    // A space in the data folder, as below macOS's "Application Support", must reach every file and argument.
    const std::string daten = ordner / "Application Support/WettkampfHaus";
    Ressourcen::anlegen(ressourcen, php);
    // `Pfade::anlegen` takes no argument and works on the roots, so they must be set before it.
    Pfade::wurzelnSetzen(ressourcen, daten);
    Pfade::anlegen();
    return daten;
}

}  // namespace wh::test
