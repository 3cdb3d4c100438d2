// The running program keeps its server up: a request that ends PHP's built-in server (a body of 100 GB announced)
// is noticed at once, written to the starter log and answered by a restart, while the program and its window stay.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/sitzung.h"
#include "storage/deskriptor.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

const std::string verwaltung = "Verwaltung – WettkampfHaus";
constexpr auto grenze = 60s;

// Sends `anfrage` to the port on loopback and answers what came back until the server closed the connection.
std::string fragen(std::uint16_t port, const std::string& anfrage) {
    Deskriptor sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval frist{10, 0};
    ::setsockopt(sock.fd(), SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
    if (::connect(sock.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
        !allesSchreiben(sock.fd(), anfrage.data(), anfrage.size())) {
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
    ASSERT_TRUE(fensterAbwarten(programm.pid(), verwaltung, grenze)) << programm.ausgabe();
    const auto port = static_cast<std::uint16_t>(std::stoi(dateiLesen(daten + "/port.txt").value_or("0")));
    const std::string log = daten + "/logs/starter.log";

    fragen(port, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000000\r\n\r\nx");
    ASSERT_TRUE(
        warten([&] { return zaehlen(dateiLesen(log).value_or(""), "Starte PHP auf 127.0.0.1:") == 2; }, grenze, 50ms))
        << dateiLesen(log).value_or("") << programm.ausgabe();
    EXPECT_EQ(zaehlen(dateiLesen(log).value_or(""), "PHP hat sich beendet (Code 1)."), 1u)
        << dateiLesen(log).value_or("");
    ASSERT_TRUE(warten([&] { return dateiLesen(daten + "/port.txt").has_value(); }, grenze, 50ms));
    const auto neu = static_cast<std::uint16_t>(std::stoi(dateiLesen(daten + "/port.txt").value_or("0")));
    EXPECT_TRUE(warten(
        [&] { return fragen(neu, "GET /admin/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").starts_with("HTTP/1.0 200"); },
        grenze, 100ms));
    EXPECT_TRUE(programm.laeuft());
    EXPECT_EQ(fensterMitTitel(programm.pid(), verwaltung).size(), 1u);

    programm.signal(SIGTERM);
    EXPECT_TRUE(programm.endeAbwarten(30s));
    EXPECT_EQ(fehlerAusgaben(programm.ausgabe()), "") << programm.ausgabe();
}

}  // namespace
}  // namespace wh::test
