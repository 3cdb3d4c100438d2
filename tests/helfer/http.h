// Plain HTTP/1.0 requests to a port, as the tests of the interpreter and its router send them: raw, so that odd
// targets and headers reach the server unaltered, and from a given address when a test has a second one.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "storage/deskriptor.h"

namespace wh::test {

in_addr ipv4(const char* text);

// A connection to the port at `ziel`, from the address `von` when one is given, or an invalid descriptor when
// nothing accepts there.
Deskriptor verbinden(std::uint16_t port, in_addr ziel = ipv4("127.0.0.1"), std::optional<in_addr> von = std::nullopt);

struct Antwort {
    int status = 0;
    std::map<std::string, std::string> kopf;  // names in lower case
    std::string koerper;

    std::string titel() const {
        const auto anfang = koerper.find("<title>");
        const auto ende = koerper.find("</title>");
        if (anfang == std::string::npos || ende == std::string::npos || ende < anfang) {
            return {};
        }
        return koerper.substr(anfang + 7, ende - anfang - 7);
    }
    std::string feld(const std::string& name) const {
        const auto it = kopf.find(name);
        return it == kopf.end() ? std::string() : it->second;
    }
};

Antwort zerlegen(const std::string& roh);

// One request, its target sent exactly as given, so that traversal attempts and odd names reach the server unaltered.
struct Anfrage {
    explicit Anfrage(std::string z) : ziel(std::move(z)) {}
    Anfrage post(std::string form) && {
        methode = "POST";
        daten = std::move(form);
        return std::move(*this);
    }
    Anfrage mitHost(std::string h) && {
        host = std::move(h);
        return std::move(*this);
    }
    Anfrage mitKopf(std::string zeilen) && {
        kopf = std::move(zeilen);
        return std::move(*this);
    }
    Anfrage vonHier() && {
        vomLan = false;
        return std::move(*this);
    }

    std::string ziel;
    std::string methode = "GET";
    std::string daten;                // the form of a POST
    std::optional<std::string> host;  // the Host header ("" for none); without one the address and port connected to
    std::string kopf;                 // further header lines, each ending in CRLF
    bool vomLan = true;               // from the LAN address; false: from the loopback address (in the network test)
};

// Sends the request as HTTP/1.0 and answers the raw response, read until the server closes the connection or
// `grenze` has passed.
std::string rohAnfragen(const Deskriptor& s, const std::string& host, const Anfrage& a,
                        std::chrono::milliseconds grenze = std::chrono::seconds(30));

// One request on the loopback address.
Antwort anfragen(std::uint16_t port, const Anfrage& a);

}  // namespace wh::test
