// The command line and environment of the PHP built-in web server: everything the web application learns
// about the desktop it runs in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wh {

// The values the contract is made of, all taken at the moment of a start.
struct Starteingaben {
    std::string adresse;  // "127.0.0.1" or "0.0.0.0"
    std::uint16_t port = 0;
    bool netzwerk = false;
    std::string ressourcen;
    std::string tmp;
    std::string logs;
    std::string programm;
    std::string datenOrdner;
    std::string version;
    std::optional<bool> freigegeben;  // asked only while sharing is on
    std::vector<std::string> adressen;
    std::string geraet;
    std::string geraeteName;
    std::string vertrieb;
};

struct Startvertrag {
    std::vector<std::string> argumente;                          // 19 elements, without the interpreter itself
    std::vector<std::pair<std::string, std::string>> variablen;  // 15 variables, in their order
};

// Pure: the same inputs give the same contract.
Startvertrag startvertrag(const Starteingaben& eingaben);

}  // namespace wh
