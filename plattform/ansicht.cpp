/*
 * Computes zoom levels, the find bar's text and the steps of closing a window as pure functions.
 * State that must last between calls, the scroll rest and the pending close, goes in as an
 * argument and comes back in the result, so the caller has to store it each time.
 */
#include "plattform/ansicht.h"

#include <algorithm>
#include <cmath>

namespace wh::plattform {

double zoomstufe(double aktuell, Zoomschritt schritt) {
    // A level that the view reports back may differ from the one it was given in its last digits.
    constexpr double ungenau = 1e-3;
    switch (schritt) {
        case Zoomschritt::Original:
            return 1.0;
        case Zoomschritt::Groesser:
            for (double stufe : zoomstufen) {
                if (stufe > aktuell + ungenau) {
                    return stufe;
                }
            }
            // A level already above the largest stays where it is: 3.5 is not pulled down to 3.0.
            return std::fmax(aktuell, zoomstufen[std::size(zoomstufen) - 1]);
        case Zoomschritt::Kleiner:
            // The index runs from the size down to 1 and is used less one, since an unsigned
            // counter cannot go below zero.
            for (auto i = std::size(zoomstufen); i > 0; --i) {
                if (zoomstufen[i - 1] < aktuell - ungenau) {
                    return zoomstufen[i - 1];
                }
            }
            return std::fmin(aktuell, zoomstufen[0]);
    }
    return aktuell;
}

Rollzoom rollzoom(double rest, double delta) {
    const double summe = rest + delta;
    // Cuts towards zero in both directions: rest 0.6 plus delta 0.7 gives 1.3, so one level
    // smaller and a rest of 0.3.
    const double ganze = std::trunc(summe);
    // More steps than there are levels would change nothing.
    constexpr auto grenze = static_cast<double>(std::size(zoomstufen));
    // Clamped before the cast, because a double outside int's range has no defined conversion. The
    // rest uses the unclamped value, so surplus steps are dropped, not carried over.
    return {-static_cast<int>(std::clamp(ganze, -grenze, grenze)), summe - ganze};
}

std::string trefferText(unsigned anzahl, unsigned hoechstens) {
    if (anzahl == 0) {
        return "Keine Treffer";
    }
    // With a limit of 1000, exactly 1000 is still told as a number; 1001 becomes "Mehr als 1000
    // Treffer".
    if (anzahl > hoechstens) {
        return "Mehr als " + std::to_string(hoechstens) + " Treffer";
    }
    return std::to_string(anzahl) + " Treffer";
}

Schliessschritt schliessSchritt(bool unterwegs, Schliessereignis ereignis) {
    switch (ereignis) {
        case Schliessereignis::Gewuenscht:
            return {true, Schliessfolge::SeiteFragen};
        case Schliessereignis::GewuenschtOhneAntwort:
            return {false, Schliessfolge::Schliessen};
        case Schliessereignis::SeiteLaesstLos:
            // The same report has two meanings, and only the kept flag tells them apart: the end
            // of the user's close, or the page closing itself.
            return {false, unterwegs ? Schliessfolge::Schliessen : Schliessfolge::SeiteSchliesst};
        case Schliessereignis::Verlassen:
            // The view tells next that the page let go.
            return {unterwegs, Schliessfolge::SeiteVerlassen};
        case Schliessereignis::Bleiben:
        case Schliessereignis::Unbeantwortet:
            return {false, Schliessfolge::SeiteBleibt};
        case Schliessereignis::ProzessEnde:
            return {false, Schliessfolge::Keine};
    }
    return {unterwegs, Schliessfolge::Keine};
}

}  // namespace wh::plattform
