#include "helfer/programm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "helfer/helfer.h"

namespace wh::test {

namespace {

// What the program needs from the test process's environment: the display and its key, the session bus, the
// search path for the tools WebKit starts, the sanitizers' and GLib's debug settings and the language.
constexpr const char* durchgereicht[] = {
    "PATH",
    "DISPLAY",
    "XAUTHORITY",
    "DBUS_SESSION_BUS_ADDRESS",
    "XDG_RUNTIME_DIR",
    "TMPDIR",
    "ASAN_OPTIONS",
    "UBSAN_OPTIONS",
    "LSAN_OPTIONS",
    "G_DEBUG",
    "LANG",
    "LC_ALL",
};

// The programs of this test process that still run; their processes are left alone when another one cleans up.
std::set<pid_t> lebendeProgramme;

// Parent of every living process, from /proc.
std::map<pid_t, pid_t> elternTabelle() {
    std::map<pid_t, pid_t> eltern;
    for (const std::string& name : eintraege("/proc")) {
        // Processes are the entries of /proc whose names are digits throughout.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char z) { return z >= '0' && z <= '9'; })) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        const auto text = dateiLesen("/proc/" + name + "/stat");
        // A process can end between the listing and this read; it is then left out.
        if (!text || !prozessLebt(pid)) {
            continue;
        }
        // The command name stands in parentheses and may hold spaces and parentheses itself, so
        // the last one counts. In "12 (a) b) S 7" the scan starts at S and finds the parent 7.
        const std::size_t klammer = text->rfind(')');
        char zustand = 0;
        long vater = 0;
        if (klammer != std::string::npos && std::sscanf(text->c_str() + klammer + 2, "%c %ld", &zustand, &vater) == 2) {
            eltern[pid] = static_cast<pid_t>(vater);
        }
    }
    return eltern;
}

// Climbs from parent to parent until `ahn` turns up, the chain leaves the table or init is
// reached. With 30 below 20 below 10, (30, 10) goes over 20 and is true; a process does not
// descend from itself.
bool stammtVon(pid_t pid, pid_t ahn, const std::map<pid_t, pid_t>& eltern) {
    for (auto it = eltern.find(pid); it != eltern.end() && it->second > 1; it = eltern.find(it->second)) {
        if (it->second == ahn) {
            return true;
        }
    }
    return false;
}

// Puts a backslash before each character with a meaning in regular expressions: "a.b(1)" becomes
// "a\.b\(1\)".
std::string regexMaskiert(const std::string& text) {
    static const std::regex sonderzeichen(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, sonderzeichen, R"(\$&)");
}

}  // namespace

Programm::Programm(std::string home, const std::vector<std::pair<std::string, std::string>>& umgebung,
                   const std::string& programmDatei)
    : home_(std::move(home)) {
    static int laufnummer = 0;
    ausgabeDatei_ = home_ + "/wettkampfhaus-" + std::to_string(++laufnummer) + ".ausgabe";

    std::map<std::string, std::string> variablen;
    for (const char* name : durchgereicht) {
        if (const char* wert = std::getenv(name)) {
            variablen[name] = wert;
        }
    }
    variablen["HOME"] = home_;
    // A system bus that is not there: a firewalld of the machine stays out of the program's firewall answers.
    variablen["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + home_ + "/kein-systembus";
    for (const auto& [name, wert] : umgebung) {
        variablen[name] = wert;
    }
    std::vector<std::string> eintraege;
    for (const auto& [name, wert] : variablen) {
        eintraege.push_back(name + "=" + wert);
    }
    std::vector<char*> envp;
    for (std::string& e : eintraege) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string datei = programmDatei.empty() ? std::string(WH_TEST_BIN) + "/wettkampfhaus" : programmDatei;
    datei_ = datei;
    char* argv[] = {datei.data(), nullptr};
    // A crash on the program's way out must say where: it may dump its core, into its home folder (the kernel's
    // pattern names the file relative to the working directory), and ausgabe() adds the backtrace.
    rlimit kern{};
    ::getrlimit(RLIMIT_CORE, &kern);
    kern.rlim_cur = kern.rlim_max;

    // Everything the child needs is prepared above: between fork and exec it only makes async-signal-safe calls.
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::setrlimit(RLIMIT_CORE, &kern);
        if (::chdir(home_.c_str()) != 0) {
            ::_exit(126);
        }
        const int aus = ::open(ausgabeDatei_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (aus >= 0) {
            ::dup2(aus, STDOUT_FILENO);
            ::dup2(aus, STDERR_FILENO);
        }
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    // Also here, so that the group exists before anything of the test signals it.
    ::setpgid(pid_, pid_);
    lebendeProgramme.insert(pid_);
}

Programm::~Programm() {
    // The processes below the program are found while it still lives; later they would belong to init.
    const std::vector<pid_t> unten = nachfahren();
    // With a collected status the pid is free for the system to give to another process, so it is
    // no longer signalled.
    if (!status_) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // Taken out before the search below; otherwise the program's own leftovers would count as
    // belonging to a living program.
    lebendeProgramme.erase(pid_);
    // A PHP server left behind by an earlier end of the program carries the home folder in its arguments. It is
    // this program's unless it runs below another program of the test that still lives.
    std::vector<pid_t> opfer = unten;
    // Read again, because the kill above has changed the parents of what was below the program.
    const auto eltern = elternTabelle();
    for (pid_t pid : prozesseMit(home_)) {
        const bool fremd = std::any_of(lebendeProgramme.begin(), lebendeProgramme.end(), [&](pid_t anderes) {
            return pid == anderes || stammtVon(pid, anderes, eltern);
        });
        if (!fremd) {
            opfer.push_back(pid);
        }
    }
    for (pid_t pid : opfer) {
        // PHP leads a group of its own, with its workers in it.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
    // A kill returns before its target is gone, hence the wait. After ten seconds the destructor
    // goes on regardless.
    warten([&] { return std::none_of(opfer.begin(), opfer.end(), prozessLebt); }, std::chrono::seconds(10));
}

std::string Programm::datenordner() const {
    return home_ + "/.local/share/WettkampfHaus";
}

// waitpid hands out the status of an ended child just once, so it is stored here and later calls
// answer from the store.
bool Programm::laeuft() {
    if (status_) {
        return false;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        lebendeProgramme.erase(pid_);
        return false;
    }
    return true;
}

// The waiting condition is laeuft(), which fills `status_` as a side effect; it stays empty when
// the time runs out.
std::optional<int> Programm::endeAbwarten(std::chrono::milliseconds grenze) {
    warten([&] { return !laeuft(); }, grenze);
    return status_;
}

void Programm::signal(int nummer) {
    if (!status_) {
        ::kill(pid_, nummer);
    }
}

void Programm::sitzungBeenden(bool programmZuletzt) {
    if (status_) {
        return;
    }
    const std::vector<pid_t> unten = nachfahren();
    if (!programmZuletzt) {
        ::kill(-pid_, SIGTERM);
    }
    for (pid_t pid : unten) {
        ::kill(-pid, SIGTERM);
        ::kill(pid, SIGTERM);
    }
    if (programmZuletzt) {
        warten([&] { return std::none_of(unten.begin(), unten.end(), prozessLebt); }, std::chrono::seconds(10));
        ::kill(-pid_, SIGTERM);
    }
}

// One snapshot of the parents serves for the whole search, so the answers fit together.
std::vector<pid_t> Programm::nachfahren() const {
    std::vector<pid_t> ergebnis;
    const auto eltern = elternTabelle();
    for (const auto& [pid, vater] : eltern) {
        if (stammtVon(pid, pid_, eltern)) {
            ergebnis.push_back(pid);
        }
    }
    return ergebnis;
}

std::string Programm::ausgabe() const {
    std::string text = dateiLesen(ausgabeDatei_).value_or("");
    if (!status_ || !WIFSIGNALED(*status_)) {
        return text;
    }
    text += "\n--- ended by signal " + std::to_string(WTERMSIG(*status_));
    for (const std::string& kern : {home_ + "/core", home_ + "/core." + std::to_string(pid_)}) {
        if (!existiert(kern)) {
            continue;
        }
        text += ", core " + kern + ":\n";
        const auto bericht =
            befehl({"gdb", "-batch", "-nx", "-ex", "thread apply all bt", datei_, kern}, std::chrono::seconds(120));
        text += bericht ? bericht->ausgabe : "(gdb gave no backtrace)";
        return text;
    }
    return text + ", no core dump (kernel.core_pattern: " + dateiLesen("/proc/sys/kernel/core_pattern").value_or("?") +
           ")";
}

// Reads the output until the pipe closes, then waits for the exit in what is left of `grenze`. A
// tool that cannot be executed ends with exit status 127, which callers find in the result's
// status.
std::optional<Befehlsergebnis> befehl(const std::vector<std::string>& argumente, std::chrono::milliseconds grenze) {
    std::vector<std::string> kopie = argumente;
    std::vector<char*> argv;
    for (std::string& a : kopie) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int rohr[2];
    // The closing null pointer counts too, so fewer than two entries means an empty command.
    if (argv.size() < 2 || ::pipe2(rohr, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t kind = ::fork();
    if (kind == 0) {
        const int leer = ::open("/dev/null", O_RDWR);
        ::dup2(leer, STDIN_FILENO);
        ::dup2(rohr[1], STDOUT_FILENO);
        ::dup2(leer, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(rohr[1]);
    if (kind < 0) {
        ::close(rohr[0]);
        return std::nullopt;
    }
    Befehlsergebnis ergebnis;
    const auto frist = std::chrono::steady_clock::now() + grenze;
    bool offen = true;
    // The parent's write end is closed above; while it was open, the read would never see the end
    // of the output.
    while (offen && std::chrono::steady_clock::now() < frist) {
        pollfd p{rohr[0], POLLIN, 0};
        // Wakes after 50 ms at the latest so that the deadline is looked at again. A closed pipe
        // also counts as ready, and the read then gives 0.
        if (::poll(&p, 1, 50) > 0) {
            char puffer[4096];
            const ssize_t n = ::read(rohr[0], puffer, sizeof puffer);
            if (n > 0) {
                ergebnis.ausgabe.append(puffer, static_cast<std::size_t>(n));
            } else {
                offen = false;
            }
        }
    }
    ::close(rohr[0]);
    int status = 0;
    // Output that ends after 5 s of a 20 s limit leaves 15 s for the exit; a limit already passed
    // becomes 0 instead of a negative time.
    const bool fertig = warten(
        [&] { return ::waitpid(kind, &status, WNOHANG) == kind; },
        std::max(std::chrono::milliseconds(0),
                 std::chrono::duration_cast<std::chrono::milliseconds>(frist - std::chrono::steady_clock::now())));
    // SIGKILL cannot be caught, so the blocking wait returns, and no zombie stays. The output read
    // so far is dropped.
    if (!fertig) {
        ::kill(kind, SIGKILL);
        ::waitpid(kind, &status, 0);
        return std::nullopt;
    }
    ergebnis.status = status;
    return ergebnis;
}

namespace {

std::vector<std::string> fensterEinmalSuchen(pid_t pid, const std::string& titel, bool nurSichtbare) {
    // xdotool compares titles as a regular expression and ignores case; the exact title is checked afterwards.
    std::vector<std::string> suche = {"xdotool", "search", "--all", "--pid", std::to_string(pid)};
    if (nurSichtbare) {
        suche.emplace_back("--onlyvisible");
    }
    suche.insert(suche.end(), {"--name", "^" + regexMaskiert(titel) + "$"});
    std::vector<std::string> fenster;
    const auto gefunden = befehl(suche);
    if (!gefunden) {
        return fenster;
    }
    std::size_t anfang = 0;
    for (std::size_t ende; (ende = gefunden->ausgabe.find('\n', anfang)) != std::string::npos; anfang = ende + 1) {
        std::string id = gefunden->ausgabe.substr(anfang, ende - anfang);
        // xdotool walks the window tree one level at a time: a window that the window manager reparents into its
        // frame during the walk is met below the root and again below the frame, and listed twice.
        if (std::find(fenster.begin(), fenster.end(), id) != fenster.end()) {
            continue;
        }
        const auto name = befehl({"xdotool", "getwindowname", id});
        if (name && name->ausgabe == titel + "\n") {
            fenster.push_back(id);
        }
    }
    return fenster;
}

}  // namespace

std::vector<std::string> fensterMitTitel(pid_t pid, const std::string& titel, bool nurSichtbare) {
    // A window that the window manager reparents into its frame while xdotool walks the tree can also be missing
    // from that walk: a mapped window is unmapped and mapped again on its way into the frame. That happens once
    // per window, so two looks in a row that agree saw every window. (Seen: one look in about ten missed the main
    // window just after it appeared.)
    std::vector<std::string> fenster = fensterEinmalSuchen(pid, titel, nurSichtbare);
    for (int blick = 0; blick < 5; ++blick) {
        std::vector<std::string> nochmal = fensterEinmalSuchen(pid, titel, nurSichtbare);
        if (nochmal == fenster) {
            break;
        }
        fenster = std::move(nochmal);
    }
    return fenster;
}

// For conditions that start programs: a longer pause between the looks keeps the polling from loading the machine.
constexpr std::chrono::milliseconds gemaechlich{50};

// A log that is not there counts as no launch, and a line counts once however often it holds the
// text.
int interpreterStarts(const std::string& datenordner) {
    std::istringstream text(dateiLesen(datenordner + "/logs/starter.log").value_or(""));
    int n = 0;
    for (std::string zeile; std::getline(text, zeile);) {
        n += zeile.find("Starte PHP") != std::string::npos ? 1 : 0;
    }
    return n;
}

std::optional<std::string> neuesFensterAbwarten(Programm& programm, const std::string& titel,
                                                const std::vector<std::string>& bekannte,
                                                std::chrono::milliseconds grenze) {
    std::optional<std::string> gefunden;
    // Stops early when the program has ended, since no window can come then. Of several new
    // windows in one look the last one listed is kept.
    warten(
        [&] {
            for (const std::string& f : fensterMitTitel(programm.pid(), titel)) {
                if (std::find(bekannte.begin(), bekannte.end(), f) == bekannte.end()) {
                    gefunden = f;
                }
            }
            return gefunden.has_value() || !programm.laeuft();
        },
        grenze, std::chrono::milliseconds(50));
    return gefunden;
}

std::optional<std::string> fensterAbwarten(pid_t pid, const std::string& titel, std::chrono::milliseconds grenze) {
    std::optional<std::string> gefunden;
    warten(
        [&] {
            const auto fenster = fensterMitTitel(pid, titel);
            if (!fenster.empty()) {
                gefunden = fenster.front();
            }
            return gefunden.has_value();
        },
        grenze, gemaechlich);
    return gefunden;
}

bool fensterZuAbwarten(pid_t pid, const std::string& titel, std::chrono::milliseconds grenze) {
    return warten([&] { return fensterMitTitel(pid, titel).empty(); }, grenze, gemaechlich);
}

bool tastenDruecken(const std::string& fenster, const std::string& tasten) {
    // Focus and key go in one call: --sync holds the key back until the focus has arrived.
    const auto ergebnis = befehl({"xdotool", "windowfocus", "--sync", fenster, "key", "--clearmodifiers", tasten});
    return ergebnis && WIFEXITED(ergebnis->status) && WEXITSTATUS(ergebnis->status) == 0;
}

bool fensterFoto(const std::string& fenster, const std::string& name) {
    const std::string ordner = std::string(WH_TEST_BIN) + "/../gui-bilder";
    // Takes the error without a throw; import then fails for want of the folder and the answer is
    // false.
    std::error_code fehler;
    std::filesystem::create_directories(ordner, fehler);
    const std::string datei = ordner + "/" + name + ".png";
    auto gelungen = [](const std::optional<Befehlsergebnis>& e) {
        return e && WIFEXITED(e->status) && WEXITSTATUS(e->status) == 0;
    };
    return warten(
        [&] {
            if (!gelungen(befehl({"import", "-window", fenster, datei}))) {
                return false;
            }
            // %k is the number of different colours. Each attempt writes the same file, so the
            // last picture stays even when the answer is false.
            const auto farben = befehl({"identify", "-format", "%k", datei});
            return gelungen(farben) && std::atoi(farben->ausgabe.c_str()) > 1;
        },
        std::chrono::seconds(10), gemaechlich);
}

}  // namespace wh::test
