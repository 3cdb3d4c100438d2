/*
 * Builds the main menu bar and the status menu as plain rows, which the Starter hands to the
 * platform. A row carries either a StandardAktion, which the platform carries out, or a callback
 * from Befehle, which leads back into the Starter. Small helpers fill the rows, so that the two
 * tables read like the menus themselves. Nothing is kept here between calls: check marks show the
 * state at the time of building, and the Starter changes them later through the status item.
 */
#include "app/menues.h"

#include <utility>

#include "app/texte.h"

namespace wh {

namespace {

using plattform::Menuezeile;
using plattform::StandardAktion;
using plattform::Taste;

Menuezeile trenner() {
    Menuezeile punkt;
    punkt.trenner = true;
    return punkt;
}

// A row without a callback: only the StandardAktion says what it does. The default Taste leaves it
// without a shortcut.
Menuezeile standard(std::string titel, StandardAktion aktion, Taste taste = {}) {
    Menuezeile punkt;
    punkt.titel = std::move(titel);
    punkt.aktion = aktion;
    punkt.taste = taste;
    return punkt;
}

// The callback is taken by value and moved into the row, so the menu owns its copy. The Starter
// relies on this when it passes a temporary Befehle.
Menuezeile befehl(std::string titel, std::function<void()> aktion, Taste taste = {}) {
    Menuezeile punkt;
    punkt.titel = std::move(titel);
    punkt.aktion = std::move(aktion);
    punkt.taste = taste;
    return punkt;
}

// A command row with a check mark. `an` is only the first state, and choosing the row does not
// flip it here: the Starter finds the row again by `schluessel` and sets the mark once it has
// changed the setting. Two such rows in one menu therefore need different keys.
Menuezeile schalter(std::string titel, std::function<void()> aktion, bool an, std::string schluessel) {
    Menuezeile punkt = befehl(std::move(titel), std::move(aktion));
    punkt.zustand = an;
    punkt.schluessel = std::move(schluessel);
    return punkt;
}

}  // namespace

std::vector<plattform::Menue> hauptmenue(const Befehle& befehle, const plattform::Worte& worte) {
    std::vector<plattform::Menue> menues;

    // The application menu has no title of its own: the platform shows the application's name.
    menues.push_back({"",
                      {
                          standard("Über WettkampfHaus", StandardAktion::Ueber),
                          trenner(),
                          standard("WettkampfHaus ausblenden", StandardAktion::Ausblenden, {'h'}),
                          trenner(),
                          standard("WettkampfHaus beenden", StandardAktion::Beenden, {'q'}),
                      }});

    // Editing goes to the key window's web view, which answers these actions itself.
    menues.push_back({"Bearbeiten",
                      {
                          standard("Widerrufen", StandardAktion::Widerrufen, {'z'}),
                          standard("Wiederholen", StandardAktion::Wiederholen, {'Z'}),
                          trenner(),
                          standard("Ausschneiden", StandardAktion::Ausschneiden, {'x'}),
                          standard("Kopieren", StandardAktion::Kopieren, {'c'}),
                          standard("Einsetzen", StandardAktion::Einsetzen, {'v'}),
                          standard("Alles auswählen", StandardAktion::AllesAuswaehlen, {'a'}),
                          // What a browser window gives besides: the find bar over the key window's page.
                          trenner(),
                          standard("Suchen …", StandardAktion::Suchen, {'f'}),
                      }});

    // The 5 in the shortcut of "Neu laden" is the function key. The `true` for "Vollbild" keeps
    // its 'f' apart from the 'f' of "Suchen …" in the menu before; without it both rows would
    // claim the same shortcut.
    menues.push_back({"Darstellung",
                      {
                          // F5 reloads too, as in every browser.
                          befehl("Neu laden", befehle.neuLaden, {'r', false, 5}),
                          standard("Vollbild", StandardAktion::Vollbild, {'f', true}),
                          // The zoom of the key window alone; the projector's window is where it matters.
                          trenner(),
                          standard("Vergrößern", StandardAktion::Vergroessern, {'+'}),
                          standard("Verkleinern", StandardAktion::Verkleinern, {'-'}),
                          standard("Originalgröße", StandardAktion::Originalgroesse, {'0'}),
                      }});

    // Built as a variable of its own, unlike the other menus, because its flag has to be set
    // before it moves into the list.
    plattform::Menue fenster{"Fenster",
                             {
                                 befehl("Zweites Fenster (Beamer/Fernseher)", befehle.zweitesFenster, {'n'}),
                                 standard(worte.minimieren, StandardAktion::Miniaturisieren, {'m'}),
                                 standard("Schließen", StandardAktion::Schliessen, {'w'}),
                                 // The key window's page through the system's print dialog.
                                 trenner(),
                                 standard("Drucken …", StandardAktion::Drucken, {'p'}),
                             }};
    // Marks the menu by a flag, so that the platform need not recognise it by its German title.
    fenster.fenstermenue = true;
    menues.push_back(std::move(fenster));
    return menues;
}

// `netzwerk` and `fragen` are read once, for the first check marks. The shortcut for the second
// window stands only in the main menu; here just the row for quitting has one.
plattform::Menue statusmenue(const Befehle& befehle, bool netzwerk, bool fragen, const plattform::Worte& worte) {
    plattform::Menue menue;
    menue.titel = statusTitel;
    // The Starter looks up both switch rows by their keys as soon as the status item exists, so a
    // row dropped here must go there too.
    menue.punkte = {
        befehl("WettkampfHaus öffnen", befehle.oeffnen),
        befehl("Öffentliche Seite ansehen", befehle.oeffentlich),
        befehl("Zweites Fenster (Beamer/Fernseher)", befehle.zweitesFenster),
        trenner(),
        schalter("Im Netzwerk freigeben (Tablets & Handys)", befehle.netzwerkUmschalten, netzwerk, netzSchluessel),
        befehl("Firewall-Freigabe einrichten …", befehle.firewallMenue),
        befehl("Adressen für andere Geräte", befehle.adressen),
        befehl("Im Browser öffnen", befehle.imBrowser),
        befehl(texte::datenordnerZeile(worte), befehle.datenordner),
        befehl("Passwort zurücksetzen …", befehle.passwortZuruecksetzen),
        schalter("Beim Schließen des Fensters fragen", befehle.fragenUmschalten, fragen, fragenSchluessel),
        trenner(),
        // Quitting takes the application's own path, so the server is stopped on the way out.
        standard("WettkampfHaus beenden", StandardAktion::Beenden, {'q'}),
    };
    return menue;
}

}  // namespace wh
