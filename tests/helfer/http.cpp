/*
 * Sends a single HTTP/1.0 request over a TCP socket and splits the raw answer into status, header
 * fields and body. anfragen chains the steps: connect, send and read, then parse. Failures are
 * passed along as empty values instead of exceptions: a refused connection gives an invalid
 * descriptor, that gives an empty text, and that gives an Antwort with status 0.
 */
#include "helfer/http.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace wh::test {

in_addr ipv4(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a;
}

Deskriptor verbinden(std::uint16_t port, in_addr ziel, std::optional<in_addr> von) {
    Deskriptor s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (von) {
        sockaddr_in quelle{};
        quelle.sin_family = AF_INET;
        quelle.sin_addr = *von;
        // The source port stays 0, so the kernel picks a free one and only the address is fixed.
        if (bind(s.fd(), reinterpret_cast<sockaddr*>(&quelle), sizeof quelle) != 0) {
            return Deskriptor();
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr = ziel;
    if (connect(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        return Deskriptor();
    }
    return s;
}

Antwort zerlegen(const std::string& roh) {
    Antwort antwort;
    const auto trenner = roh.find("\r\n\r\n");
    if (trenner == std::string::npos) {
        return antwort;
    }
    std::istringstream kopf(roh.substr(0, trenner));
    std::string zeile;
    std::getline(kopf, zeile);
    if (zeile.size() > 12) {
        // In `HTTP/1.0 200 OK` the code starts at index 9, and atoi stops at the space, giving
        // 200.
        antwort.status = std::atoi(zeile.c_str() + 9);
    }
    while (std::getline(kopf, zeile)) {
        if (!zeile.empty() && zeile.back() == '\r') {
            zeile.pop_back();
        }
        const auto doppelpunkt = zeile.find(':');
        if (doppelpunkt == std::string::npos) {
            continue;
        }
        std::string name = zeile.substr(0, doppelpunkt);
        for (auto& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const auto wert = zeile.find_first_not_of(' ', doppelpunkt + 1);
        // A field that appears twice keeps only its last value.
        antwort.kopf[name] = wert == std::string::npos ? std::string() : zeile.substr(wert);
    }
    antwort.koerper = roh.substr(trenner + 4);
    return antwort;
}

std::string rohAnfragen(const Deskriptor& s, const std::string& host, const Anfrage& a,
                        std::chrono::milliseconds grenze) {
    std::string text = a.methode + " " + a.ziel + " HTTP/1.0\r\n";
    if (!host.empty()) {
        text += "Host: " + host + "\r\n";
    }
    text += a.kopf;
    if (a.methode == "POST") {
        text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(a.daten.size()) +
                "\r\n";
    }
    text += "\r\n" + a.daten;
    // The text goes out in one send, and a partial send counts as failure. MSG_NOSIGNAL turns a
    // closed connection into an error instead of a SIGPIPE that would end the test.
    if (s.fd() < 0 || send(s.fd(), text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        return {};
    }
    std::string roh;
    const auto frist = std::chrono::steady_clock::now() + grenze;
    char puffer[4096];
    while (std::chrono::steady_clock::now() < frist) {
        pollfd p{s.fd(), POLLIN, 0};
        // Waiting at most a second per round lets the loop look at the deadline again, which can
        // thus be overrun by about a second.
        if (poll(&p, 1, 1000) <= 0) {
            continue;
        }
        const ssize_t n = recv(s.fd(), puffer, sizeof puffer, 0);
        // 0 means the server closed the connection, the normal end here. An error ends the loop
        // too, and whatever arrived before it is returned.
        if (n <= 0) {
            break;
        }
        roh.append(puffer, static_cast<size_t>(n));
    }
    return roh;
}

Antwort anfragen(std::uint16_t port, const Anfrage& a) {
    return zerlegen(rohAnfragen(verbinden(port), a.host.value_or("127.0.0.1:" + std::to_string(port)), a));
}

}  // namespace wh::test
