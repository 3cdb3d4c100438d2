#include "server/startvertrag.h"

namespace wh {

namespace {

std::string verbunden(const std::vector<std::string>& teile) {
    std::string ergebnis;
    for (const std::string& teil : teile) {
        // Tests the result, not the position, so leading empty parts leave no comma: "" and "a"
        // give "a", while "a" and "" give "a,".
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
    // Stays empty while sharing is off, which keeps that case apart from "0"; with sharing on, a
    // state without a value counts as "0".
    std::string firewall;
    if (e.netzwerk) {
        firewall = e.freigegeben.value_or(false) ? "1" : "0";
    }
    v.variablen = {
        {"WH_DESKTOP", "1"},
        // The web application reads this value as part of the launch contract, and another one could change what
        // it does; the shell's own texts name the desktop it runs on through the platform's words instead.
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

}  // namespace wh
