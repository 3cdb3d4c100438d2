// The shell's watch over its server, on the test double with the real interpreter: a device on the LAN that ends
// PHP's server with one request, another account that listens on the shell's port, and a flood of half-open
// connections. The event loop's watches run where a test lets them (beobachtungenAbwarten, taktAusloesen).
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include "flows/umgebung.h"
#include "helfer/netz.h"
#include "server/eigentum.h"
#include "server/server.h"
#include "storage/deskriptor.h"

namespace wh::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* ausfallTitel = "WettkampfHaus läuft nicht mehr";

// The request that ends PHP 8.2's built-in server: a body of 100 GB announced, one byte of it sent.
bool toedlicheAnfrage(const char* von, std::uint16_t port) {
    Deskriptor sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    ::inet_pton(AF_INET, von, &adresse.sin_addr);
    if (::bind(sock.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
        return false;
    }
    adresse.sin_port = htons(port);
    if (::connect(sock.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
        return false;
    }
    const std::string anfrage = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000000\r\n\r\nx";
    return allesSchreiben(sock.fd(), anfrage.data(), anfrage.size());
}

// Runs `pruefung` in a child with a network of its own in which the machine also has 192.0.2.77, the LAN address
// of a device nothing outside can reach. The child's findings: empty when every check held, "skipped: …" when the
// system gives no private network.
std::string imEigenenNetz(const std::function<std::string()>& pruefung) {
    int melder[2];
    if (::pipe2(melder, O_CLOEXEC) != 0) {
        return std::string("pipe: ") + std::strerror(errno);
    }
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(melder[0]);
        std::string antwort;
        if (const std::string grund = eigenesNetz(); !grund.empty()) {
            antwort = "skipped: " + grund;
        } else if (!lanAdresseEinrichten()) {
            antwort = std::string("the LAN address: ") + std::strerror(errno);
        } else {
            antwort = pruefung();
        }
        allesSchreiben(melder[1], antwort.data(), antwort.size());
        ::_exit(0);
    }
    ::close(melder[1]);
    std::string antwort;
    char puffer[512];
    ssize_t n = 0;
    while ((n = ::read(melder[0], puffer, sizeof puffer)) > 0) {
        antwort.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(melder[0]);
    ::waitpid(kind, nullptr, 0);
    return antwort;
}

class Aufsicht : public Flow {
protected:
    // Findings of a check that runs in a child, one line per check that did not hold.
    std::string befund;
    void pruefe(bool gilt, const std::string& was) {
        if (!gilt) {
            befund += was + "\n";
        }
    }
    std::string url(std::uint16_t port, const std::string& pfad) const {
        return "http://127.0.0.1:" + std::to_string(port) + pfad;
    }
    std::size_t zaehle(const std::string& text) const {
        const std::string log = starterLog();
        std::size_t n = 0;
        for (std::size_t i = log.find(text); i != std::string::npos; i = log.find(text, i + 1)) {
            ++n;
        }
        return n;
    }
    // Sends the deadly request from the LAN and lets the event loop hear of the end.
    bool vomLanBeenden() {
        const std::uint16_t port = starter().server.port;
        if (!toedlicheAnfrage(lanAdresse, port)) {
            return false;
        }
        return p.beobachtungenAbwarten(30s);
    }
};

TEST_F(Aufsicht, EineAnfrageVomLanBeendetDenServerUndDieShellStartetIhnNeu) {
    const std::string antwort = imEigenenNetz([this] {
        einstellen("netzwerk", "1");
        starten();
        const std::uint16_t port = starter().server.port;
        auto haupt = hauptfensterProtokoll();
        starter().passwortZuruecksetzen();
        auto zuruecksetzen = p.fenster.back();
        const std::string tokenDatei = datenOrdner() + "/passwort-token.json";
        pruefe(!inhalt(tokenDatei).empty(), "the reset wrote its token");
        // A page dialog stays open in the public page's window while the server ends.
        starter().oeffentlich();
        auto seite = p.fenster.back();
        p.blaetterHalten = true;
        bool beantwortet = false;
        seite->delegate->seitenAlarm("Bitte warten", [&] { beantwortet = true; });
        const std::size_t alarmIndex = p.alarme.size() - 1;
        const std::size_t seiteGeladen = seite->geladen.size();

        // Another listener takes the old port before the shell restarts: the windows must follow the new one.
        pruefe(toedlicheAnfrage(lanAdresse, port), "the request from the LAN was sent");
        pruefe(warten([&] { return starter().server.vonSelbstBeendet(); }), "the request ended PHP's server");
        Lauscher anderer(port);
        pruefe(p.beobachtungenAbwarten(30s), "the event loop heard of the end");
        pruefe(zaehle("PHP hat sich beendet (Code 1).") == 1, "one log line with the status:\n" + starterLog());
        pruefe(serverStarts() == 2, "restarted through the normal start");
        pruefe(starter().server.laeuft() && portAntwortet(starter().server.port), "the new server answers");
        const std::uint16_t neu = starter().server.port;
        pruefe(neu != port, "the new server is on another port");
        pruefe(inhalt(daten() + "/port.txt") == std::to_string(neu), "the port file names the new port");
        pruefe(starterLog().find("Starte PHP auf 0.0.0.0:" + std::to_string(neu)) != std::string::npos,
               "still shared on all interfaces");
        pruefe(haupt->adresse() == url(neu, "/admin/"), "the main window follows: " + haupt->adresse());
        pruefe(zuruecksetzen->adresse().starts_with(url(neu, "/_wh/?passwort=")), "the reset window follows");
        pruefe(!existiert(tokenDatei), "the token of the ended run is void");
        pruefe(seite->geladen.size() == seiteGeladen && p.alarme[alarmIndex].offen(),
               "the window with a page dialog keeps it");
        plattform::AlarmAntwort ok;
        ok.knopf = plattform::ersterKnopf;
        p.blattBeenden(alarmIndex, ok);
        p.spaeterAusfuehren();
        pruefe(beantwortet, "the page got its answer");
        pruefe(seite->adresse() == url(neu, "/"), "once answered, it follows: " + seite->adresse());
        p.blaetterHalten = false;

        // Again and again: after the third restart within a short time the shell gives up and says so.
        for (int i = 0; i < 3; ++i) {
            pruefe(vomLanBeenden(), "ended again " + std::to_string(i));
        }
        pruefe(serverStarts() == 4, "two more restarts, then none:\n" + starterLog());
        pruefe(!p.alarme.empty() && p.alarme.back().alarm.nachricht == ausfallTitel &&
                   p.alarme.back().alarm.information.find("Protokoll: " + daten() + "/logs/starter.log") !=
                       std::string::npos,
               "the alert names the log");
        pruefe(!starter().server.laeuft(), "nothing runs");
        // The status menu still works: the network toggle starts the server again.
        pruefe(p.statusKlick("Im Netzwerk freigeben (Tablets & Handys)"), "the toggle ran");
        pruefe(starter().server.laeuft() && portAntwortet(starter().server.port), "the toggle started it");
        return befund;
    });
    if (antwort.starts_with("skipped: ")) {
        GTEST_SKIP() << antwort;
    }
    EXPECT_EQ(antwort, "");
}

TEST_F(Aufsicht, EinGetoeteterInterpreterWirdMitSeinemSignalProtokolliertUndNeuGestartet) {
    starten();
    const std::vector<pid_t> php = prozesseMit(wurzel() + "/WettkampfHaus/programm");
    ASSERT_FALSE(php.empty());
    ASSERT_EQ(::kill(php.back(), SIGKILL), 0);
    ASSERT_TRUE(p.beobachtungenAbwarten(30s));
    EXPECT_NE(starterLog().find("PHP hat sich beendet (Signal 9)."), std::string::npos) << starterLog();
    EXPECT_EQ(serverStarts(), 2);
    EXPECT_TRUE(portAntwortet(starter().server.port));
    EXPECT_TRUE(p.alarme.empty()) << "one restart is no news for the user";
}

// Another account binds the start port with address reuse, which the bind probe does not see, and listens the
// moment the interpreter has been launched, before it binds.
TEST_F(Aufsicht, FremderLauscherAufDemPortBekommtKeinFenster) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a second account needs root";
    }
    int befehl[2];
    int meldung[2];
    ASSERT_EQ(::pipe2(befehl, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(meldung, O_CLOEXEC), 0);
    const std::uint16_t port = startport();
    const pid_t fremd = ::fork();
    if (fremd == 0) {
        ::close(befehl[1]);
        ::close(meldung[0]);
        // nobody, as `setpriv --reuid=nobody` makes it.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(2);
        }
        const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int eins = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &eins, sizeof eins);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_port = htons(port);
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        char z = ::bind(sock, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0 ? 'b' : 'f';
        [[maybe_unused]] ssize_t n = ::write(meldung[1], &z, 1);
        n = ::read(befehl[0], &z, 1);
        z = ::listen(sock, 16) == 0 ? 'l' : 'f';
        n = ::write(meldung[1], &z, 1);
        n = ::read(befehl[0], &z, 1);
        ::_exit(0);
    }
    ::close(befehl[0]);
    ::close(meldung[1]);
    char z = 0;
    ASSERT_EQ(::read(meldung[0], &z, 1), 1);
    ASSERT_EQ(z, 'b');
    bool lauschte = false;
    p.beimVorbereiten = [&](const plattform::FensterParameter&) {
        char los = 'x';
        lauschte = ::write(befehl[1], &los, 1) == 1 && ::read(meldung[0], &los, 1) == 1 && los == 'l';
    };
    starten();
    EXPECT_TRUE(lauschte);
    const std::uint16_t eigener = starter().server.port;
    EXPECT_NE(eigener, port) << "the port another account listens on is taken";
    EXPECT_TRUE(starter().server.laeuft());
    auto haupt = hauptfensterProtokoll();
    ASSERT_TRUE(haupt);
    EXPECT_EQ(haupt->adresse(), url(eigener, "/admin/"));
    EXPECT_EQ(p.alarme.size(), 0u);
    ::close(befehl[1]);
    ::close(meldung[0]);
    ::waitpid(fremd, nullptr, 0);
}

// 1,100 connections that each send only the start of a request use up the interpreter's descriptors: it answers
// nobody, the laptop's own window included, for as long as they are held.
TEST_F(Aufsicht, HalbOffeneVerbindungenFuehrenZumNeustart) {
    rlimit grenze{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &grenze), 0);
    if (grenze.rlim_max < 1400) {
        GTEST_SKIP() << "this process may not hold 1,100 connections";
    }
    const rlimit vorher = grenze;
    grenze.rlim_cur = grenze.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &grenze), 0);
    starten();
    const std::uint16_t port = starter().server.port;
    const std::size_t geladen = hauptfensterProtokoll()->geladen.size();
    {
        std::vector<Deskriptor> gehalten;
        for (int i = 0; i < 1100; ++i) {
            Deskriptor sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_in adresse{};
            adresse.sin_family = AF_INET;
            adresse.sin_port = htons(port);
            adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::connect(sock.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
            const std::string anfang = "GET / HTTP/1.1\r\n";
            ASSERT_TRUE(allesSchreiben(sock.fd(), anfang.data(), anfang.size()));
            gehalten.push_back(std::move(sock));
        }
        ASSERT_TRUE(warten([&] { return starter().server.erschoepft(); }, 30s)) << "the flood fills its table";
        // The beats of the event loop, as fast as the test lets them come.
        EXPECT_TRUE(warten(
            [&] {
                p.taktAusloesen();
                return serverStarts() == 2;
            },
            60s, 200ms))
            << starterLog();
    }
    EXPECT_NE(starterLog().find("PHP nimmt keine Verbindungen mehr an"), std::string::npos) << starterLog();
    EXPECT_TRUE(portAntwortet(starter().server.port));
    EXPECT_FALSE(starter().server.erschoepft());
    EXPECT_GT(hauptfensterProtokoll()->geladen.size(), geladen) << "the main window loads its page again";
    ASSERT_FALSE(p.alarme.empty());
    EXPECT_EQ(p.alarme.back().alarm.nachricht, "Server neu gestartet");
    starterFreigeben();
    ::setrlimit(RLIMIT_NOFILE, &vorher);
}

}  // namespace
}  // namespace wh::test
