#include "server/startvertrag.h"

#include <unistd.h>

#include <algorithm>

#include "firewall/firewall.h"
#include "server/geraet.h"
#include "server/netzwerk.h"
#include "server/server.h"
#include "storage/einstellung.h"
#include "storage/pfade.h"

extern char** environ;

namespace wh {

namespace {

std::string verbunden(const std::vector<std::string>& teile) {
    std::string ergebnis;
    for (const std::string& teil : teile) {
        if (!ergebnis.empty()) {
            ergebnis += ",";
        }
        ergebnis += teil;
    }
    return ergebnis;
}

}  // namespace

Startvertrag startvertrag(const Starteingaben& e) {
    const std::string ini = e.ressourcen + "/php/php.ini";
    const std::string zertifikate = e.ressourcen + "/php/cacert.pem";
    Startvertrag v;
    v.argumente = {
        "-c",
        ini,
        "-d",
        "curl.cainfo=" + zertifikate,
        "-d",
        "openssl.cafile=" + zertifikate,
        "-d",
        "sys_temp_dir=" + e.tmp,
        "-d",
        "upload_tmp_dir=" + e.tmp,
        "-d",
        "session.save_path=" + e.tmp,
        "-d",
        "error_log=" + e.logs + "/php.log",
        "-S",
        e.adresse + ":" + std::to_string(e.port),
        "-t",
        e.programm,
        e.ressourcen + "/laufzeit/router.php",
    };
    std::string firewall;
    if (e.netzwerk) {
        firewall = e.freigegeben.value_or(false) ? "1" : "0";
    }
    v.variablen = {
        {"WH_DESKTOP", "1"},
        {"WH_PLATTFORM", "mac"},
        {"WH_DESKTOP_VERSION", e.version},
        {"WH_DATEN", e.datenOrdner},
        {"WH_APP", e.programm},
        {"WH_BASIS", e.ressourcen},
        {"WH_PORT", std::to_string(e.port)},
        {"WH_NETZWERK", e.netzwerk ? "1" : "0"},
        {"WH_FIREWALL", firewall},
        {"WH_ADRESSEN", verbunden(e.adressen)},
        {"WH_GERAET", e.geraet},
        {"WH_GERAET_NAME", e.geraeteName},
        {"WH_VERTRIEB", e.vertrieb},
        {"PDL_DSN", "sqlite:" + e.datenOrdner + "/wettkampfhaus.sqlite"},
        {"TMPDIR", e.tmp + "/"},
    };
    return v;
}

Starteingaben starteingabenSammeln(std::uint16_t port, bool netzwerk, const Firewall::Zugang& firewall) {
    Starteingaben e;
    e.adresse = netzwerk ? "0.0.0.0" : "127.0.0.1";
    e.port = port;
    e.netzwerk = netzwerk;
    e.ressourcen = Pfade::ressourcen();
    e.tmp = Pfade::tmp();
    e.logs = Pfade::logs();
    e.programm = Pfade::programm();
    e.datenOrdner = Pfade::datenOrdner();
    e.version = appVersion;
    if (netzwerk) {
        e.freigegeben = Firewall::freigegeben(firewall);
    }
    e.adressen = netzwerkAdressen();
    e.geraet = geraeteKennung();
    e.geraeteName = computerName();
    e.vertrieb = Einstellung::lesen("vertrieb", "");
    return e;
}

std::vector<std::string> umgebungMit(const std::vector<std::string>& geerbt,
                                     const std::vector<std::pair<std::string, std::string>>& variablen) {
    std::vector<std::string> ergebnis;
    for (const std::string& eintrag : geerbt) {
        const std::string name = eintrag.substr(0, eintrag.find('='));
        const bool ersetzt = std::any_of(variablen.begin(), variablen.end(),
                                         [&name](const auto& variable) { return variable.first == name; });
        if (!ersetzt) {
            ergebnis.push_back(eintrag);
        }
    }
    for (const auto& [name, wert] : variablen) {
        ergebnis.push_back(name + "=" + wert);
    }
    return ergebnis;
}

std::vector<std::string> eigeneUmgebung() {
    std::vector<std::string> ergebnis;
    for (char** eintrag = environ; eintrag != nullptr && *eintrag != nullptr; ++eintrag) {
        ergebnis.emplace_back(*eintrag);
    }
    return ergebnis;
}

}  // namespace wh
