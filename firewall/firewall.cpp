#include "firewall/firewall.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "prozesse/prozess.h"
#include "prozesse/umgebung.h"
#include "storage/datei.h"
#include "storage/deskriptor.h"
#include "storage/pfade.h"
#include "storage/utf8.h"

namespace wh::Firewall {

const std::string werkzeug = "/usr/libexec/ApplicationFirewall/socketfilterfw";

namespace {

bool enthaeltEines(const std::string& text, std::initializer_list<const char*> teile) {
    const std::string kleinText = klein(text);
    return std::any_of(teile.begin(), teile.end(),
                       [&kleinText](const char* teil) { return kleinText.find(teil) != std::string::npos; });
}

std::string ersetzt(const std::string& text, char zeichen, const std::string& durch) {
    std::string ergebnis;
    for (char z : text) {
        if (z == zeichen) {
            ergebnis += durch;
        } else {
            ergebnis += z;
        }
    }
    return ergebnis;
}

}  // namespace

// pkexec answers 126 when the user dismissed the authentication and 127 when it was refused or failed; any
// other status is the command's own, and the command's outcome is judged by asking the tool afterwards.
bool mitPkexec(const std::string& befehl) {
    Prozess::Parameter parameter;
    parameter.programm = "/usr/bin/pkexec";
    parameter.argumente = {"/bin/sh", "-c", befehl};
    parameter.umgebung = eigeneUmgebung();
    // pkexec asks on the terminal when no graphical agent runs; it must stay in the terminal's foreground group.
    parameter.eigeneGruppe = false;
    int fehler = 0;
    std::optional<Prozess> prozess = Prozess::starten(parameter, fehler);
    if (!prozess) {
        return false;
    }
    prozess->abwarten();
    const int status = prozess->status();
    return status != 126 && status != 127;
}

std::string ausfuehren(const Zugang& zugang, const std::vector<std::string>& argumente) {
    int enden[2];
    if (::pipe2(enden, O_CLOEXEC) != 0) {
        return "";
    }
    Deskriptor lesen(enden[0]);
    Deskriptor schreiben(enden[1]);
    Prozess::Parameter parameter;
    parameter.programm = zugang.werkzeug;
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

bool ausgabeAn(const std::string& ausgabe) {
    return enthaeltEines(ausgabe, {"enabled", "state = 1", "aktiviert"});
}

bool ausgabeErlaubt(const std::string& ausgabe) {
    return enthaeltEines(ausgabe, {"permitted", "allowed", "erlaubt"});
}

bool an(const Zugang& zugang) {
    return ausgabeAn(ausfuehren(zugang, {"--getglobalstate"}));
}

bool freigegeben(const Zugang& zugang) {
    if (!an(zugang)) {
        return true;
    }
    return ausgabeErlaubt(ausfuehren(zugang, {"--getappblocked", Pfade::php()}));
}

bool freigeben(const Zugang& zugang) {
    if (!zugang.privilegiert(freigabeBefehl(zugang.werkzeug, Pfade::php()))) {
        return false;
    }
    return freigegeben(zugang);
}

std::string shellZitat(const std::string& text) {
    // Appended piece by piece: GCC 12 takes `"'" + string` (an insert at the front) for an overlapping copy.
    std::string zitat = "'";
    zitat += ersetzt(text, '\'', "'\\''");
    zitat += '\'';
    return zitat;
}

std::string freigabeBefehl(const std::string& werkzeug, const std::string& php) {
    const std::string zitiert = shellZitat(php);
    return werkzeug + " --add " + zitiert + " ; " + werkzeug + " --unblockapp " + zitiert;
}

std::string appleScriptText(const std::string& text) {
    return ersetzt(ersetzt(text, '\\', "\\\\"), '"', "\\\"");
}

std::string freigabeSkript(const std::string& befehl) {
    return "do shell script \"" + appleScriptText(befehl) + "\" with administrator privileges";
}

}  // namespace wh::Firewall
