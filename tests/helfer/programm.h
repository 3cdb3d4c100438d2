// The real executable of the build tree in a process of its own, and its windows on the X display as other
// programs see them (through xdotool and ImageMagick's import).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wh::test {

// One run of bin/wettkampfhaus. Its environment is made from scratch: HOME is the given folder, the XDG data and
// configuration folders are not set (so the data folder is HOME/.local/share/WettkampfHaus), and only what the
// display, the session bus, the sanitizers and the search path need is passed on from the test process; the system
// bus is one that does not exist, so the machine's firewalld is not asked. The program runs in a process group of its
// own; its standard output and error go to a file beside the data folder. At the end of the scope the program, its PHP
// server with any workers and WebKit's helpers are killed, whatever state they are in.
class Programm {
public:
    // `umgebung`: further variables, set after the ones above and replacing them on the same name. `datei`: the
    // program file to run, the build tree's when empty.
    explicit Programm(std::string home, const std::vector<std::pair<std::string, std::string>>& umgebung = {},
                      const std::string& datei = "");
    Programm(const Programm&) = delete;
    Programm& operator=(const Programm&) = delete;
    ~Programm();

    pid_t pid() const { return pid_; }
    const std::string& home() const { return home_; }
    // HOME/.local/share/WettkampfHaus.
    std::string datenordner() const;

    // Whether the program has not ended yet. Collects its status once it has.
    bool laeuft();
    // Waits until the program has ended; its wait status (as waitpid gives it), or nullopt when `grenze` passed.
    std::optional<int> endeAbwarten(std::chrono::milliseconds grenze = std::chrono::seconds(30));
    // Sends a signal to the program itself, not to its group.
    void signal(int nummer);
    // The desktop session's end: SIGTERM to every process of the program's, the program, WebKit's processes and
    // the PHP server with its group; all at once, or (`programmZuletzt`) the program only once the others have
    // ended, as when it hears of the end later than they do.
    void sitzungBeenden(bool programmZuletzt = false);

    // The living processes below the program: PHP and its workers, WebKit's helper processes.
    std::vector<pid_t> nachfahren() const;
    // What the program has written to its standard output and error so far; after its end by a signal, that
    // signal and the backtrace of its core dump (gdb's, of every thread), or why there is none.
    std::string ausgabe() const;

private:
    std::string home_;
    std::string datei_;
    std::string ausgabeDatei_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a command with the test process's environment and answers its wait status and standard output, or nullopt
// when it could not be started or had not ended within `grenze` (it is then killed).
struct Befehlsergebnis {
    int status = 0;
    std::string ausgabe;
};
std::optional<Befehlsergebnis> befehl(const std::vector<std::string>& argumente,
                                      std::chrono::milliseconds grenze = std::chrono::seconds(20));

// The X windows of a process whose title (_NET_WM_NAME) is exactly `titel`; with `nurSichtbare` only mapped ones.
std::vector<std::string> fensterMitTitel(pid_t pid, const std::string& titel, bool nurSichtbare = true);
// Waits until a mapped window of the process carries the title; answers its id.
std::optional<std::string> fensterAbwarten(pid_t pid, const std::string& titel,
                                           std::chrono::milliseconds grenze = std::chrono::seconds(60));
// How often the starter log of the data folder names a launch of the interpreter.
int interpreterStarts(const std::string& datenordner);
// Waits, while the program runs, until a mapped window of it that is not among `bekannte` carries the title (an
// alert after the ones already seen); answers its id.
std::optional<std::string> neuesFensterAbwarten(Programm& programm, const std::string& titel,
                                                const std::vector<std::string>& bekannte,
                                                std::chrono::milliseconds grenze = std::chrono::seconds(60));
// Waits until no mapped window of the process carries the title any more.
bool fensterZuAbwarten(pid_t pid, const std::string& titel,
                       std::chrono::milliseconds grenze = std::chrono::seconds(30));
// Gives the window the keyboard focus and then types keys in xdotool's notation ("Return", "ctrl+w") as from
// the keyboard, so that the toolkit treats them like a user's keys. Answers whether xdotool succeeded.
bool tastenDruecken(const std::string& fenster, const std::string& tasten);
// Saves the window's content as gui-bilder/<name>.png in the build folder, for a person to look at. A window that
// has been mapped but not yet painted shows one colour only; it is taken again until it shows more, for a while.
bool fensterFoto(const std::string& fenster, const std::string& name);

}  // namespace wh::test
