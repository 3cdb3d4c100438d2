#include "prozesse/prozess.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "prozesse/umgebung.h"
#include "storage/datei.h"
#include "storage/deskriptor.h"

namespace wh {

namespace {

std::vector<char*> zeiger(std::vector<std::string>& texte) {
    std::vector<char*> ergebnis;
    ergebnis.reserve(texte.size() + 1);
    for (std::string& text : texte) {
        ergebnis.push_back(text.data());
    }
    ergebnis.push_back(nullptr);
    return ergebnis;
}

// The processes of the process group `gruppe` other than its leader, at most `hoechstens`. Zombies do not count:
// they hold no port and no file, and an orphan's zombie is reaped by init whenever init gets round to it.
std::vector<pid_t> gruppenglieder(pid_t gruppe, std::size_t hoechstens) {
    std::vector<pid_t> glieder;
    if (::kill(-gruppe, 0) != 0 && errno == ESRCH) {
        return glieder;
    }
    DIR* ordner = ::opendir("/proc");
    if (ordner == nullptr) {
        return glieder;
    }
    while (const dirent* eintrag = ::readdir(ordner)) {
        char* ende = nullptr;
        const long pid = std::strtol(eintrag->d_name, &ende, 10);
        if (*ende != '\0' || pid <= 0 || pid == gruppe) {
            continue;
        }
        // A process that ends between the listing and the read leaves nothing to read.
        const std::string text = dateiLesen(std::string("/proc/") + eintrag->d_name + "/stat").value_or("");
        // The command name in parentheses may itself hold spaces and parentheses; the fields follow the last ')'.
        const std::size_t klammer = text.rfind(')');
        if (klammer == std::string::npos || klammer + 2 >= text.size()) {
            continue;
        }
        char zustand = 0;
        long eltern = 0;
        long pgrp = 0;
        // The kernel writes these fields as decimal numbers, and the count of conversions is checked.
        if (std::sscanf(  // NOLINT(cert-err34-c)
                text.c_str() + klammer + 2, "%c %ld %ld", &zustand, &eltern, &pgrp) == 3 &&
            pgrp == gruppe && zustand != 'Z' && zustand != 'X') {
            glieder.push_back(static_cast<pid_t>(pid));
            if (glieder.size() >= hoechstens) {
                break;
            }
        }
    }
    ::closedir(ordner);
    return glieder;
}

// Whether a process other than the leader `gruppe` still runs in that process group.
bool gruppeLebt(pid_t gruppe) {
    return !gruppenglieder(gruppe, 1).empty();
}

// What the child needs on its way to exec, prepared by the shell before the child exists: the child only reads it.
struct Kindplan {
    const char* programm = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* waechter = nullptr;  // null: the program runs without a guard
    char* const* waechterArgv = nullptr;
    const char* ordner = nullptr;  // null: the shell's working folder
    int ausgabe = -1;
    int melden = -1;
    bool eigeneGruppe = true;
    rlim_t hoechstensDateien = 0;
    int abschottung = -1;
    pid_t eltern = -1;
    sigset_t maske{};  // the signal mask the program starts with
};

// A failed step of the child: its errno goes to the shell on the pipe, and the child ends.
[[noreturn]] void scheitern(int melden) noexcept {
    const int nummer = errno;
    [[maybe_unused]] const ssize_t n = ::write(melden, &nummer, sizeof nummer);
    ::_exit(127);
}

// The child's way from vfork to exec. It shares the shell's memory and runs on the shell's stack below the frame
// that forked, so it has a frame of its own and makes only system calls; of the shell's memory it writes nothing but
// the calling thread's errno, which the shell reads after vfork only when vfork itself failed.
[[noreturn]] void kindWeg(const Kindplan& plan) noexcept {
    // Every signal is blocked while the shell's handlers are still installed: none of them may run in the child.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &standard, nullptr);
    }
    if (plan.eigeneGruppe) {
        ::setpgid(0, 0);
    }
    // The child ends when the shell ends, however it ends: a crash or kill -9 leaves no server behind. If the
    // shell died before the request was in place, the child has already been handed to another parent.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != plan.eltern) {
        ::_exit(127);
    }
    rlimit dateien{};
    if (plan.hoechstensDateien > 0 && ::getrlimit(RLIMIT_NOFILE, &dateien) == 0 &&
        dateien.rlim_cur > plan.hoechstensDateien) {
        dateien.rlim_cur = plan.hoechstensDateien;
        ::setrlimit(RLIMIT_NOFILE, &dateien);
    }
    if (plan.ordner != nullptr && ::chdir(plan.ordner) != 0) {
        scheitern(plan.melden);
    }
    if (::dup2(plan.ausgabe, STDOUT_FILENO) < 0 || ::dup2(plan.ausgabe, STDERR_FILENO) < 0) {
        scheitern(plan.melden);
    }
    // Descriptors that the shell opened without close-on-exec (a listening socket, say) stay out of the child.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (plan.waechter != nullptr) {
        // The guard reports the program's exec on this pipe, so it must survive the guard's own exec.
        ::fcntl(plan.melden, F_SETFD, 0);
    }
    if (plan.abschottung >= 0 && (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                                  ::syscall(SYS_landlock_restrict_self, plan.abschottung, 0U) != 0)) {
        scheitern(plan.melden);
    }
    // The mask survives exec; the interpreter must see SIGTERM as the shell sends it, and the guard finds the
    // signals it waits for blocked, so none gets lost before it waits.
    ::sigprocmask(SIG_SETMASK, &plan.maske, nullptr);
    if (plan.waechter != nullptr) {
        ::execve(plan.waechter, plan.waechterArgv, plan.envp);
    } else {
        ::execve(plan.programm, plan.argv, plan.envp);
    }
    scheitern(plan.melden);
}

}  // namespace

std::optional<Prozess> Prozess::anlaufen(const Parameter& parameter, int& fehler) {
    // Everything the child needs is prepared here, before the child exists.
    std::vector<std::string> argumentTexte{parameter.programm};
    argumentTexte.insert(argumentTexte.end(), parameter.argumente.begin(), parameter.argumente.end());
    std::vector<std::string> umgebungTexte = parameter.umgebung;
    const std::vector<char*> argv = zeiger(argumentTexte);
    const std::vector<char*> envp = zeiger(umgebungTexte);
    Deskriptor lesen;
    Deskriptor melden;
    {
        // The child reports a failed exec through this pipe; a successful exec closes it, and the parent reads
        // end of file.
        int enden[2];
        if (::pipe2(enden, O_CLOEXEC) != 0) {
            fehler = errno;
            return std::nullopt;
        }
        lesen = Deskriptor(enden[0]);
        melden = Deskriptor(enden[1]);
    }
    // A group of its own is led by the guard program when one is named; it then runs the program as its child. A
    // guard that cannot be run fails the launch, as the program itself would.
    std::vector<std::string> waechterTexte;
    if (parameter.eigeneGruppe && !parameter.waechter.empty()) {
        waechterTexte = {parameter.waechter, std::to_string(melden.fd())};
        if (parameter.huelle) {
            waechterTexte.emplace_back("--huelle");
        }
        waechterTexte.insert(waechterTexte.end(), argumentTexte.begin(), argumentTexte.end());
    }
    const std::vector<char*> waechterArgv = zeiger(waechterTexte);

    Deskriptor nullGeraet;
    int ausgabe = parameter.ausgabe;
    if (ausgabe < 0) {
        nullGeraet = Deskriptor(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (!nullGeraet) {
            fehler = errno;
            return std::nullopt;
        }
        ausgabe = nullGeraet.fd();
    }

    Kindplan plan;
    plan.programm = parameter.programm.c_str();
    plan.argv = argv.data();
    plan.envp = envp.data();
    plan.waechter = waechterTexte.empty() ? nullptr : waechterTexte.front().c_str();
    plan.waechterArgv = waechterArgv.data();
    plan.ordner = parameter.arbeitsordner.empty() ? nullptr : parameter.arbeitsordner.c_str();
    plan.ausgabe = ausgabe;
    plan.melden = melden.fd();
    plan.eigeneGruppe = parameter.eigeneGruppe;
    plan.hoechstensDateien = static_cast<rlim_t>(parameter.hoechstensDateien);
    plan.abschottung = parameter.abschottung;
    plan.eltern = ::getpid();
    sigemptyset(&plan.maske);
    if (plan.waechter != nullptr) {
        sigaddset(&plan.maske, SIGTERM);
        sigaddset(&plan.maske, SIGCHLD);
    }

    // vfork and not fork: a fork copies the page tables of a process that holds GTK and WebKit (milliseconds on
    // every server start), and the shell's every first write to a page after it faults. The shell waits only for
    // the child's exec call; the exec's outcome is read later, from the pipe.
    sigset_t alle;
    sigset_t vorher;
    sigfillset(&alle);
    ::pthread_sigmask(SIG_SETMASK, &alle, &vorher);
    // posix_spawn, which vforks the same way, cannot ask for the signal at the shell's death.
    const pid_t pid = ::vfork();  // NOLINT(clang-analyzer-security.insecureAPI.vfork)
    if (pid == 0) {
        // Not only exec: kindWeg makes system calls in a frame of its own and leaves the shell's memory as it was.
        kindWeg(plan);  // NOLINT(clang-analyzer-unix.Vfork)
    }
    const int forkFehler = errno;
    ::pthread_sigmask(SIG_SETMASK, &vorher, nullptr);
    if (pid < 0) {
        fehler = forkFehler;
        return std::nullopt;
    }
    melden.schliessen();
    fehler = 0;
    return Prozess(pid, parameter.eigeneGruppe, std::move(lesen));
}

std::optional<Prozess> Prozess::starten(const Parameter& parameter, int& fehler) {
    std::optional<Prozess> prozess = anlaufen(parameter, fehler);
    if (prozess) {
        fehler = prozess->bestaetigen();
        if (fehler != 0) {
            prozess.reset();
        }
    }
    return prozess;
}

int Prozess::bestaetigen() {
    if (!bestaetigung_) {
        return 0;
    }
    int nummer = 0;
    ssize_t n = 0;
    do {
        n = ::read(bestaetigung_.fd(), &nummer, sizeof nummer);
    } while (n < 0 && errno == EINTR);
    bestaetigung_.schliessen();
    if (n != static_cast<ssize_t>(sizeof nummer)) {
        return 0;
    }
    // The child ends right after its report; with a guard, its group has no other member yet.
    abwarten();
    return nummer;
}

Prozess::Prozess(Prozess&& anderer) noexcept
    : pid_(std::exchange(anderer.pid_, -1)),
      eigeneGruppe_(anderer.eigeneGruppe_),
      geerntet_(anderer.geerntet_),
      status_(anderer.status_),
      signal_(anderer.signal_),
      bestaetigung_(std::move(anderer.bestaetigung_)) {}

Prozess& Prozess::operator=(Prozess&& anderer) noexcept {
    if (this != &anderer) {
        beenden();
        pid_ = std::exchange(anderer.pid_, -1);
        eigeneGruppe_ = anderer.eigeneGruppe_;
        geerntet_ = anderer.geerntet_;
        status_ = anderer.status_;
        signal_ = anderer.signal_;
        bestaetigung_ = std::move(anderer.bestaetigung_);
    }
    return *this;
}

Prozess::~Prozess() {
    beenden();
}

void Prozess::ernten(int waitFlags) const {
    // WNOWAIT leaves the ended child as a zombie: its process id, and with it the group id, stays reserved
    // until beenden() reaps it, so a signal to the group can never reach a stranger who got the id anew.
    if (pid_ < 0 || status_ >= 0) {
        return;
    }
    siginfo_t info{};
    int ergebnis = 0;
    do {
        ergebnis = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | waitFlags);
    } while (ergebnis < 0 && errno == EINTR);
    if (ergebnis == 0 && info.si_pid == pid_) {
        // The exit code for a child that exited, the signal number for one that was killed.
        status_ = info.si_status;
        signal_ = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    } else if (ergebnis < 0) {
        geerntet_ = true;
        status_ = 0;
    }
}

bool Prozess::laeuft() const {
    ernten(WNOHANG);
    return pid_ >= 0 && status_ < 0;
}

int Prozess::status() const {
    ernten(WNOHANG);
    return status_;
}

bool Prozess::durchSignal() const {
    ernten(WNOHANG);
    return signal_;
}

void Prozess::beenden() {
    // A child still on its way to its program may not lead its group yet, and a request to the group would miss it.
    bestaetigen();
    if (pid_ < 0 || geerntet_) {
        return;
    }
    const pid_t ziel = eigeneGruppe_ ? -pid_ : pid_;
    ::kill(ziel, SIGTERM);
    // A stopped process keeps the request pending until it runs again, and the wait below would never end.
    ::kill(ziel, SIGCONT);
    abwarten();
}

void Prozess::abwarten() {
    if (pid_ < 0 || geerntet_) {
        return;
    }
    ernten(0);
    if (eigeneGruppe_) {
        // PHP's workers hold the listening socket too; the port is free only when the last of them has gone.
        while (gruppeLebt(pid_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    geerntet_ = true;
}

Deskriptor Prozess::endeMelder() const {
    if (pid_ < 0 || geerntet_) {
        return {};
    }
    // The child is reaped only by beenden() and abwarten(), so its id cannot name another process here.
    return Deskriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
}

std::vector<pid_t> Prozess::prozesse() const {
    std::vector<pid_t> alle;
    if (pid_ < 0 || geerntet_) {
        return alle;
    }
    if (laeuft()) {
        alle.push_back(pid_);
    }
    if (eigeneGruppe_) {
        const std::vector<pid_t> glieder = gruppenglieder(pid_, SIZE_MAX);
        alle.insert(alle.end(), glieder.begin(), glieder.end());
    }
    return alle;
}

std::optional<Befehlsausgang> befehlAusfuehren(const std::string& programm, const std::vector<std::string>& argumente,
                                               std::size_t hoechstens) {
    int enden[2];
    if (::pipe2(enden, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    Deskriptor lesen(enden[0]);
    Deskriptor schreiben(enden[1]);
    Prozess::Parameter parameter;
    parameter.programm = programm;
    parameter.argumente = argumente;
    parameter.umgebung = eigeneUmgebung();
    parameter.ausgabe = schreiben.fd();
    parameter.eigeneGruppe = false;
    int fehler = 0;
    std::optional<Prozess> prozess = Prozess::starten(parameter, fehler);
    // The parent's copy of the write end must go, or reading would never see the end of the output.
    schreiben.schliessen();
    if (!prozess) {
        return std::nullopt;
    }
    Befehlsausgang ausgang;
    ausgang.ausgabe = allesLesen(lesen.fd(), hoechstens).value_or("");
    prozess->abwarten();
    ausgang.status = prozess->status();
    ausgang.durchSignal = prozess->durchSignal();
    return ausgang;
}

}  // namespace wh
