// The process entry: the command line, then the platform of the chosen backend, the one Starter, the event loop. The
// program takes no options but --help and --version and reads no environment variable of its own.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/befehlszeile.h"
#include "app/identitaet.h"
#include "app/starter.h"
#include "app/texte.h"
#include "firewall/linux/linux.h"
#include "plattform/backend.h"
#include "prozesse/einsperrung.h"
#include "storage/pfade.h"

int main(int argc, char** argv) {
    // Answered before the toolkit, the data folder or the server exist, so that it works without a display too.
    if (const auto antwort = wh::befehlszeileDeuten(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(antwort->ausgabe.c_str(), stdout);
        std::fputs(antwort->fehler.c_str(), stderr);
        return antwort->status;
    }
    // Where bubblewrap cannot build PHP's view of the machine, it cannot build the web processes' sandbox either.
    const bool sandkasten = !wh::einsperrungUnmoeglich().has_value();
    std::unique_ptr<wh::plattform::Plattform> plattform = wh::plattform::erzeugen(
        wh::Pfade::ressourcen(), wh::programmIdentitaet(), wh::texte::beschriftungen(), sandkasten);
    // Declared after the platform, so its windows and status item are released while the platform still runs.
    wh::Starter starter(*plattform, wh::Firewall::Linux::systemZugang());
    return plattform->ausfuehren(starter);
}
