// The guard of the server's process group: `waechter MELDE_FD [--huelle] PROGRAMM [ARGUMENT …]`.
//
// The shell starts it as the leader of a process group of its own, with SIGTERM and SIGCHLD blocked and the
// shell's death delivered to it as SIGTERM. It runs PROGRAMM as its child in that group. PHP's workers
// (PHP_CLI_SERVER_WORKERS) are children of the interpreter, not of the shell, so the shell's death would reach only
// its own child; the guard turns that death, and every SIGTERM, into a SIGTERM to the whole group, followed by a
// SIGCONT so that a stopped process ends too. It ends as the program ends and with the same status, so the shell
// sees the interpreter's exit. A failed exec of the program is reported on MELDE_FD as the errno, as the shell's own
// launch reports it; a successful one closes it. With --huelle, PROGRAMM is a launcher (bubblewrap) that runs the
// real program inside itself and reports that program's death by signal S as its exit status 128 + S (signals are
// 1 to 64; PHP's own codes are 0, 1 and 255): the guard then ends by S, so the shell reads the same status as
// without the launcher.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void durchSignalEnden(int signal) {
    // End by the same signal, so the owner reads the same termination status as the program's.
    ::signal(signal, SIG_DFL);
    sigset_t nur;
    sigemptyset(&nur);
    sigaddset(&nur, signal);
    ::sigprocmask(SIG_UNBLOCK, &nur, nullptr);
    ::kill(::getpid(), signal);
    ::_exit(127);
}

[[noreturn]] void wachen(pid_t kind, const sigset_t& signale, bool huelle) {
    bool weitergegeben = false;
    for (;;) {
        siginfo_t info{};
        const int signal = ::sigwaitinfo(&signale, &info);
        if (signal == SIGTERM && !weitergegeben) {
            weitergegeben = true;
            ::kill(-::getpgrp(), SIGTERM);
            // A stopped program would hold the request until someone continued it; the guard would wait for ever.
            ::kill(-::getpgrp(), SIGCONT);
        }
        int status = 0;
        if (::waitpid(kind, &status, WNOHANG) != kind) {
            continue;
        }
        if (WIFSIGNALED(status)) {
            durchSignalEnden(WTERMSIG(status));
        }
        if (huelle && WIFEXITED(status) && WEXITSTATUS(status) > 128 && WEXITSTATUS(status) - 128 < NSIG) {
            durchSignalEnden(WEXITSTATUS(status) - 128);
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool huelle = argc > 2 && std::string_view(argv[2]) == "--huelle";
    char** programm = argv + (huelle ? 3 : 2);
    if (argc < (huelle ? 4 : 3)) {
        return 127;
    }
    // The descriptor number that Prozess itself wrote; a wrong one fails at the first write.
    const int meldeFd = std::atoi(argv[1]);  // NOLINT(cert-err34-c)
    sigset_t signale;
    sigemptyset(&signale);
    sigaddset(&signale, SIGTERM);
    sigaddset(&signale, SIGCHLD);
    // The shell started the guard with these blocked; blocking them again keeps that true when it is run by hand.
    ::sigprocmask(SIG_BLOCK, &signale, nullptr);
    // The shell may have died between its fork and this point: then its death signal went to the process that
    // existed then, which is this one, so it would already have ended; a parent of 1 means it is gone anyway.
    if (::getppid() == 1) {
        return 127;
    }
    const pid_t waechter = ::getpid();
    const pid_t kind = ::fork();
    if (kind < 0) {
        const int nummer = errno;
        [[maybe_unused]] const ssize_t n = ::write(meldeFd, &nummer, sizeof nummer);
        return 127;
    }
    if (kind == 0) {
        // The program ends with its guard too, should the guard itself be killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != waechter) {
            ::_exit(127);
        }
        ::fcntl(meldeFd, F_SETFD, FD_CLOEXEC);
        sigset_t keine;
        sigemptyset(&keine);
        ::sigprocmask(SIG_SETMASK, &keine, nullptr);
        ::execve(programm[0], programm, environ);
        const int nummer = errno;
        [[maybe_unused]] const ssize_t n = ::write(meldeFd, &nummer, sizeof nummer);
        ::_exit(127);
    }
    ::close(meldeFd);
    wachen(kind, signale, huelle);
}
