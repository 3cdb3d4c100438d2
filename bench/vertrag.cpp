// The shell's launch contract as this build makes it, for the bench's own PHP servers (those of the floor and of
// chromium): the interpreter's arguments and the variables set on top of its environment, for a resource folder,
// a data folder and a port on loopback, with no LAN address and the device "bench".
//
// Aufruf: vertrag RESSOURCEN DATENORDNER PORT
// Prints NUL-terminated fields: "A" and the argument for each argument, "V", the name and the value for each
// variable, in the contract's order.
#include <cstdio>
#include <string>

#include "server/startvertrag.h"
#include "storage/pfade.h"
#include "version.h"

namespace {

void feld(const std::string& text) {
    std::fwrite(text.c_str(), 1, text.size() + 1, stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("Aufruf: vertrag RESSOURCEN DATENORDNER PORT\n", stderr);
        return 2;
    }
    wh::Pfade::wurzelnSetzen(argv[1], argv[2]);
    wh::Starteingaben e;
    e.adresse = "127.0.0.1";
    e.port = static_cast<std::uint16_t>(std::stoul(argv[3]));
    e.ressourcen = wh::Pfade::ressourcen();
    e.tmp = wh::Pfade::tmp();
    e.logs = wh::Pfade::logs();
    e.programm = wh::Pfade::programm();
    e.datenOrdner = wh::Pfade::datenOrdner();
    e.version = wh::appVersion;
    e.geraet = "bench";
    e.geraeteName = "bench";
    const wh::Startvertrag vertrag = wh::startvertrag(e);
    for (const std::string& argument : vertrag.argumente) {
        feld("A");
        feld(argument);
    }
    for (const auto& [name, wert] : vertrag.variablen) {
        feld("V");
        feld(name);
        feld(wert);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
