#include "server/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <thread>

#include "firewall/firewall.h"
#include "prozesse/einsperrung.h"
#include "prozesse/prozess.h"
#include "prozesse/umgebung.h"
#include "server/eigentum.h"
#include "server/geraet.h"
#include "server/netzwerk.h"
#include "storage/atomar.h"
#include "storage/deskriptor.h"
#include "storage/einstellung.h"
#include "storage/log.h"
#include "storage/pfade.h"
#include "storage/startport.h"
#include "version.h"

namespace wh {

namespace {

constexpr auto bereitTakt = std::chrono::duration<double>(0.15);

sockaddr_in ipv4(std::uint32_t ip, std::uint16_t port) {
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(ip);
    return adresse;
}

sockaddr_in loopback(std::uint16_t port) {
    return ipv4(INADDR_LOOPBACK, port);
}

// Whether binding the port on the address fails, with the address reuse that lets a port in TIME_WAIT count as free.
bool bindenScheitert(std::uint32_t ip, std::uint16_t port) {
    Deskriptor sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock) {
        return true;
    }
    const int eins = 1;
    ::setsockopt(sock.fd(), SOL_SOCKET, SO_REUSEADDR, &eins, sizeof eins);
    const sockaddr_in adresse = ipv4(ip, port);
    return ::bind(sock.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0;
}

bool ausfuehrbar(const std::string& pfad) {
    struct stat angaben {};
    return ::stat(pfad.c_str(), &angaben) == 0 && S_ISREG(angaben.st_mode) && ::access(pfad.c_str(), X_OK) == 0;
}

// Puts the interpreter of `parameter` into its view of the machine where it can be and the setting allows it;
// answers the Landlock ruleset that the launch's child enforces, which must stay open until the launch. Why it
// runs without the view goes to the log once per server (`gemeldet`).
Deskriptor einsperren(Prozess::Parameter& parameter, bool& gemeldet) {
    // The interpreter sees the launch contract as it stands, inside a narrow view of the machine: a hole in the web
    // application reaches the data folder, not the rest of the account. The view only hides; where the machine
    // cannot build it, the server runs as before, and the log says so once.
    Deskriptor abschottung;
    std::optional<std::string> ohneEinsperrung;
    if (Einstellung::lesen("php_einsperren", "1") == "0") {
        ohneEinsperrung = "PHP läuft ohne Einsperrung (Einstellung php_einsperren=0).";
    } else if (const std::optional<std::string>& grund = einsperrungUnmoeglich()) {
        ohneEinsperrung = "PHP läuft ohne Einsperrung: " + *grund;
    } else {
        const char* home = std::getenv("HOME");
        const char* laufzeit = std::getenv("XDG_RUNTIME_DIR");
        std::vector<std::string> huelle =
            sichtArgumente(sichtplanFuer(Pfade::daten(), Pfade::ressourcen(), Pfade::programm(),
                                         home != nullptr ? std::optional<std::string>(home) : std::nullopt,
                                         laufzeit != nullptr ? std::optional<std::string>(laufzeit) : std::nullopt));
        huelle.push_back(parameter.programm);
        huelle.insert(huelle.end(), parameter.argumente.begin(), parameter.argumente.end());
        parameter.programm = bwrap();
        parameter.argumente = std::move(huelle);
        parameter.huelle = true;
        abschottung = abstraktAbschotten();
        parameter.abschottung = abschottung.fd();
    }
    if (ohneEinsperrung && !gemeldet) {
        log(*ohneEinsperrung);
    }
    gemeldet = gemeldet || ohneEinsperrung.has_value();
    return abschottung;
}

}  // namespace

bool portBelegt(std::uint16_t port) {
    return bindenScheitert(INADDR_LOOPBACK, port);
}

bool portBelegtAufAllen(std::uint16_t port) {
    return bindenScheitert(INADDR_ANY, port);
}

bool portAntwortet(std::uint16_t port) {
    Deskriptor sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock) {
        return false;
    }
    const sockaddr_in adresse = loopback(port);
    int ergebnis = 0;
    do {
        ergebnis = ::connect(sock.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse);
    } while (ergebnis != 0 && errno == EINTR);
    return ergebnis == 0;
}

std::optional<std::uint16_t> portWaehlen(std::uint16_t start, const std::function<bool(std::uint16_t)>& belegt) {
    for (unsigned kandidat = start; kandidat < unsigned{start} + portKandidaten && kandidat <= 65535; ++kandidat) {
        const auto port = static_cast<std::uint16_t>(kandidat);
        if (port != 0 && !belegt(port)) {
            return port;
        }
    }
    return std::nullopt;
}

Starteingaben starteingabenSammeln(std::uint16_t port, bool netzwerk, const Firewall::Zugang& firewall,
                                   const std::string& computerWort) {
    Starteingaben e;
    e.adresse = netzwerk ? "0.0.0.0" : "127.0.0.1";
    e.port = port;
    e.netzwerk = netzwerk;
    e.ressourcen = Pfade::ressourcen();
    e.tmp = Pfade::tmp();
    e.logs = Pfade::logs();
    e.programm = Pfade::programm();
    e.datenOrdner = Pfade::datenOrdner();
    e.version = appVersion;
    if (netzwerk) {
        e.freigegeben = Firewall::freigegeben(firewall);
    }
    e.adressen = netzwerkAdressen();
    e.geraet = geraeteKennung();
    e.geraeteName = computerName(computerWort);
    e.vertrieb = Einstellung::lesen("vertrieb", "");
    return e;
}

Server::Server(Firewall::Zugang firewall, std::chrono::milliseconds bereitGrenze)
    : netzwerk_(Einstellung::lesen("netzwerk", "0") == "1"),
      bereitGrenze_(bereitGrenze),
      firewall_(std::move(firewall)) {}

Server::~Server() {
    stoppen();
}

std::string datenordnerBelegt() {
    return "Der Datenordner " + Pfade::daten() + " wird schon von einem anderen laufenden WettkampfHaus verwendet.";
}

bool Server::sperren() {
    besitzer_ = besitzer_ || sperre_.nehmen(Pfade::sperrDatei());
    return besitzer_;
}

bool Server::laeuft() const {
    return prozess && prozess->laeuft();
}

void Server::stoppen() {
    anhalten(Neustart::vonHand);
}

void Server::anhalten(Neustart art) {
    if (!besitzer_) {
        return;
    }
    if (prozess) {
        prozess->beenden();
    }
    prozess.reset();
    ::unlink(Pfade::portDatei().c_str());
    // A reset token belongs to the servers it was issued for: a window that sends it later, to whatever listens
    // then, must find it void. Only the restart of a server that ended by itself hands it on: the new server is
    // this run's own again (its socket is proven the interpreter's before any window goes to it).
    if (art == Neustart::vonHand) {
        ::unlink(Pfade::passwortDatei().c_str());
    }
}

void Server::starten(const std::function<void()>& waehrenddessen, Neustart art) {
    if (!sperren()) {
        throw ServerFehler("WH", 5, datenordnerBelegt());
    }
    anhalten(art);

    // A server on all interfaces binds every address of the machine: a port that another program holds on any one
    // of them would make the interpreter's own bind fail, although the probe on loopback found it free. A port on
    // which anyone listens is taken too: another account's socket with address reuse lets the bind probe succeed
    // beside it and then takes the connections. So is a port that another listener took from this start.
    const bool aufAllen = netzwerk_;
    std::set<std::uint16_t> uebernommen;
    const auto belegt = [aufAllen, &uebernommen](std::uint16_t p) {
        return uebernommen.contains(p) || portBelegt(p) || (aufAllen && portBelegtAufAllen(p)) ||
               lauscherAuf(p, {}) != Lauscher::Niemand;
    };
    const std::uint16_t start = eingestellterStartPort();
    for (bool erster = true;; erster = false) {
        const std::optional<std::uint16_t> gewaehlt = portWaehlen(start, belegt);
        if (!gewaehlt) {
            throw ServerFehler("WH", 1, "Kein freier Port gefunden.");
        }
        port_ = *gewaehlt;
        if (einmalStarten(erster ? waehrenddessen : std::function<void()>{})) {
            if (gestartet_) {
                gestartet_();
            }
            return;
        }
        // The interpreter ended because another listener had taken the port between the choice and its bind.
        uebernommen.insert(port_);
        prozess->beenden();
        prozess.reset();
    }
}

bool Server::einmalStarten(const std::function<void()>& waehrenddessen) {
    const std::string php = Pfade::php();
    if (!ausfuehrbar(php)) {
        throw ServerFehler("WH", 2, "PHP fehlt im Programmpaket. Bitte WettkampfHaus neu installieren.");
    }
    // Without its guard the server would outlive a crashed shell with its workers: no start at all, then.
    const std::string& waechter = Pfade::waechter();
    if (!ausfuehrbar(waechter)) {
        throw ServerFehler("WH", 6,
                           "Der Wächter des PHP-Servers (" + waechter +
                               ") fehlt im Programmpaket. Bitte WettkampfHaus neu installieren.");
    }

    const Starteingaben eingaben = starteingabenSammeln(port_, netzwerk_, firewall_, computerWort_);
    const Startvertrag vertrag = startvertrag(eingaben);
    Prozess::Parameter parameter;
    parameter.programm = php;
    parameter.argumente = vertrag.argumente;
    parameter.umgebung = umgebungMit(eigeneUmgebung(), vertrag.variablen);
    parameter.arbeitsordner = Pfade::programm();
    parameter.waechter = waechter;
    // PHP's server waits in select(), which knows no descriptor from FD_SETSIZE on: with more it stays wedged for
    // good once a flood of connections has passed that number.
    parameter.hoechstensDateien = FD_SETSIZE;
    // Its standard error names the connections it accepts and closes, and says when it listens. A pipe that
    // cannot be made leaves it on the null device.
    ausgabe_ = Serverausgabe();
    ausgabeRohr_.schliessen();
    Deskriptor ausgabeSchreiben;
    if (int enden[2]; ::pipe2(enden, O_CLOEXEC | O_NONBLOCK) == 0) {
        ausgabeRohr_ = Deskriptor(enden[0]);
        ausgabeSchreiben = Deskriptor(enden[1]);
        // A busy evening writes a few lines per request; between two looks the pipe keeps about a minute's.
        ::fcntl(enden[1], F_SETPIPE_SZ, 1 << 20);
        parameter.ausgabe = enden[1];
    }
    const Deskriptor abschottung = einsperren(parameter, ohneEinsperrungGemeldet_);

    schreibfehler_.clear();
    if (!log("Starte PHP auf " + eingaben.adresse + ":" + std::to_string(port_))) {
        schreibfehler_.emplace_back(Pfade::starterLog(), errno);
    }

    int fehler = 0;
    std::optional<Prozess> angelaufen = Prozess::anlaufen(parameter, fehler);
    ausgabeSchreiben.schliessen();
    if (!angelaufen) {
        throw ServerFehler("POSIX", fehler, std::strerror(fehler));
    }
    // Readers see the whole number or the file before; no flush to the disk on the start's path, where it waits on
    // whatever else the disk is busy with.
    if (!atomarSchreiben(Pfade::portDatei(), std::to_string(port_), 0644, Haltbarkeit::dieserLauf)) {
        schreibfehler_.emplace_back(Pfade::portDatei(), errno);
    }
    // The guard's and the interpreter's way to their programs runs meanwhile; a refused exec is a refused launch,
    // known afterwards, and leaves no process and no port file.
    if (waehrenddessen) {
        waehrenddessen();
    }
    fehler = angelaufen->bestaetigen();
    if (fehler != 0) {
        ::unlink(Pfade::portDatei().c_str());
        throw ServerFehler("POSIX", fehler, std::strerror(fehler));
    }
    prozess = std::make_unique<Prozess>(std::move(*angelaufen));
    ++lauf_;
    return bereitAbwarten();
}

bool Server::bereitAbwarten() {
    // Ready is only a socket of the interpreter's own processes: whatever else accepts on the port is not this
    // server, and no window or token may go to it.
    const auto frist = std::chrono::steady_clock::now() + bereitGrenze_;
    while (std::chrono::steady_clock::now() < frist) {
        const bool lief = prozess->laeuft();
        const Lauscher lauscher = lauscherAuf(port_, prozess->prozesse());
        if (lauscher == Lauscher::Eigener) {
            return true;
        }
        if (!lief) {
            if (lauscher == Lauscher::Fremder) {
                return false;
            }
            // A request that arrived as soon as the port took connections may have ended it: it had listened.
            ausgabeLesen();
            if (ausgabe_.gelauscht()) {
                throw ServerFehler("WH", 7, "Der PHP-Server hat sich gleich nach dem Start beendet (" + ende() + ").");
            }
            throw ServerFehler(
                "WH", 3, "Der PHP-Server hat sich sofort beendet (Code " + std::to_string(prozess->status()) + ").");
        }
        // The interpreter says on its standard error when it listens: the wait ends with that line (or any other,
        // or its end) instead of sleeping the whole interval.
        if (ausgabeRohr_) {
            pollfd warten{ausgabeRohr_.fd(), POLLIN, 0};
            ::poll(&warten, 1,
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(bereitTakt).count()));
            ausgabeLesen();
        } else {
            std::this_thread::sleep_for(bereitTakt);
        }
    }
    throw ServerFehler("WH", 4, "Der PHP-Server antwortet nicht auf Port " + std::to_string(port_) + ".");
}

bool Server::vonSelbstBeendet() const {
    return prozess && !prozess->laeuft();
}

std::string Server::ende() const {
    if (!vonSelbstBeendet()) {
        return {};
    }
    return (prozess->durchSignal() ? "Signal " : "Code ") + std::to_string(prozess->status());
}

Deskriptor Server::endeMelder() const {
    return prozess ? prozess->endeMelder() : Deskriptor();
}

void Server::ausgabeLesen() {
    char puffer[16384];
    while (ausgabeRohr_) {
        const ssize_t n = ::read(ausgabeRohr_.fd(), puffer, sizeof puffer);
        if (n > 0) {
            ausgabe_.aufnehmen(std::string_view(puffer, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Every writer has gone: nothing more comes, and a wait on it would end at once.
        if (n == 0) {
            ausgabeRohr_.schliessen();
        }
        return;
    }
}

bool Server::erschoepft() const {
    return prozess && deskriptorenErschoepft(prozess->prozesse());
}

}  // namespace wh
