// Measures the server restart as the network toggle does it, in-process through the core library: a running
// server, then Server::starten() again, which stops it, gathers the start inputs, launches the interpreter and
// waits for the port. Beside it, in the same rounds, the bare interpreter: `php -S` launched with fork and exec
// and polled every millisecond until it accepts.
//
// Aufruf: neustart RESSOURCEN DATENORDNER RUNDEN
// Prints one line per figure and round: "<name>\t<milliseconds>".
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/server.h"
#include "storage/einstellung.h"
#include "storage/pfade.h"

namespace {

using Uhr = std::chrono::steady_clock;

double ms(Uhr::time_point von, Uhr::time_point bis) {
    return std::chrono::duration<double, std::milli>(bis - von).count();
}

void ausgeben(const char* name, double wert) {
    std::printf("%s\t%.2f\n", name, wert);
    std::fflush(stdout);
}

// The bare interpreter on a free port: the time from fork until the port accepts, and from SIGTERM until reaped.
void nacktesPhp(const std::string& ressourcen, const std::string& programm) {
    const std::uint16_t port = *wh::portWaehlen(18765, wh::portBelegt);
    const std::string php = ressourcen + "/php/php";
    const std::string adresse = "127.0.0.1:" + std::to_string(port);
    const std::string router = ressourcen + "/laufzeit/router.php";
    const auto start = Uhr::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int leer = ::open("/dev/null", O_WRONLY);
        ::dup2(leer, STDOUT_FILENO);
        ::dup2(leer, STDERR_FILENO);
        ::execl(php.c_str(), php.c_str(), "-S", adresse.c_str(), "-t", programm.c_str(), router.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    while (!wh::portAntwortet(port)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ausgeben("php_annahme", ms(start, Uhr::now()));
    const auto ende = Uhr::now();
    ::kill(-pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ausgeben("php_ende", ms(ende, Uhr::now()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("Aufruf: neustart RESSOURCEN DATENORDNER RUNDEN\n", stderr);
        return 2;
    }
    // The interpreter is started in the data folder's programm folder, so both roots must be absolute.
    wh::Pfade::wurzelnSetzen(std::filesystem::absolute(argv[1]).string(), std::filesystem::absolute(argv[2]).string());
    wh::Pfade::anlegen();
    const int runden = std::atoi(argv[3]);
    try {
        wh::Server server;
        for (int runde = 0; runde < runden; ++runde) {
            // The interpreter in its narrow view, then without it (the setting switches it off), side by side.
            for (const bool einsperren : {true, false}) {
                wh::Einstellung::setzen("php_einsperren", einsperren ? "1" : "0");
                const std::string zusatz = einsperren ? "" : "_offen";
                server.starten();
                auto t0 = Uhr::now();
                server.starten();
                ausgeben(("neustart" + zusatz).c_str(), ms(t0, Uhr::now()));
                t0 = Uhr::now();
                server.stoppen();
                ausgeben(("stoppen" + zusatz).c_str(), ms(t0, Uhr::now()));
                t0 = Uhr::now();
                server.starten();
                ausgeben(("starten" + zusatz).c_str(), ms(t0, Uhr::now()));
                server.stoppen();
            }
            nacktesPhp(wh::Pfade::ressourcen(), wh::Pfade::programm());
        }
    } catch (const wh::ServerFehler& fehler) {
        std::fprintf(stderr, "neustart: %s\n", fehler.what());
        return 1;
    }
    return 0;
}
