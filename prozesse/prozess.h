// A child process that the shell owns: started by vfork and exec with an argument vector (never through a
// shell), ended and reaped when its owner lets it go.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/deskriptor.h"

namespace wh {

class Prozess {
public:
    struct Parameter {
        std::string programm;                // the executable file, an absolute path
        std::vector<std::string> argumente;  // without the program itself
        std::vector<std::string> umgebung;   // "NAME=value" entries; the whole environment of the child
        std::string arbeitsordner;           // empty: the shell's own
        // Where standard output and standard error go: a descriptor of the caller, or -1 for the null device.
        int ausgabe = -1;
        // A process group of its own, so that ending it reaches every process it forks (PHP's workers).
        bool eigeneGruppe = true;
        // With a group of its own: the guard program that leads the group, runs the program as its child, ends
        // the whole group when the shell dies, however it dies, and exits with the program's status; a guard
        // that cannot be run fails the launch. Empty: the program leads the group itself, and only it hears of
        // the shell's death.
        std::string waechter;
        // With a guard: the program is a launcher (bubblewrap) that runs the real program inside itself and reports
        // that program's death by signal S as its own exit status 128 + S; the guard ends by that signal then, so
        // the status reads as the real program's.
        bool huelle = false;
        // A Landlock ruleset that the child enforces on itself (with no_new_privs) before its exec, for it and all
        // it starts; -1: none.
        int abschottung = -1;
        // At most this many open files for the child (its soft limit, never raised); 0: the shell's own limit.
        std::size_t hoechstensDateien = 0;
    };

    // Launches the child. On refusal (vfork or exec failed) nothing runs and `fehler` holds the errno.
    static std::optional<Prozess> starten(const Parameter& parameter, int& fehler);
    // Launches the child without waiting for its exec, so that the caller's work overlaps the child's way to its
    // program; bestaetigen() then tells whether the exec succeeded. On a failed vfork nothing runs and `fehler`
    // holds the errno.
    static std::optional<Prozess> anlaufen(const Parameter& parameter, int& fehler);
    // For a child from anlaufen: waits until its program runs (0) or its exec failed (the errno; the child has
    // then ended and been reaped). Answers 0 once that is known, and for a child from starten.
    int bestaetigen();

    Prozess(const Prozess&) = delete;
    Prozess& operator=(const Prozess&) = delete;
    Prozess(Prozess&& anderer) noexcept;
    Prozess& operator=(Prozess&& anderer) noexcept;
    // Ends the child as beenden() does.
    ~Prozess();

    bool laeuft() const;
    // The exit code of a child that exited, the signal number of one that was killed; -1 while it runs.
    int status() const;
    // Whether the child was ended by a signal (status() is then its number).
    bool durchSignal() const;

    // Sends SIGTERM and then SIGCONT, so that a stopped child ends too (to the whole group when it has its own),
    // and waits, without a time limit, until the child has ended and, for a group, until no process of the group
    // is left. Does nothing when already ended.
    void beenden();
    // Waits without a time limit for the child's end, without asking it to end.
    void abwarten();

    // A descriptor of its own that turns readable once the child has ended (a pidfd), for an event loop to
    // watch; invalid when the system gives none or the child has been reaped.
    Deskriptor endeMelder() const;
    // The living processes of the child's group, the child first; only the child without a group of its own.
    std::vector<pid_t> prozesse() const;

private:
    Prozess(pid_t pid, bool eigeneGruppe, Deskriptor bestaetigung)
        : pid_(pid), eigeneGruppe_(eigeneGruppe), bestaetigung_(std::move(bestaetigung)) {}
    void ernten(int waitFlags) const;

    pid_t pid_ = -1;
    bool eigeneGruppe_ = true;
    // Reaping changes what the kernel holds but not what the object means: a const question may reap.
    mutable bool geerntet_ = false;
    mutable int status_ = -1;
    mutable bool signal_ = false;
    // Until bestaetigen(): the pipe on which the child reports a failed exec; a successful exec closes it.
    Deskriptor bestaetigung_;
};

// How a short command ended, and what it wrote on its standard output and error.
struct Befehlsausgang {
    int status = -1;  // as Prozess::status()
    bool durchSignal = false;
    std::string ausgabe;
};

// Runs `programm` with the shell's own environment and without a group of its own, reads at most `hoechstens`
// bytes of its output and waits for its end; nothing when it cannot be started.
std::optional<Befehlsausgang> befehlAusfuehren(const std::string& programm, const std::vector<std::string>& argumente,
                                               std::size_t hoechstens);

}  // namespace wh
