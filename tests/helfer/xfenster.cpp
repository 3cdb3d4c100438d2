/*
 * Runs xprop, xwininfo and xdotool and parses what they print. A query that yields nothing usable
 * mostly ends as an empty string, nullopt or a zero rectangle. The frame calculation joins two
 * tools: the inner rectangle from xwininfo and the border widths from xprop. Only the search for a
 * visible window polls; the other queries ask once.
 */
#include "helfer/xfenster.h"

#include <cctype>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

// The whole numbers in a text, in their order.
std::vector<long> zahlen(const std::string& text) {
    std::vector<long> werte;
    std::string zahl;
    // The added space closes a number at the very end, which would otherwise be lost.
    for (char c : text + " ") {
        // A minus counts only at the start of a number: "-5" gives -5, "3-5" gives 3 and 5.
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 || (c == '-' && zahl.empty())) {
            zahl += c;
        } else if (!zahl.empty() && zahl != "-") {
            werte.push_back(std::stol(zahl));
            zahl.clear();
        } else {
            zahl.clear();
        }
    }
    return werte;
}

}  // namespace

std::string text(const Flaeche& f) {
    return std::to_string(f.breite) + "x" + std::to_string(f.hoehe) + "+" + std::to_string(f.x) + "+" +
           std::to_string(f.y);
}

std::string eigenschaft(const std::string& fenster, const std::string& name) {
    const auto e = fenster == "root" ? befehl({"xprop", "-root", name}) : befehl({"xprop", "-id", fenster, name});
    if (!e) {
        return {};
    }
    // xprop prints no "=" for a property that is not set, so that case gives an empty string.
    const auto gleich = e->ausgabe.find('=');
    return gleich == std::string::npos ? std::string{} : e->ausgabe.substr(gleich + 1);
}

std::optional<Flaeche> ohneRahmen(const std::string& fenster) {
    const auto e = befehl({"xwininfo", "-id", fenster});
    if (!e) {
        return std::nullopt;
    }
    auto wert = [&](const std::string& schluessel) -> long {
        const auto stelle = e->ausgabe.find(schluessel);
        // std::stol skips the blanks after the label; a missing label gives -1.
        return stelle == std::string::npos ? -1 : std::stol(e->ausgabe.substr(stelle + schluessel.size()));
    };
    return Flaeche{wert("Absolute upper-left X:"), wert("Absolute upper-left Y:"), wert("Width:"), wert("Height:")};
}

std::optional<Flaeche> mitRahmen(const std::string& fenster) {
    const std::optional<Flaeche> innen = ohneRahmen(fenster);
    // left, right, top, bottom
    const std::vector<long> rand = zahlen(eigenschaft(fenster, "_NET_FRAME_EXTENTS"));
    if (!innen || rand.size() != 4) {
        return std::nullopt;
    }
    // An inner 800x600+10+30 with extents 1, 1, 20, 5 becomes 802x625+9+10.
    return Flaeche{innen->x - rand[0], innen->y - rand[2], innen->breite + rand[0] + rand[1],
                   innen->hoehe + rand[2] + rand[3]};
}

Flaeche arbeitsflaeche() {
    const std::vector<long> w = zahlen(eigenschaft("root", "_NET_WORKAREA"));
    // The property holds four numbers per virtual desktop; the first four belong to the first one.
    return w.size() >= 4 ? Flaeche{w[0], w[1], w[2], w[3]} : Flaeche{};
}

std::string aktivesFenster() {
    const auto e = befehl({"xdotool", "getactivewindow"});
    return gelungen(e) ? e->ausgabe.substr(0, e->ausgabe.find('\n')) : std::string{};
}

std::optional<std::string> sichtbaresFensterAbwarten(const std::vector<std::string>& merkmal) {
    std::vector<std::string> suche = {"xdotool", "search", "--onlyvisible"};
    suche.insert(suche.end(), merkmal.begin(), merkmal.end());
    std::optional<std::string> gefunden;
    warten(
        [&] {
            const auto e = befehl(suche);
            if (e && !e->ausgabe.empty()) {
                // xdotool prints one window per line, and only the first is kept. If the wait runs
                // out, the result stays nullopt.
                gefunden = e->ausgabe.substr(0, e->ausgabe.find('\n'));
            }
            return gefunden.has_value();
        },
        wartegrenze, 50ms);
    return gefunden;
}

}  // namespace wh::test
