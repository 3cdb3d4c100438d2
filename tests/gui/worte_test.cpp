// The shell's texts with the words of the GTK backend: they name the Linux desktop's things, the status item by
// where its rows are at that moment, and the firewall that decides.
#include <gtest/gtest.h>

#include "firewall/regeln.h"
#include "helfer/texttafel.h"
#include "plattform/gtk/worte.h"
#include "storage/startport.h"

namespace wh::test {

namespace {

using Tafel = std::vector<std::pair<std::string, std::string>>;

// The texts that do not depend on where the status item is, then the ones that do, for each place.
Tafel linuxTexte(bool angezeigt) {
    // The place goes into three rows below: the remembered choice, the closed firewall and the
    // failed setup. With the item hidden, the first of them reads "Auswahl merken (änderbar im
    // Menü „WH“)". The WH in it has to match the name that the test hands to linuxWorte.
    const std::string ort = angezeigt ? "Statussymbol" : "Menü „WH“";
    // The order of the rows counts, because the test compares them with texttafel's by position. A
    // row added or moved there needs the same change here.
    return {
        {"Fenster, Zeile 2", "Minimieren"},
        {"Statusmenü, Zeile 9", "Datenordner im Dateimanager"},
        {"Schließen: Text", angezeigt ? "WettkampfHaus ganz beenden (alle Fenster schließen) oder im Hintergrund "
                                        "weiterlaufen lassen (Statussymbol in der Leiste)?"
                                      : "WettkampfHaus ganz beenden (alle Fenster schließen) oder im Hintergrund "
                                        "weiterlaufen lassen (ein neuer Start holt das Fenster zurück)?"},
        {"Schließen: Text im Netzwerk",
         "WettkampfHaus ist im Netzwerk freigegeben – Tablets und Handys sind ggf. noch verbunden. Läuft "
         "WettkampfHaus im Hintergrund weiter, bleiben sie verbunden."},
        {"Schließen: zweiter Knopf", "Im Hintergrund weiterlaufen"},
        {"Schließen: Merken", "Auswahl merken (änderbar im " + ort + ")"},
        {"Freigegeben, ohne Adresse", "Dieser Computer hat gerade keine Netzwerkadresse."},
        {"Freigegeben, Firewall zu",
         "Andere Geräte im selben WLAN öffnen: http://192.0.2.7:8765/\nDie Firewall hat WettkampfHaus noch nicht "
         "freigegeben – " +
             ort + " → „Firewall-Freigabe einrichten …“."},
        {"Nur lokal: Titel", "Nur noch auf diesem Computer"},
        {"Zweites Fenster",
         "Fenster auf den Beamer bzw. Fernseher ziehen, Turnier wählen, „Beamer-Ansicht“ öffnen und mit F11 auf "
         "Vollbild schalten."},
        {"Firewall: bereits frei", "WettkampfHaus ist in der Firewall (firewalld) bereits freigegeben."},
        {"Firewall: aus", "Die Firewall (firewalld) ist ausgeschaltet – es ist keine Freigabe nötig."},
        {"Firewall: Frage",
         "Die Firewall (firewalld) ist eingeschaltet. Damit Tablets, Handys und Fernseher im WLAN WettkampfHaus "
         "erreichen, muss sie es freigeben. Das System fragt gleich nach dem Administrator-Passwort."},
        {"Firewall: nicht eingerichtet",
         "Die Freigabe wurde nicht eingerichtet. Alternativ: im Terminal „sudo firewall-cmd --permanent "
         "--add-service=wettkampfhaus“ und danach „sudo firewall-cmd --reload“ eingeben. Später erneut: " +
             ort + " → „Firewall-Freigabe einrichten …“."},
        {"Computername", "Computer"},
    };
}

// Builds the table of texts once with the status item shown and once with it hidden, and compares
// each row's key and wording with linuxTexte.
TEST(LinuxWorte, DieTexteNennenDenLinuxDesktop) {
    const Firewall::Bereich vorgabe = Firewall::kandidaten(vorgabePort);
    // The default port's range is passed both as the only range in the list and as the default.
    // For this input the expected advice names the service, "--add-service=wettkampfhaus", and no
    // port numbers. These words are built once, as they take nothing from the status item's state.
    const Firewall::Worte firewalld =
        Firewall::worteFuer(Firewall::Art::Firewalld, std::vector<Firewall::Bereich>{vorgabe}, vorgabe);
    for (const bool angezeigt : {true, false}) {
        const Tafel ist = texttafel(plattform::gtk::linuxWorte("WH"), firewalld, angezeigt);
        const Tafel soll = linuxTexte(angezeigt);
        // An ASSERT, since the loop runs to the size of one table and indexes the other with it:
        // with a row missing in the expected table, going on would read past its end.
        ASSERT_EQ(ist.size(), soll.size());
        for (std::size_t i = 0; i < ist.size(); ++i) {
            EXPECT_EQ(ist[i].first, soll[i].first);
            // The message adds the row's key and the state of the status item, so a failure reads
            // for example "Computername, verborgen" and shows which of the two passes it came
            // from.
            EXPECT_EQ(ist[i].second, soll[i].second) << ist[i].first << (angezeigt ? ", angezeigt" : ", verborgen");
        }
    }
}

}  // namespace

}  // namespace wh::test
