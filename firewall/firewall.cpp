#include "firewall/firewall.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "prozesse/prozess.h"
#include "prozesse/umgebung.h"
#include "storage/datei.h"
#include "storage/deskriptor.h"
#include "storage/startport.h"
#include "storage/utf8.h"

namespace wh::Firewall {

Bereich kandidaten(std::uint16_t startport) {
    const unsigned letzter = std::min(unsigned{startport} + portKandidaten - 1, 65535U);
    return {startport, static_cast<std::uint16_t>(letzter)};
}

Worte worte(const Zugang& zugang) {
    return zugang.worte ? zugang.worte(kandidaten(eingestellterStartPort())) : Worte{};
}

bool an(const Zugang& zugang) {
    return zugang.an && zugang.an();
}

bool freigegeben(const Zugang& zugang) {
    if (!an(zugang)) {
        return true;
    }
    return zugang.erlaubt && zugang.erlaubt(kandidaten(eingestellterStartPort()));
}

bool freigeben(const Zugang& zugang) {
    if (!zugang.privilegiert || !zugang.privilegiert(kandidaten(eingestellterStartPort()))) {
        return false;
    }
    return freigegeben(zugang);
}

std::string ausfuehren(const std::string& programm, const std::vector<std::string>& argumente) {
    int enden[2];
    if (::pipe2(enden, O_CLOEXEC) != 0) {
        return "";
    }
    Deskriptor lesen(enden[0]);
    Deskriptor schreiben(enden[1]);
    Prozess::Parameter parameter;
    parameter.programm = programm;
    parameter.argumente = argumente;
    parameter.umgebung = eigeneUmgebung();
    parameter.ausgabe = schreiben.fd();
    parameter.eigeneGruppe = false;
    int fehler = 0;
    std::optional<Prozess> prozess = Prozess::starten(parameter, fehler);
    // The parent's copy of the write end must go, or reading would never see the end of the output.
    schreiben.schliessen();
    if (!prozess) {
        return "";
    }
    const std::string ausgabe = allesLesen(lesen.fd(), dateiGrenze).value_or("");
    prozess->abwarten();
    return gueltigesUtf8(ausgabe) ? ausgabe : "";
}

}  // namespace wh::Firewall
