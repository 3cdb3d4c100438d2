#include "server/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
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

Starteingaben starteingabenSammeln(std::uint16_t port, bool netzwerk, const Firewall::Zugang& firewall) {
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
    e.geraeteName = computerName();
    e.vertrieb = Einstellung::lesen("vertrieb", "");
    return e;
}

Server::Server(Firewall::Zugang firewall, std::chrono::milliseconds bereitGrenze)
    : netzwerk(Einstellung::lesen("netzwerk", "0") == "1"),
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
    if (!besitzer_) {
        return;
    }
    if (prozess) {
        prozess->beenden();
    }
    prozess.reset();
    ::unlink(Pfade::portDatei().c_str());
    // A reset token belongs to the run of the server it was issued for: a window that sends it later, to whatever
    // listens then, must find it void.
    ::unlink(Pfade::passwortDatei().c_str());
}

void Server::starten(const std::function<void()>& waehrenddessen) {
    if (!sperren()) {
        throw ServerFehler("WH", 5, datenordnerBelegt());
    }
    stoppen();

    // A server on all interfaces binds every address of the machine: a port that another program holds on any one
    // of them would make the interpreter's own bind fail, although the probe on loopback found it free. A port on
    // which anyone listens is taken too: another account's socket with address reuse lets the bind probe succeed
    // beside it and then takes the connections. So is a port that another listener took from this start.
    const bool aufAllen = netzwerk;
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
        port = *gewaehlt;
        if (einmalStarten(erster ? waehrenddessen : std::function<void()>{})) {
            if (gestartet) {
                gestartet();
            }
            return;
        }
        // The interpreter ended because another listener had taken the port between the choice and its bind.
        uebernommen.insert(port);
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

    const Starteingaben eingaben = starteingabenSammeln(port, netzwerk, firewall_);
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
        huelle.push_back(php);
        huelle.insert(huelle.end(), parameter.argumente.begin(), parameter.argumente.end());
        parameter.programm = bwrap();
        parameter.argumente = std::move(huelle);
        parameter.huelle = true;
        abschottung = abstraktAbschotten();
        parameter.abschottung = abschottung.fd();
    }
    if (ohneEinsperrung && !ohneEinsperrungGemeldet_) {
        log(*ohneEinsperrung);
    }
    ohneEinsperrungGemeldet_ = ohneEinsperrungGemeldet_ || ohneEinsperrung.has_value();

    log("Starte PHP auf " + eingaben.adresse + ":" + std::to_string(port));

    int fehler = 0;
    std::optional<Prozess> gestartet = Prozess::anlaufen(parameter, fehler);
    if (!gestartet) {
        throw ServerFehler("POSIX", fehler, std::strerror(fehler));
    }
    // Readers see the whole number or the file before; no flush to the disk on the start's path, where it waits on
    // whatever else the disk is busy with.
    atomarSchreiben(Pfade::portDatei(), std::to_string(port), 0644, Haltbarkeit::dieserLauf);
    // The guard's and the interpreter's way to their programs runs meanwhile; a refused exec is a refused launch,
    // known afterwards, and leaves no process and no port file.
    if (waehrenddessen) {
        waehrenddessen();
    }
    fehler = gestartet->bestaetigen();
    if (fehler != 0) {
        ::unlink(Pfade::portDatei().c_str());
        throw ServerFehler("POSIX", fehler, std::strerror(fehler));
    }
    prozess = std::make_unique<Prozess>(std::move(*gestartet));
    ++lauf_;

    // Ready is only a socket of the interpreter's own processes: whatever else accepts on the port is not this
    // server, and no window or token may go to it.
    const auto frist = std::chrono::steady_clock::now() + bereitGrenze_;
    while (std::chrono::steady_clock::now() < frist) {
        const bool lief = prozess->laeuft();
        const Lauscher lauscher = lauscherAuf(port, prozess->prozesse());
        if (lauscher == Lauscher::Eigener) {
            return true;
        }
        if (!lief) {
            if (lauscher == Lauscher::Fremder) {
                return false;
            }
            throw ServerFehler(
                "WH", 3, "Der PHP-Server hat sich sofort beendet (Code " + std::to_string(prozess->status()) + ").");
        }
        std::this_thread::sleep_for(bereitTakt);
    }
    throw ServerFehler("WH", 4, "Der PHP-Server antwortet nicht auf Port " + std::to_string(port) + ".");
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

bool Server::erschoepft() const {
    return prozess && deskriptorenErschoepft(prozess->prozesse());
}

}  // namespace wh
