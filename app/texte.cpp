/*
 * Builds German interface sentences by joining fixed text with the desktop's and the firewall's
 * own words. The functions keep no state and can be called in any order; callers pass in the word
 * sets, and where a sentence points to a menu, usually the place that statusort picked. The fixed
 * text around a word settles its grammar, so a new word set has to fit every sentence that uses
 * it.
 */
#include "app/texte.h"

namespace wh::texte {

namespace {

// The words begin with a small letter inside a sentence; at a sentence's or a button's start the first letter is
// a capital. The words' first letters are ASCII.
std::string gross(std::string text) {
    // The range check leaves empty text, capitals and the bytes of an umlaut as they are.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') {
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    }
    return text;
}

}  // namespace

// The result refers into `worte` and is no copy, so `worte` must outlive it.
const Statusort& statusort(const plattform::Worte& worte, bool angezeigt) {
    return angezeigt ? worte.angezeigt : worte.verborgen;
}

std::string datenordnerZeile(const plattform::Worte& worte) {
    return "Datenordner im " + worte.dateimanager;
}

std::string schliessenInformation(const plattform::Worte& worte, const Statusort& ort, bool netzwerk) {
    // With sharing on, the text warns about connected devices and `ort` goes unused.
    if (netzwerk) {
        return "WettkampfHaus ist im Netzwerk freigegeben – Tablets und Handys sind ggf. noch verbunden. "
               "Läuft WettkampfHaus " +
               worte.hintergrund + " weiter, bleiben sie verbunden.";
    }
    return "WettkampfHaus ganz beenden (alle Fenster schließen) oder " + worte.hintergrundFrage +
           " weiterlaufen lassen (" + ort.zurueck + ")?";
}

std::string weiterlaufenKnopf(const plattform::Worte& worte) {
    // A `hintergrund` of "im Hintergrund" would give "Im Hintergrund weiterlaufen".
    return gross(worte.hintergrund) + " weiterlaufen";
}

std::string auswahlMerken(const Statusort& ort) {
    return "Auswahl merken (änderbar im " + ort.menue + ")";
}

std::string keineAdresse(const plattform::Worte& worte) {
    // "Dieser" here and "diesem" in nurNochHierTitel need a masculine or, for the latter, neuter
    // noun; masculine fits both.
    return "Dieser " + worte.computer + " hat gerade keine Netzwerkadresse.";
}

std::string nochNichtFreigegeben(const Statusort& ort) {
    // `menue` follows a dash here but "im" in auswahlMerken, so it must carry no article.
    return "Die Firewall hat WettkampfHaus noch nicht freigegeben – " + ort.menue +
           " → „Firewall-Freigabe einrichten …“.";
}

std::string nurNochHierTitel(const plattform::Worte& worte) {
    return "Nur noch auf diesem " + worte.computer;
}

std::string zweitesFensterHinweis(const plattform::Worte& worte) {
    return "Fenster auf den Beamer bzw. Fernseher ziehen, Turnier wählen, „Beamer-Ansicht“ öffnen und mit " +
           worte.vollbildtaste + " auf Vollbild schalten.";
}

plattform::Beschriftungen beschriftungen() {
    // Designated initializers must keep the order in which the struct declares its fields.
    return {.drucken = "Drucken",
            .oeffnen = "Öffnen",
            .abbrechen = "Abbrechen",
            .suchen = "Suchen",
            .suchleisteSchliessen = "Suchleiste schließen",
            .vollbild = "Ein Fenster steht im Vollbild"};
}

std::string firewallBereitsFreigegeben(const Firewall::Worte& firewall) {
    return "WettkampfHaus ist in der " + firewall.name + " bereits freigegeben.";
}

std::string firewallAusgeschaltet(const Firewall::Worte& firewall) {
    return "Die " + firewall.name + " ist ausgeschaltet – es ist keine Freigabe nötig.";
}

std::string firewallFrage(const Firewall::Worte& firewall) {
    return "Die " + firewall.name +
           " ist eingeschaltet. Damit Tablets, Handys und Fernseher im WLAN WettkampfHaus erreichen, muss sie es "
           "freigeben. " +
           firewall.system + " fragt gleich nach dem Administrator-Passwort.";
}

std::string firewallNichtEingerichtet(const Firewall::Worte& firewall, const Statusort& ort) {
    // `vonHand` is followed by a full stop, so it must not end with one.
    return "Die Freigabe wurde nicht eingerichtet. Alternativ: " + firewall.vonHand + ". Später erneut: " + ort.menue +
           " → „Firewall-Freigabe einrichten …“.";
}

}  // namespace wh::texte
