/*
 * Translates between the shell's plain values and what the user reads or the disk holds. For each
 * question, one function builds the dialog and a partner reads the answer by the button's
 * position, so the order of the buttons is a contract between the two. The Starter shows the
 * dialogs, stores the choices and opens the URLs; the functions here do none of that. The close
 * choice also makes a round trip through its stored text.
 */
#include "app/regeln.h"

#include <cerrno>
#include <cstring>

#include "app/texte.h"

namespace wh {

Schliessen schliessenDeuten(const std::string& wert) {
    if (wert == "fragen") {
        return Schliessen::Fragen;
    }
    if (wert == "beenden") {
        return Schliessen::Beenden;
    }
    // Unknown text ends here as well, so a damaged setting keeps the server running instead of
    // ending it.
    return Schliessen::Leiste;
}

std::string schliessenWert(Schliessen wahl) {
    switch (wahl) {
        case Schliessen::Fragen:
            return "fragen";
        case Schliessen::Beenden:
            return "beenden";
        // Named although it only leaves the switch, so that the compiler can warn when a new
        // choice has no case. The texts must match those in schliessenDeuten, or a remembered
        // answer would come back as a different one.
        case Schliessen::Leiste:
            break;
    }
    return "leiste";
}

plattform::Alarm schliessenDialog(bool netzwerk, const plattform::Worte& worte,
                                  const plattform::Worte::Statusort& ort) {
    plattform::Alarm alarm;
    alarm.nachricht = "WettkampfHaus schließen?";
    alarm.information = texte::schliessenInformation(worte, ort, netzwerk);
    // schliessenAntwort reads these by position: the first quits, the second keeps running, the
    // third changes nothing. Reordering them here alone would swap the meanings.
    alarm.knoepfe = {"Ganz beenden", texte::weiterlaufenKnopf(worte), "Abbrechen"};
    alarm.unterdrueckung = texte::auswahlMerken(ort);
    return alarm;
}

std::optional<Schliessen> schliessenAntwort(const plattform::AlarmAntwort& antwort) {
    if (antwort.knopf == plattform::ersterKnopf) {
        return Schliessen::Beenden;
    }
    if (antwort.knopf == plattform::ersterKnopf + 1) {
        return Schliessen::Leiste;
    }
    // "Abbrechen", and a dialog that ended without a button (Escape, its window closed): the user chose
    // nothing, so nothing is stored and the window stays.
    return std::nullopt;
}

// Quitting is the second button here, but the first in schliessenDialog, so the answer of one
// dialog must not be read with the other's function.
plattform::Alarm beendenDialog(std::size_t laufend) {
    plattform::Alarm alarm;
    alarm.nachricht = "Downloads laufen noch";
    alarm.information = laufend == 1
                            ? "1 Download läuft noch. Beim Beenden wird er abgebrochen und seine Datei gelöscht."
                            : std::to_string(laufend) +
                                  " Downloads laufen noch. Beim Beenden werden sie abgebrochen und ihre Dateien "
                                  "gelöscht.";
    // The first button is the default: Return keeps the downloads.
    alarm.knoepfe = {"Abbrechen", "Trotzdem beenden"};
    return alarm;
}

bool beendenAntwort(const plattform::AlarmAntwort& antwort) {
    // Escape or a closed dialog chose nothing: the application keeps running.
    return antwort.knopf == plattform::ersterKnopf + 1;
}

plattform::Mitteilung weiterlaufenMitteilung() {
    plattform::Mitteilung mitteilung;
    mitteilung.titel = "WettkampfHaus läuft weiter";
    mitteilung.text =
        "WettkampfHaus läuft im Hintergrund weiter; Tablets und Handys bleiben verbunden. "
        "„WettkampfHaus öffnen“ holt das Fenster zurück.";
    // The text above quotes this label, so the two change together. The action stays unset here;
    // the Starter adds it before showing the notification.
    mitteilung.knopf = "WettkampfHaus öffnen";
    return mitteilung;
}

// Only the first address is shown, so the order of the list matters. Without an address the
// firewall state is not mentioned, since there is nothing to reach yet.
std::string freigabeNachricht(const std::vector<std::string>& adressen, std::uint16_t port, bool freigegeben,
                              const plattform::Worte& worte, const plattform::Worte::Statusort& ort) {
    if (adressen.empty()) {
        return texte::keineAdresse(worte);
    }
    std::string nachricht =
        "Andere Geräte im selben WLAN öffnen: http://" + adressen.front() + ":" + std::to_string(port) + "/";
    if (!freigegeben) {
        nachricht += "\n" + texte::nochNichtFreigegeben(ort);
    }
    return nachricht;
}

std::string dateiUrl(const std::string& pfad) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // The loop works on bytes, not characters: "ü" in UTF-8 is C3 BC and becomes "%C3%BC". The
    // type must be unsigned, because a negative char would index outside `hex` below. A "%" in the
    // path is encoded too, as "%25", so it is not taken for an escape.
    for (unsigned char c : pfad) {
        const bool unreserviert = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                  c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (unreserviert) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0x0F];
        }
    }
    return url;
}

std::string schreibgrund(int fehler) {
    switch (fehler) {
        case ENOSPC:
            return "Auf dem Datenträger ist kein Platz mehr.";
        case EDQUOT:
            return "Der Speicherplatz, der diesem Benutzer zusteht (Quota), ist aufgebraucht.";
        case EFBIG:
            return "Die Datei darf nicht größer werden.";
        case EROFS:
            return "Der Datenträger ist schreibgeschützt.";
        case EACCES:
        case EPERM:
            return "Es fehlen die Rechte zum Schreiben.";
        case EIO:
            return "Der Datenträger meldet einen Lese- oder Schreibfehler.";
        default:
            break;
    }
    // strerror may reuse its buffer at a later call; the text is copied into the string at once.
    return "Fehler " + std::to_string(fehler) + " (" + std::strerror(fehler) + ").";
}

std::string schreibfehlerNachricht(const std::vector<std::pair<std::string, int>>& dateien,
                                   const std::string& portDatei) {
    std::string text = "WettkampfHaus kann nicht in seinen Datenordner schreiben.";
    for (const auto& [pfad, fehler] : dateien) {
        text += "\n\n" + pfad + ": " + schreibgrund(fehler) + " ";
        // Any path other than `portDatei` is taken for the log. The comparison is by exact text,
        // so the caller must pass the same spelling in both places.
        text += pfad == portDatei ? "Ein zweiter Start von WettkampfHaus findet den laufenden Server deshalb nicht."
                                  : "Das Protokoll bleibt deshalb leer.";
    }
    return text +
           "\n\nDieses Fenster und der Server laufen weiter, aber auch die Web-Anwendung kann ihre Daten womöglich "
           "nicht speichern. Bitte Platz auf dem Datenträger schaffen.";
}

// The token is inserted without escaping, so it must hold no quote or backslash; the hexadecimal
// digits of passwortToken meet this. Token "ab" with time 5 gives {"token":"ab","zeit":5}. The
// Starter passes whole seconds since the system clock's epoch.
std::string tokenInhalt(const std::string& token, std::int64_t zeit) {
    return R"({"token":")" + token + R"(","zeit":)" + std::to_string(zeit) + "}";
}

}  // namespace wh
