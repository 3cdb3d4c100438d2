#include "server/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "firewall/firewall.h"
#include "prozesse/prozess.h"
#include "prozesse/umgebung.h"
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
}

void Server::starten(const std::function<void()>& waehrenddessen) {
    if (!sperren()) {
        throw ServerFehler("WH", 5, datenordnerBelegt());
    }
    stoppen();

    // A server on all interfaces binds every address of the machine: a port that another program holds on any one
    // of them would make the interpreter's own bind fail, although the probe on loopback found it free.
    const bool aufAllen = netzwerk;
    const std::optional<std::uint16_t> gewaehlt = portWaehlen(eingestellterStartPort(), [aufAllen](std::uint16_t p) {
        return portBelegt(p) || (aufAllen && portBelegtAufAllen(p));
    });
    if (!gewaehlt) {
        throw ServerFehler("WH", 1, "Kein freier Port gefunden.");
    }
    port = *gewaehlt;

    const std::string php = Pfade::php();
    if (!ausfuehrbar(php)) {
        throw ServerFehler("WH", 2, "PHP fehlt im Programmpaket. Bitte WettkampfHaus neu installieren.");
    }

    const Starteingaben eingaben = starteingabenSammeln(port, netzwerk, firewall_);
    const Startvertrag vertrag = startvertrag(eingaben);
    Prozess::Parameter parameter;
    parameter.programm = php;
    parameter.argumente = vertrag.argumente;
    parameter.umgebung = umgebungMit(eigeneUmgebung(), vertrag.variablen);
    parameter.arbeitsordner = Pfade::programm();
    parameter.waechter = Pfade::waechter();

    log("Starte PHP auf " + eingaben.adresse + ":" + std::to_string(port));

    int fehler = 0;
    std::optional<Prozess> gestartet = Prozess::starten(parameter, fehler);
    if (!gestartet) {
        throw ServerFehler("POSIX", fehler, std::strerror(fehler));
    }
    prozess = std::make_unique<Prozess>(std::move(*gestartet));

    atomarSchreiben(Pfade::portDatei(), std::to_string(port));
    if (waehrenddessen) {
        waehrenddessen();
    }

    const auto frist = std::chrono::steady_clock::now() + bereitGrenze_;
    while (std::chrono::steady_clock::now() < frist) {
        if (!prozess->laeuft()) {
            throw ServerFehler(
                "WH", 3, "Der PHP-Server hat sich sofort beendet (Code " + std::to_string(prozess->status()) + ").");
        }
        if (portAntwortet(port)) {
            return;
        }
        std::this_thread::sleep_for(bereitTakt);
    }
    throw ServerFehler("WH", 4, "Der PHP-Server antwortet nicht auf Port " + std::to_string(port) + ".");
}

}  // namespace wh
