// The texts that name the desktop: with the words of the desktop they were written for they read exactly as written,
// and the firewall's words on Linux name the firewall that decides and what its administrator types. The words of the
// backend's own panels and controls come from here too, and no backend spells one of them.
#include "app/texte.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "firewall/regeln.h"
#include "helfer/helfer.h"
#include "helfer/macworte.h"
#include "helfer/texttafel.h"
#include "storage/startport.h"

namespace wh {
namespace {

using Tafel = std::vector<std::pair<std::string, std::string>>;

// The rows stand in the order in which test::texttafel() has to deliver them, because
// vergleichen() pairs them by position. A new text needs its row at the same place in both tables,
// label included.
const Tafel macTexte = {
    {"Fenster, Zeile 2", "Im Dock ablegen"},
    {"Statusmenü, Zeile 9", "Datenordner im Finder"},
    {"Schließen: Text",
     "WettkampfHaus ganz beenden (alle Fenster schließen) oder oben in der Menüleiste weiterlaufen lassen (Symbol "
     "neben der Uhr)?"},
    {"Schließen: Text im Netzwerk",
     "WettkampfHaus ist im Netzwerk freigegeben – Tablets und Handys sind ggf. noch verbunden. Läuft WettkampfHaus in "
     "der Menüleiste weiter, bleiben sie verbunden."},
    {"Schließen: zweiter Knopf", "In der Menüleiste weiterlaufen"},
    {"Schließen: Merken", "Auswahl merken (änderbar im Menüleisten-Symbol)"},
    {"Freigegeben, ohne Adresse", "Dieser Mac hat gerade keine Netzwerkadresse."},
    {"Freigegeben, Firewall zu",
     "Andere Geräte im selben WLAN öffnen: http://192.0.2.7:8765/\nDie Firewall hat WettkampfHaus noch nicht "
     "freigegeben – Menüleisten-Symbol → „Firewall-Freigabe einrichten …“."},
    {"Nur lokal: Titel", "Nur noch auf diesem Mac"},
    {"Zweites Fenster",
     "Fenster auf den Beamer bzw. Fernseher ziehen, Turnier wählen, „Beamer-Ansicht“ öffnen und mit ⌃⌘F auf Vollbild "
     "schalten."},
    {"Firewall: bereits frei", "WettkampfHaus ist in der macOS-Firewall bereits freigegeben."},
    {"Firewall: aus", "Die macOS-Firewall ist ausgeschaltet – es ist keine Freigabe nötig."},
    {"Firewall: Frage",
     "Die macOS-Firewall ist eingeschaltet. Damit Tablets, Handys und Fernseher im WLAN WettkampfHaus erreichen, muss "
     "sie es freigeben. macOS fragt gleich nach dem Administrator-Passwort."},
    {"Firewall: nicht eingerichtet",
     "Die Freigabe wurde nicht eingerichtet. Alternativ: Systemeinstellungen → Netzwerk → Firewall → Optionen → „php“ "
     "bzw. WettkampfHaus auf „Eingehende Verbindungen erlauben“ stellen. Später erneut: Menüleisten-Symbol → "
     "„Firewall-Freigabe einrichten …“."},
    {"Computername", "Mac"},
};

// The size check has to come first: ASSERT_EQ leaves this function on a mismatch, which keeps
// soll[i] within bounds. It leaves only this function, so the calling test carries on with the
// failure recorded. Labels are compared as well as texts, so a shifted row shows up as a wrong
// label.
void vergleichen(const Tafel& ist, const Tafel& soll) {
    ASSERT_EQ(ist.size(), soll.size());
    for (std::size_t i = 0; i < ist.size(); ++i) {
        EXPECT_EQ(ist[i].first, soll[i].first);
        EXPECT_EQ(ist[i].second, soll[i].second) << ist[i].first;
    }
}

TEST(Texte, MitDenWortenDesMacStehenSieWieGeschrieben) {
    // The status item always shows in the Mac's menu bar; both states give the same texts.
    for (const bool angezeigt : {true, false}) {
        // One expected table serves both passes, so a text here that depended on angezeigt would
        // fail in one of them.
        vergleichen(test::texttafel(test::macWorte(), test::macFirewallWorte(), angezeigt), macTexte);
    }
}

// A row gives the kind of firewall, the ranges an installed service covers and the range that is
// needed; worteFuer() turns these into words, and four texts are built from them. Among rows of
// one firewall only the command in the last text changes: it uses the service's name if the
// service covers the range, and the port range itself if not.
TEST(Texte, DieFirewallWorteNennenDieFirewallUndIhreBefehle) {
    using Firewall::Art;
    const Firewall::Bereich vorgabe = Firewall::kandidaten(vorgabePort);
    // A start port stands for a run of 40 candidates, itself included: 9000 gives 9000 to 9039,
    // and the default gives 8765 to 8804, as the commands expected below spell out.
    const Firewall::Bereich anders = Firewall::kandidaten(9000);
    const std::vector<Firewall::Bereich> dienst = {vorgabe};
    struct Fall {
        Art art;
        // No value means that no service is installed, which leads to the same kind of command as
        // a service that does not cover noetig.
        std::optional<std::vector<Firewall::Bereich>> vorlage;
        Firewall::Bereich noetig;
        std::string an;
        std::string aus;
        std::string frei;
        std::string nichtEingerichtet;
    };
    const std::string frage =
        " ist eingeschaltet. Damit Tablets, Handys und Fernseher im WLAN WettkampfHaus erreichen, muss sie es "
        "freigeben. Das System fragt gleich nach dem Administrator-Passwort.";
    // Opens with the full stop that ends the command's sentence. The place it names must match the
    // first field of ort below.
    const std::string spaeter = ". Später erneut: Statussymbol → „Firewall-Freigabe einrichten …“.";
    // The two tools write a range differently: 9000 to 9039 is 9000-9039/tcp for firewall-cmd and
    // 9000:9039/tcp for ufw. firewall-cmd also needs the reload, because a rule added with
    // --permanent does not take effect in the running firewall until then.
    const std::vector<Fall> faelle = {
        {Art::Firewalld, dienst, vorgabe, "Die Firewall (firewalld)" + frage,
         "Die Firewall (firewalld) ist ausgeschaltet – es ist keine Freigabe nötig.",
         "WettkampfHaus ist in der Firewall (firewalld) bereits freigegeben.",
         "Die Freigabe wurde nicht eingerichtet. Alternativ: im Terminal „sudo firewall-cmd --permanent "
         "--add-service=wettkampfhaus“ und danach „sudo firewall-cmd --reload“ eingeben" +
             spaeter},
        // Another start port: the service does not cover the candidates, the range is released itself.
        {Art::Firewalld, dienst, anders, "Die Firewall (firewalld)" + frage,
         "Die Firewall (firewalld) ist ausgeschaltet – es ist keine Freigabe nötig.",
         "WettkampfHaus ist in der Firewall (firewalld) bereits freigegeben.",
         "Die Freigabe wurde nicht eingerichtet. Alternativ: im Terminal „sudo firewall-cmd --permanent "
         "--add-port=9000-9039/tcp“ und danach „sudo firewall-cmd --reload“ eingeben" +
             spaeter},
        // No service installed.
        {Art::Firewalld, std::nullopt, vorgabe, "Die Firewall (firewalld)" + frage,
         "Die Firewall (firewalld) ist ausgeschaltet – es ist keine Freigabe nötig.",
         "WettkampfHaus ist in der Firewall (firewalld) bereits freigegeben.",
         "Die Freigabe wurde nicht eingerichtet. Alternativ: im Terminal „sudo firewall-cmd --permanent "
         "--add-port=8765-8804/tcp“ und danach „sudo firewall-cmd --reload“ eingeben" +
             spaeter},
        {Art::Ufw, dienst, vorgabe, "Die Firewall (ufw)" + frage,
         "Die Firewall (ufw) ist ausgeschaltet – es ist keine Freigabe nötig.",
         "WettkampfHaus ist in der Firewall (ufw) bereits freigegeben.",
         "Die Freigabe wurde nicht eingerichtet. Alternativ: im Terminal „sudo ufw allow WettkampfHaus“ eingeben" +
             spaeter},
        {Art::Ufw, std::nullopt, anders, "Die Firewall (ufw)" + frage,
         "Die Firewall (ufw) ist ausgeschaltet – es ist keine Freigabe nötig.",
         "WettkampfHaus ist in der Firewall (ufw) bereits freigegeben.",
         "Die Freigabe wurde nicht eingerichtet. Alternativ: im Terminal „sudo ufw allow 9000:9039/tcp“ eingeben" +
             spaeter},
    };
    const texte::Statusort ort{"Statussymbol", ""};
    for (const Fall& f : faelle) {
        const Firewall::Worte worte = Firewall::worteFuer(f.art, f.vorlage, f.noetig);
        EXPECT_EQ(texte::firewallFrage(worte), f.an);
        EXPECT_EQ(texte::firewallAusgeschaltet(worte), f.aus);
        EXPECT_EQ(texte::firewallBereitsFreigegeben(worte), f.frei);
        // Of the four texts this one alone takes the place, since it tells the user where to try
        // again later.
        EXPECT_EQ(texte::firewallNichtEingerichtet(worte, ort), f.nichtEingerichtet);
    }
    // Where there is no firewall at all, only "off" is ever said of it.
    EXPECT_EQ(texte::firewallAusgeschaltet(Firewall::worteFuer(Art::Keine, std::nullopt, vorgabe)),
              "Die Firewall ist ausgeschaltet – es ist keine Freigabe nötig.");
}

TEST(Texte, DieBeschriftungenDesBackendsKommenAusDemKern) {
    const plattform::Beschriftungen worte = texte::beschriftungen();
    // The labels serve twice: they pair the rows in the comparison and name the offending word in
    // the source scan below.
    const Tafel tafel = {
        {"Druckdialog", worte.drucken},
        {"Dateiauswahl: Titel und Knopf", worte.oeffnen},
        {"Dateiauswahl: Abbruch", worte.abbrechen},
        {"Suchleiste: Feld", worte.suchen},
        {"Suchleiste: Schließen", worte.suchleisteSchliessen},
        {"Bildschirmschoner: Grund", worte.vollbild},
    };
    vergleichen(tafel, {
                           {"Druckdialog", "Drucken"},
                           {"Dateiauswahl: Titel und Knopf", "Öffnen"},
                           {"Dateiauswahl: Abbruch", "Abbrechen"},
                           {"Suchleiste: Feld", "Suchen"},
                           {"Suchleiste: Schließen", "Suchleiste schließen"},
                           {"Bildschirmschoner: Grund", "Ein Fenster steht im Vollbild"},
                       });
    // A backend takes them as it is given them: none of its sources holds one as a literal of its own.
    std::size_t quellen = 0;
    // The source tree must be present at run time: if the folder is missing, the iterator's
    // constructor throws and the test fails.
    for (const auto& eintrag :
         std::filesystem::recursive_directory_iterator(std::string(WH_TEST_QUELLE) + "/plattform")) {
        const std::filesystem::path& pfad = eintrag.path();
        if (pfad.parent_path().filename() == "plattform" || !eintrag.is_regular_file() ||
            (pfad.extension() != ".cpp" && pfad.extension() != ".h" && pfad.extension() != ".mm")) {
            continue;
        }
        ++quellen;
        const std::string text = test::dateiLesen(pfad).value_or("");
        for (const auto& [name, wort] : tafel) {
            // The word is searched together with its quotation marks, so "Suchen" as a whole
            // literal fails, while the same word inside a longer literal or an identifier passes.
            EXPECT_EQ(text.find('"' + wort + '"'), std::string::npos) << pfad << " spells " << name;
        }
    }
    // If the filter left no file, the loop would pass without having checked anything; this count
    // turns that into a failure.
    EXPECT_GT(quellen, 0u) << "no backend's sources below plattform/";
}

}  // namespace
}  // namespace wh
