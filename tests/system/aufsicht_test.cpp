// The running program keeps its server up: a request that ends PHP's built-in server (a body of 100 GB announced)
// is noticed at once, written to the starter log and answered by a restart, while the program and its window stay.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/http.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "storage/deskriptor.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

// Sends `anfrage` to the port on loopback and answers what came back until the server closed the connection.
std::string fragen(std::uint16_t port, const std::string& anfrage) {
    const Deskriptor sock = verbinden(port);
    timeval frist{10, 0};
    ::setsockopt(sock.fd(), SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
    if (!sock || !allesSchreiben(sock.fd(), anfrage.data(), anfrage.size())) {
        return {};
    }
    std::string antwort;
    char puffer[4096];
    ssize_t n = 0;
    while ((n = ::read(sock.fd(), puffer, sizeof puffer)) > 0) {
        antwort.append(puffer, static_cast<std::size_t>(n));
    }
    return antwort;
}

std::size_t zaehlen(const std::string& text, const std::string& teil) {
    std::size_t n = 0;
    for (std::size_t i = text.find(teil); i != std::string::npos; i = text.find(teil, i + 1)) {
        ++n;
    }
    return n;
}

TEST(Aufsicht, DasProgrammStartetSeinenServerNeuWennEineAnfrageIhnBeendet) {
    Sitzung sitzung;
    ASSERT_EQ(sitzung.fehler(), "");
    TempOrdner home{"wh-system"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    std::filesystem::create_directories(daten);
    dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\n");
    Programm programm(home.pfad());
    ASSERT_TRUE(fensterAbwarten(programm.pid(), verwaltung, wartegrenze)) << programm.ausgabe();
    const auto port = static_cast<std::uint16_t>(std::stoi(dateiLesen(daten + "/port.txt").value_or("0")));
    const std::string log = daten + "/logs/starter.log";

    fragen(port, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000000\r\n\r\nx");
    ASSERT_TRUE(warten([&] { return zaehlen(dateiLesen(log).value_or(""), "Starte PHP auf 127.0.0.1:") == 2; },
                       wartegrenze, 50ms))
        << dateiLesen(log).value_or("") << programm.ausgabe();
    EXPECT_EQ(zaehlen(dateiLesen(log).value_or(""), "PHP hat sich beendet (Code 1)"), 1u)
        << dateiLesen(log).value_or("");
    ASSERT_TRUE(warten([&] { return dateiLesen(daten + "/port.txt").has_value(); }, wartegrenze, 50ms));
    const auto neu = static_cast<std::uint16_t>(std::stoi(dateiLesen(daten + "/port.txt").value_or("0")));
    EXPECT_TRUE(warten(
        [&] { return fragen(neu, "GET /admin/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").starts_with("HTTP/1.0 200"); },
        wartegrenze, 100ms));
    EXPECT_TRUE(programm.laeuft());
    EXPECT_EQ(fensterMitTitel(programm.pid(), verwaltung).size(), 1u);

    programm.signal(SIGTERM);
    EXPECT_TRUE(programm.endeAbwarten(30s));
    EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "") << programm.ausgabe();
}

// Another account on the machine, as `setpriv --reuid=nobody` runs it: it binds the first candidate ports with address
// reuse, which a bind probe does not see, and listens on one the moment a process's command line names it, as the
// interpreter's guard's does before the interpreter binds. Answers which port it took and how many connections
// reached it.
class FremdesKonto {
public:
    FremdesKonto(std::uint16_t start, int anzahl) {
        int befehl[2];
        int meldung[2];
        if (::pipe2(befehl, O_CLOEXEC) != 0 || ::pipe2(meldung, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(befehl[1]);
            ::close(meldung[0]);
            lauern(start, anzahl, befehl[0], meldung[1]);
        }
        ::close(befehl[0]);
        ::close(meldung[1]);
        befehl_ = befehl[1];
        meldung_ = meldung[0];
    }
    FremdesKonto(const FremdesKonto&) = delete;
    FremdesKonto& operator=(const FremdesKonto&) = delete;
    ~FremdesKonto() {
        ::close(befehl_);
        ::close(meldung_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Ends the watch; the port it listened on (0: none) and the connections that reached it.
    std::pair<int, int> ergebnis() {
        ::close(std::exchange(befehl_, -1));
        int werte[2] = {0, 0};
        const bool gelesen = ::read(meldung_, werte, sizeof werte) == static_cast<ssize_t>(sizeof werte);
        ::waitpid(std::exchange(pid_, -1), nullptr, 0);
        return gelesen ? std::make_pair(werte[0], werte[1]) : std::make_pair(-1, -1);
    }

private:
    [[noreturn]] static void lauern(std::uint16_t start, int anzahl, int befehl, int meldung) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(2);
        }
        std::vector<std::pair<std::uint16_t, int>> sockets;
        for (int i = 0; i < anzahl; ++i) {
            const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            const int eins = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &eins, sizeof eins);
            sockaddr_in adresse{};
            adresse.sin_family = AF_INET;
            adresse.sin_port = htons(static_cast<std::uint16_t>(start + i));
            adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(sock, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0) {
                sockets.emplace_back(static_cast<std::uint16_t>(start + i), sock);
            }
        }
        int genommen = 0;
        int lauscher = -1;
        pollfd ende{befehl, POLLIN, 0};
        while (::poll(&ende, 1, lauscher < 0 ? 1 : 100) == 0) {
            if (lauscher >= 0) {
                continue;
            }
            for (const std::string& eintrag : eintraege("/proc")) {
                const std::string zeile = dateiLesen("/proc/" + eintrag + "/cmdline").value_or("");
                for (const auto& [port, sock] : sockets) {
                    if (lauscher < 0 && zeile.find("127.0.0.1:" + std::to_string(port)) != std::string::npos &&
                        ::listen(sock, 64) == 0) {
                        lauscher = sock;
                        genommen = port;
                    }
                }
            }
        }
        int verbindungen = 0;
        while (lauscher >= 0 && ::accept(lauscher, nullptr, nullptr) >= 0) {
            ++verbindungen;
        }
        const int werte[2] = {genommen, verbindungen};
        [[maybe_unused]] const ssize_t n = ::write(meldung, werte, sizeof werte);
        ::_exit(0);
    }

    pid_t pid_ = -1;
    int befehl_ = -1;
    int meldung_ = -1;
};

TEST(Aufsicht, EinAnderesKontoAufDemPortBekommtWederFensterNochToken) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a second account needs root";
    }
    // The other account has to listen between the launch and the interpreter's own bind; on a loaded machine it
    // sometimes comes too late, and such a start proves nothing: it is tried again, in a fresh session, whose
    // watcher knows only the new program's item.
    for (int versuch = 1;; ++versuch) {
        Sitzung sitzung;
        ASSERT_EQ(sitzung.fehler(), "");
        TempOrdner home{"wh-system"};
        const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
        std::filesystem::create_directories(daten);
        const std::uint16_t start = freiePorts(40);
        dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(start) + "\n");
        FremdesKonto fremd(start, 3);
        Programm programm(home.pfad());
        ASSERT_TRUE(fensterAbwarten(programm.pid(), verwaltung, wartegrenze)) << programm.ausgabe();
        const std::string eigener = dateiLesen(daten + "/port.txt").value_or("");
        // The reset window and its token go to the program's own server, whose reset page answers.
        const auto status = sitzung.beobachter().eintragAbwarten(wartegrenze);
        ASSERT_TRUE(status) << programm.ausgabe();
        ASSERT_TRUE(sitzung.statusmenueKlicken(*status, "Passwort zurücksetzen …"));
        EXPECT_TRUE(fensterAbwarten(programm.pid(), "Passwort zurücksetzen – WettkampfHaus", wartegrenze))
            << programm.ausgabe();
        const auto [genommen, verbindungen] = fremd.ergebnis();
        EXPECT_EQ(verbindungen, 0) << "nothing of the program reached the other account";
        programm.signal(SIGTERM);
        EXPECT_TRUE(programm.endeAbwarten(30s));
        EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "") << programm.ausgabe();
        if (genommen == 0 && versuch < 5) {
            continue;
        }
        EXPECT_GT(genommen, 0) << "the other account listened on a candidate port";
        EXPECT_NE(std::to_string(genommen), eigener) << dateiLesen(daten + "/logs/starter.log").value_or("");
        break;
    }
}

}  // namespace
}  // namespace wh::test
