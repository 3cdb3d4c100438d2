/*
 * Calls the shell's own builders for menus, dialogs and notices with the given words and pairs
 * each resulting string with a fixed German label. The menus get empty commands, since only their
 * titles are read.
 */
#include "helfer/texttafel.h"

#include "app/menues.h"
#include "app/regeln.h"
#include "app/texte.h"

namespace wh::test {

namespace {

// Counts from 0 while the labels count from 1: index 8 is "Zeile 9".
std::string zeile(const plattform::Menue& menue, std::size_t index) {
    return menue.punkte.at(index).titel;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> texttafel(const plattform::Worte& worte,
                                                           const Firewall::Worte& firewall, bool angezeigt) {
    const texte::Statusort& ort = texte::statusort(worte, angezeigt);
    // The table reads haupt.at(3), the fourth menu, so a menu inserted before it shifts that row;
    // with fewer than four, at() throws.
    const std::vector<plattform::Menue> haupt = hauptmenue(Befehle{}, worte);
    const plattform::Menue status = statusmenue(Befehle{}, false, true, worte);
    // The two questions differ only in the first argument. The table takes the text of both, but
    // the second button and the suppression text from this one alone.
    const plattform::Alarm frage = schliessenDialog(false, worte, ort);
    const plattform::Alarm frageImNetz = schliessenDialog(true, worte, ort);
    return {
        {"Fenster, Zeile 2", zeile(haupt.at(3), 1)},
        {"Statusmenü, Zeile 9", zeile(status, 8)},
        {"Schließen: Text", frage.information},
        {"Schließen: Text im Netzwerk", frageImNetz.information},
        {"Schließen: zweiter Knopf", frage.knoepfe.at(1)},
        {"Schließen: Merken", frage.unterdrueckung.value_or("")},
        {"Freigegeben, ohne Adresse", freigabeNachricht({}, 8765, false, worte, ort)},
        {"Freigegeben, Firewall zu", freigabeNachricht({"192.0.2.7"}, 8765, false, worte, ort)},
        {"Nur lokal: Titel", texte::nurNochHierTitel(worte)},
        {"Zweites Fenster", texte::zweitesFensterHinweis(worte)},
        {"Firewall: bereits frei", texte::firewallBereitsFreigegeben(firewall)},
        {"Firewall: aus", texte::firewallAusgeschaltet(firewall)},
        {"Firewall: Frage", texte::firewallFrage(firewall)},
        {"Firewall: nicht eingerichtet", texte::firewallNichtEingerichtet(firewall, ort)},
        {"Computername", worte.computer},
    };
}

}  // namespace wh::test
