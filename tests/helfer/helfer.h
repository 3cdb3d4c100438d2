// Shared helpers of the test programs: temporary folders, bounded waits, processes, ports and the shell's roots.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wh::test {

// Who may reach a temporary folder's place (its own mode is 0700 either way).
enum class Erreichbar { NurDerTest, AuchAndereKonten };

// A fresh folder below the system's temporary folder, removed with everything in it at the end of the scope. For
// a test with another account (konto.h) it lies where that account can reach it: below TMPDIR when every folder
// above lets others through, else below /tmp (a builder's TMPDIR may be a folder of its own alone).
class TempOrdner {
public:
    explicit TempOrdner(const std::string& praefix = "wh-test", Erreichbar erreichbar = Erreichbar::NurDerTest);
    TempOrdner(const TempOrdner&) = delete;
    TempOrdner& operator=(const TempOrdner&) = delete;
    ~TempOrdner();

    const std::string& pfad() const { return pfad_; }
    std::string operator/(const std::string& name) const { return pfad_ + "/" + name; }

private:
    std::string pfad_;
};

// Polls `bedingung` every few milliseconds until it holds or `grenze` has passed; answers whether it held.
bool warten(const std::function<bool()>& bedingung, std::chrono::milliseconds grenze = std::chrono::seconds(30),
            std::chrono::milliseconds pause = std::chrono::milliseconds(5));

// Files.
void dateiSchreiben(const std::string& pfad, const std::string& inhalt, unsigned modus = 0644);
std::optional<std::string> dateiLesen(const std::string& pfad);
bool existiert(const std::string& pfad);
// The names in a folder, sorted; empty when it cannot be read.
std::vector<std::string> eintraege(const std::string& ordner);

// The test pages (downloads, pop-ups, dialogs) and the load reporter, which the installed program does not carry:
// copied into a data folder's `programm`, the server's document root, where the router serves them as files of
// the web application. Copied, not linked: the router serves no link that leads out of `programm`.
void testseitenEinrichten(const std::string& programm);

// Processes. A process counts as alive until it is a zombie.
bool prozessLebt(pid_t pid);
// Living processes whose command line contains `teil` in one of its arguments (the marker of a test is the
// path of its temporary folder, which each of its processes carries). The guard of a server's group is left out.
std::vector<pid_t> prozesseMit(const std::string& teil);
// Living processes of a process group.
std::vector<pid_t> prozesseDerGruppe(pid_t gruppe);

// Ports on 127.0.0.1.
// The first of `anzahl` (at most 64) consecutive ports that are all free and reserved for this test process
// until it ends, so tests running side by side never meet on a port.
std::uint16_t freiePorts(int anzahl);

// A socket that holds a port on 127.0.0.1 in the listening state.
class Lauscher {
public:
    explicit Lauscher(std::uint16_t port);
    Lauscher(const Lauscher&) = delete;
    Lauscher& operator=(const Lauscher&) = delete;
    Lauscher(Lauscher&& anderer) noexcept;
    ~Lauscher();
    bool aktiv() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Sets an environment variable (or removes it with nullopt) for the scope and restores the old state after.
class Umgebung {
public:
    Umgebung(std::string name, const std::optional<std::string>& wert);
    Umgebung(const Umgebung&) = delete;
    Umgebung& operator=(const Umgebung&) = delete;
    ~Umgebung();

private:
    std::string name_;
    std::optional<std::string> alt_;
};

// The interpreter of the build tree's resource folder (a link to the system's PHP).
std::string echtesPhp();

// A menu's label as the user reads it: a "_" marks the next letter as the access key, and "__" stands for one "_".
std::string ohneZugriffstaste(const std::string& beschriftung);

// A resource folder in a temporary folder: php/php as given (a link to the real interpreter by default, or a
// stand-in script), php/php.ini and php/cacert.pem, and a tiny router that answers every request with "ok".
struct Ressourcen {
    enum class Php { Echt, Fehlt };
    static void anlegen(const std::string& ordner, Php php = Php::Echt);
    // php/php as a shell script with the given body.
    static void ersatzPhp(const std::string& ordner, const std::string& skript);
};

// Points the shell's two roots into `ordner`: the resource folder `res` (laid out as above) and the data folder
// "Application Support/WettkampfHaus" (with a space, as on macOS), which is then laid out. Answers the data folder.
std::string wurzelnIn(const TempOrdner& ordner, Ressourcen::Php php = Ressourcen::Php::Echt);

}  // namespace wh::test
