/*
 * Turns the argument list into either nothing, which lets main go on to the platform, or a
 * finished answer whose texts main prints and whose status it returns. The number of arguments is
 * settled before their content, so the comparisons further down can read the first one without a
 * check.
 */
#include "app/befehlszeile.h"

#include "version.h"

namespace wh {

namespace {

constexpr const char* hilfe =
    "Aufruf: wettkampfhaus [--help | --version]\n"
    "\n"
    "Startet WettkampfHaus: den PHP-Server der Turnierverwaltung auf diesem Computer und ihr Fenster.\n"
    "Ein weiterer Aufruf holt das Fenster der laufenden Anwendung nach vorne.\n"
    "\n"
    "  --help     diese Hilfe zeigen\n"
    "  --version  die Version zeigen\n"
    "\n"
    "Daten: $XDG_DATA_HOME/WettkampfHaus (meist ~/.local/share/WettkampfHaus). Mehr in „man wettkampfhaus“.\n";

// The usage status of the shell's tools: a wrong call, not a failed run.
constexpr int aufruffehler = 2;

Befehlszeilenantwort fehler(const std::string& text) {
    return {aufruffehler, "", "wettkampfhaus: " + text + "\nMehr mit „wettkampfhaus --help“.\n"};
}

}  // namespace

std::optional<Befehlszeilenantwort> befehlszeileDeuten(const std::vector<std::string>& argumente) {
    if (argumente.empty()) {
        return std::nullopt;
    }
    // The first argument is not looked at yet: "--help --version" ends with status 2 and names
    // "--version" as the surplus one.
    if (argumente.size() > 1) {
        return fehler("überzähliges Argument „" + argumente[1] + "“");
    }
    if (argumente[0] == "--help") {
        return Befehlszeilenantwort{0, hilfe, ""};
    }
    if (argumente[0] == "--version") {
        return Befehlszeilenantwort{0, std::string("wettkampfhaus ") + appVersion + "\n", ""};
    }
    return fehler("unbekanntes Argument „" + argumente[0] + "“");
}

}  // namespace wh
