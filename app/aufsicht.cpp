/*
 * Turns times, counts and addresses into the supervision's decisions and its German texts, without
 * reading a clock or keeping state. The Starter holds the Ausfallfolge, passes it through
 * ausfallZaehlen at an end and gives the resulting count to neustartPause. The two text functions
 * take the connection accepted last, which may be absent.
 */
#include "app/aufsicht.h"

#include <array>

namespace wh {

Ausfallfolge ausfallZaehlen(const Ausfallfolge& bisher, Zeitpunkt jetzt) {
    // The gap counts from the latest end, not from the first: ends at 0, 50 and 100 s are one
    // episode of three, and one at 160 s opens the next. The zero test comes first because an
    // empty record's `letzter` is only the clock's epoch, which can lie less than a minute back.
    if (bisher.anzahl == 0 || jetzt - bisher.letzter >= ruhigeMinute) {
        return {1, jetzt, jetzt};
    }
    return {bisher.anzahl + 1, bisher.beginn, jetzt};
}

std::chrono::milliseconds neustartPause(std::size_t anzahl) {
    using std::chrono::milliseconds;
    static constexpr std::array<milliseconds, 6> pausen{milliseconds{200},  milliseconds{500},  milliseconds{1000},
                                                        milliseconds{2000}, milliseconds{5000}, milliseconds{10000}};
    // A count of 0 is treated like 1, since subtracting from it would wrap around. Count 4 takes
    // index 3, so 2 s; count 9 is capped at index 5, so 10 s.
    return pausen[std::min(anzahl == 0 ? 0 : anzahl - 1, pausen.size() - 1)];
}

bool haengt(Zeitpunkt zuletztLebendig, Zeitpunkt jetzt, bool erschoepft) {
    // A long request keeps the single-threaded server from answering too; only a server without a free
    // descriptor waits for ever.
    return erschoepft && jetzt - zuletztLebendig >= antwortGrenze;
}

bool vomNetzwerk(const std::string& adresse) {
    return !adresse.empty() && !adresse.starts_with("127.") && adresse != "[::1]" && adresse != "::1";
}

std::string ausfallNachricht(bool haengend, const std::optional<std::string>& adresse) {
    // `netz` implies that `adresse` holds a value, so both branches below may dereference it.
    const bool netz = adresse && vomNetzwerk(*adresse);
    std::string text;
    if (haengend) {
        text = netz ? "Der PHP-Server hat nicht mehr geantwortet, weil zu viele Verbindungen aus dem Netzwerk "
                      "gleichzeitig offen waren (zuletzt von " +
                          *adresse + ")."
                    : "Der PHP-Server hat nicht mehr geantwortet, weil zu viele Verbindungen gleichzeitig offen "
                      "waren.";
    } else {
        text = netz ? "Anfragen aus dem Netzwerk beenden den PHP-Server immer wieder, zuletzt eine Anfrage von " +
                          *adresse + "."
                    : "Der PHP-Server beendet sich immer wieder.";
    }
    return text +
           " WettkampfHaus startet ihn jedes Mal von selbst neu; Tablets und Handys verbinden sich danach wieder.";
}

std::string ausfallZeile(const std::string& ende, const std::optional<std::string>& adresse) {
    std::string zeile = "PHP hat sich beendet (" + ende + ")";
    if (adresse) {
        zeile += ", zuletzt angenommene Verbindung von " + *adresse;
    }
    return zeile + ".";
}

}  // namespace wh
