/*
 * Converts what a toolkit reports into the seam's own types, by plain functions that keep nothing
 * between calls. Only the function returned by `einmal` carries state, in the holder that the
 * header's template shares among its copies.
 */
#include "plattform/zuordnung.h"

#include <variant>

namespace wh::plattform {

int knopfAntwort(int antwort, std::size_t knoepfe) {
    // One past the last button's code: three buttons accept ersterKnopf to ersterKnopf + 2, and
    // none makes the range empty, so any answer becomes abgebrochen.
    const int letzter = ersterKnopf + static_cast<int>(knoepfe);
    return antwort >= ersterKnopf && antwort < letzter ? antwort : abgebrochen;
}

Dateiwahl dateiwahl(bool gewaehlt, std::vector<std::string> pfade) {
    if (!gewaehlt || pfade.empty()) {
        return std::nullopt;
    }
    return pfade;
}

std::optional<std::string> textOderNichts(const char* text) {
    // The null test must come first, as the second one reads through the pointer.
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return text;
}

std::function<void()> einmal(std::function<void()> antworten) {
    // The template needs a value to pass, so an empty monostate fills in, both for a call and for
    // the release without one.
    std::function<void(std::monostate)> mitWert =
        einmal<std::monostate>([antworten = std::move(antworten)](std::monostate) { antworten(); }, {});
    return [mitWert] { mitWert({}); };
}

Aktionsziel aktionsziel(StandardAktion aktion) {
    switch (aktion) {
        case StandardAktion::Ueber:
        case StandardAktion::Ausblenden:
            return Aktionsziel::Anwendung;
        case StandardAktion::Beenden:
            return Aktionsziel::Beenden;
        case StandardAktion::Widerrufen:
        case StandardAktion::Wiederholen:
        case StandardAktion::Ausschneiden:
        case StandardAktion::Kopieren:
        case StandardAktion::Einsetzen:
        case StandardAktion::AllesAuswaehlen:
            return Aktionsziel::Bearbeitung;
        case StandardAktion::Vollbild:
        case StandardAktion::Miniaturisieren:
        case StandardAktion::Schliessen:
        case StandardAktion::Vergroessern:
        case StandardAktion::Verkleinern:
        case StandardAktion::Originalgroesse:
        case StandardAktion::Drucken:
        case StandardAktion::Suchen:
            return Aktionsziel::Schluesselfenster;
    }
    // Reached only by a value that no case lists; without a default, compilers can warn of an
    // action missing above.
    return Aktionsziel::Schluesselfenster;
}

}  // namespace wh::plattform
