// The command line and environment of the PHP built-in web server: everything the web application learns
// about the desktop it runs in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "firewall/firewall.h"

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

Startvertrag startvertrag(const Starteingaben& eingaben);

// Gathers the inputs now, in the order the contract asks for them: firewall state (only while sharing is on),
// LAN addresses, device identifier, computer name, the setting `vertrieb`. The firewall is asked through `firewall`.
Starteingaben starteingabenSammeln(std::uint16_t port, bool netzwerk, const Firewall::Zugang& firewall);

// The environment of the child: `geerbt` ("NAME=value" entries, in their order) with each of `variablen` set on
// top, replacing an inherited entry of the same name.
std::vector<std::string> umgebungMit(const std::vector<std::string>& geerbt,
                                     const std::vector<std::pair<std::string, std::string>>& variablen);

// The shell's own environment as "NAME=value" entries.
std::vector<std::string> eigeneUmgebung();

}  // namespace wh
