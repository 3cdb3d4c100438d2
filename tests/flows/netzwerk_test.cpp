// Network sharing and the firewall dialog, with the real server restarting and a stand-in firewall tool.
#include <filesystem>

#include "flows/umgebung.h"
#include "server/server.h"

namespace wh::test {
namespace {

// The tests compare this text with the shown alert character by character, so any rewording of the
// dialog has to be made here as well.
constexpr const char* frageText =
    "Die macOS-Firewall ist eingeschaltet. Damit Tablets, Handys und Fernseher im WLAN WettkampfHaus erreichen, "
    "muss sie es freigeben. macOS fragt gleich nach dem Administrator-Passwort.";
constexpr const char* fehlerText =
    "Die Freigabe wurde nicht eingerichtet. Alternativ: Systemeinstellungen → Netzwerk → Firewall → Optionen → "
    "„php“ bzw. WettkampfHaus auf „Eingehende Verbindungen erlauben“ stellen. Später erneut: Menüleisten-Symbol → "
    "„Firewall-Freigabe einrichten …“.";
// The leading newline matters: the text is appended directly after the closing slash of the
// address, so the firewall hint starts on its own line of the notice.
constexpr const char* firewallZeile =
    "\nDie Firewall hat WettkampfHaus noch nicht freigegeben – Menüleisten-Symbol → „Firewall-Freigabe einrichten …“.";

// Only the two texts of an alert take part in the comparison. Buttons, modality and the window an
// alert hangs on are checked separately where a test cares about them.
struct Gezeigt {
    std::string nachricht;
    std::string information;
    bool operator==(const Gezeigt&) const = default;
};
// GoogleTest uses this operator for failure messages, so a mismatch shows the two texts instead of
// a dump of the object's bytes.
std::ostream& operator<<(std::ostream& aus, const Gezeigt& g) {
    return aus << "{" << g.nachricht << " | " << g.information << "}";
}

// Reads every alert recorded so far and clears nothing, so a comparison covers the whole test up
// to that point: an extra, missing or reordered alert fails it.
std::vector<Gezeigt> gezeigt(const TestPlattform& p) {
    std::vector<Gezeigt> liste;
    for (const auto& alarm : p.alarme) {
        liste.push_back({alarm.alarm.nachricht, alarm.alarm.information});
    }
    return liste;
}

// These two constants are built at run time, and the table of firewall dialog cases copies them
// during the same start-up. Initialisation within one source file follows the order of definition,
// so they have to stay above that table.
const Gezeigt frage{"WettkampfHaus in der Firewall freigeben?", frageText};
const Gezeigt fehlschlag{"Firewall", fehlerText};

// ---- Switching sharing on ----------------------------------------------------------------------------------

enum class Antwort { Keine, Freigeben, Spaeter };

struct Einschaltfall {
    const char* name;
    bool firewallAn;
    bool freigegeben;
    Antwort antwort;
    Privileg privileg;
    std::vector<std::string> adressen;
    bool frage;   // the firewall question is asked
    bool fehler;  // the failure alert follows it
    // Not the same as "the question was asked": after "Später" or a failed release the line
    // appears, after a successful release it does not, and without an address it is absent
    // although the question was asked.
    bool zeile;   // the notice carries the firewall line
};
void PrintTo(const Einschaltfall& fall, std::ostream* aus) {
    *aus << fall.name;
}

// The rows are filled by position, and the three closing flags are frage, fehler, zeile.
// "FreigabeVerweigert" has true, true, true: the question, then the failure alert, then a notice
// with the firewall line. "Spaeter" has true, false, true, because declining is not a failure.
const Einschaltfall einschaltfaelle[] = {
    {"FirewallAus",
     false,
     false,
     Antwort::Keine,
     Privileg::Verweigern,
     {"192.168.1.20", "10.0.0.5"},
     false,
     false,
     false},
    {"BereitsFreigegeben", true, true, Antwort::Keine, Privileg::Verweigern, {"192.168.1.20"}, false, false, false},
    {"Spaeter", true, false, Antwort::Spaeter, Privileg::Verweigern, {"192.168.1.20"}, true, false, true},
    {"FreigabeGelingt", true, false, Antwort::Freigeben, Privileg::Ausfuehren, {"192.168.1.20"}, true, false, false},
    {"FreigabeVerweigert", true, false, Antwort::Freigeben, Privileg::Verweigern, {"192.168.1.20"}, true, true, true},
    {"FreigabeOhneWirkung", true, false, Antwort::Freigeben, Privileg::OhneWirkung, {"10.0.0.5"}, true, true, true},
    // Without an address the firewall is not asked about for the notice.
    {"KeineAdresse", true, false, Antwort::Spaeter, Privileg::Verweigern, {}, true, false, false},
};

class Einschalten : public Flow, public ::testing::WithParamInterface<Einschaltfall> {};

// Firewall state, privilege behaviour and addresses are set before the start; the answer is queued
// before the click, because the question is asked and answered while the click is still being
// handled.
TEST_P(Einschalten, StartetNeuUndNenntDieAdresse) {
    const Einschaltfall& fall = GetParam();
    firewall(fall.firewallAn, fall.freigegeben);
    privileg(fall.privileg);
    adressenVorgeben(fall.adressen);
    starten();
    // The record is fetched before switching, because afterwards the starter has no main window
    // left to look it up by, while the checks below still need the old one.
    auto altesHaupt = hauptfensterProtokoll();
    // An answer is queued only for rows that expect the question. The number is the button's
    // position: 0 is "Freigeben", 1 is "Später", in the order checked at the end of the test.
    if (fall.antwort != Antwort::Keine) {
        p.antworte(fall.antwort == Antwort::Freigeben ? 0 : 1);
    }

    ASSERT_TRUE(p.statusKlick("Im Netzwerk freigeben (Tablets & Handys)"));

    EXPECT_TRUE(starter().server().netzwerk());
    EXPECT_EQ(einstellung("netzwerk"), "1");
    EXPECT_TRUE(haken(starter().netzMenue()));
    // One start comes from starten() and one from the restart, so a skipped or doubled restart
    // shows up here.
    EXPECT_EQ(serverStarts(), 2);
    // Read after the restart, so that the log line, the window address and the notice are all
    // compared with the port the running server really uses.
    const std::string port = std::to_string(starter().server().port());
    // The closing newline ends the port number. Without it, a search for port 5000 would also
    // accept a line for 50001.
    EXPECT_NE(starterLog().find("Starte PHP auf 0.0.0.0:" + port + "\n"), std::string::npos);
    EXPECT_TRUE(portAntwortet(starter().server().port()));

    // The main window is closed directly, without the close question, and released from the event loop.
    EXPECT_FALSE(starter().hauptfenster());
    EXPECT_FALSE(altesHaupt->sichtbar);
    // Runs the queued work that releases the old window. Until then it is only hidden, so the
    // check for its release has to come after this call.
    p.spaeterAusfuehren();
    EXPECT_TRUE(altesHaupt->freigegeben);
    ASSERT_EQ(starter().weitereFenster().size(), 1u);
    auto adressen = p.fenster.back();
    EXPECT_EQ(adressen->adresse(), "http://127.0.0.1:" + port + "/admin/desktop.php");
    EXPECT_EQ(adressen->parameter.titel, "WettkampfHaus");

    std::vector<Gezeigt> erwartet;
    if (fall.frage) {
        erwartet.push_back(frage);
    }
    if (fall.fehler) {
        erwartet.push_back(fehlschlag);
    }
    const std::string nachricht = fall.adressen.empty()
                                      ? "Dieser Mac hat gerade keine Netzwerkadresse."
                                      : "Andere Geräte im selben WLAN öffnen: http://" + fall.adressen.front() + ":" +
                                            port + "/" + (fall.zeile ? firewallZeile : "");
    erwartet.push_back({"Im Netzwerk freigegeben", nachricht});
    EXPECT_EQ(gezeigt(p), erwartet);
    EXPECT_EQ(p.alarme.back().fenster, adressen) << "the notice hangs on the addresses window";
    // Leaves out the last alert, the notice, which belongs to a window. Writing i + 1 < size()
    // avoids size() - 1, which would wrap to a huge number for an empty list.
    for (std::size_t i = 0; i + 1 < p.alarme.size(); ++i) {
        EXPECT_TRUE(p.alarme[i].modal());
        const std::vector<std::string> knoepfe =
            fall.frage && i == 0 ? std::vector<std::string>{"Freigeben", "Später"} : std::vector<std::string>{"OK"};
        EXPECT_EQ(p.alarme[i].alarm.knoepfe, knoepfe);
    }
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faelle, Einschalten, ::testing::ValuesIn(einschaltfaelle),
                         [](const auto& fall) { return std::string(fall.param.name); });

class Netzwerk : public Flow {};

TEST_F(Netzwerk, AusschaltenOeffnetEinNeuesHauptfenster) {
    einstellen("netzwerk", "1");
    firewall(true, false);  // switching off never asks about the firewall
    starten();
    auto altesHaupt = hauptfensterProtokoll();
    ASSERT_TRUE(haken(starter().netzMenue()));
    // The shared start asked the firewall for the server's environment; switching off asks nothing more.
    const int anfragenVorher = firewallAnfragen();

    starter().netzwerkUmschalten();

    EXPECT_FALSE(starter().server().netzwerk());
    EXPECT_EQ(einstellung("netzwerk"), "0");
    EXPECT_FALSE(haken(starter().netzMenue()));
    // The first start ran with sharing on, so a line with the loopback address shows that the
    // restart bound the server to this Mac only.
    EXPECT_NE(starterLog().find("Starte PHP auf 127.0.0.1:" + std::to_string(starter().server().port()) + "\n"),
              std::string::npos);
    p.spaeterAusfuehren();
    EXPECT_TRUE(altesHaupt->freigegeben);
    auto neuesHaupt = hauptfensterProtokoll();
    ASSERT_NE(neuesHaupt, nullptr);
    EXPECT_NE(neuesHaupt, altesHaupt);
    EXPECT_TRUE(neuesHaupt->sichtbar);
    EXPECT_EQ(neuesHaupt->adresse(), "http://127.0.0.1:" + std::to_string(starter().server().port()) + "/admin/");
    // The list is compared as a whole, so a firewall question would fail here too.
    EXPECT_EQ(gezeigt(p), (std::vector<Gezeigt>{{"Nur noch auf diesem Mac",
                                                 "Andere Geräte können WettkampfHaus nicht mehr erreichen."}}));
    EXPECT_EQ(p.alarme[0].fenster, neuesHaupt);
    EXPECT_EQ(firewallAnfragen(), anfragenVorher);
    EXPECT_TRUE(starter().weitereFenster().empty());
}

// With "leiste" the main window closes without an answer being queued for a close question.
// Switching off then has no main window to replace and must still open one, leaving the further
// window alone.
TEST_F(Netzwerk, OhneHauptfensterOeffnetAusschaltenEines) {
    einstellen("netzwerk", "1");
    einstellen("schliessen", "leiste");
    starten();
    schliessenAnfragen(hauptfensterProtokoll());
    starter().oeffentlich();
    // Taken before switching, since the newest window is a different one as soon as the main
    // window has been opened.
    auto weiteres = p.fenster.back();
    starter().netzwerkUmschalten();
    ASSERT_NE(hauptfensterProtokoll(), nullptr);
    EXPECT_TRUE(hauptfensterProtokoll()->sichtbar);
    EXPECT_TRUE(weiteres->sichtbar) << "further windows are not touched";
    EXPECT_FALSE(weiteres->freigegeben);
}

// The ports are blocked only after the first start has succeeded, so it is the restart that fails.
// The new sharing state is kept nevertheless: setting and menu tick say "on" while no server runs,
// and the old main window stays.
TEST_F(Netzwerk, FehlgeschlagenerNeustartBehaeltDenNeuenZustand) {
    starten();
    auto haupt = hauptfensterProtokoll();
    const std::uint16_t gesperrt = freierBereich();
    PortSperre sperre(gesperrt);
    ASSERT_TRUE(sperre.vollstaendig());
    einstellen("port", std::to_string(gesperrt));

    starter().netzwerkUmschalten();

    EXPECT_EQ(gezeigt(p), (std::vector<Gezeigt>{{"WettkampfHaus", "Kein freier Port gefunden."}}));
    EXPECT_TRUE(p.alarme[0].modal());
    EXPECT_EQ(p.alarme[0].alarm.knoepfe, std::vector<std::string>{"OK"});
    EXPECT_TRUE(starter().server().netzwerk());
    EXPECT_EQ(einstellung("netzwerk"), "1");
    EXPECT_TRUE(haken(starter().netzMenue()));
    EXPECT_EQ(hauptfensterProtokoll(), haupt);
    EXPECT_TRUE(haupt->sichtbar);
    EXPECT_TRUE(starter().weitereFenster().empty());
    EXPECT_FALSE(starter().server().laeuft());

    // Switching back restarts once more, now on a free port.
    einstellen("port", std::to_string(startport()));
    starter().netzwerkUmschalten();
    EXPECT_FALSE(starter().server().netzwerk());
    EXPECT_TRUE(portAntwortet(starter().server().port()));
    // The list still holds the earlier failure alert at its front, so the newest entry is the one
    // to look at.
    EXPECT_EQ(p.alarme.back().alarm.nachricht, "Nur noch auf diesem Mac");
}

// ---- The firewall dialog -----------------------------------------------------------------------------------

struct Firewallfall {
    const char* name;
    // Passed to firewallEinrichten. When true, outcomes that need no question are reported as
    // well: with the firewall off, both variants return true, but only the manual one shows an
    // alert.
    bool vonHand;
    bool an;
    bool freigegeben;
    Antwort antwort;
    Privileg privileg;
    // True when the firewall is off, the release already exists or it has just taken effect; false
    // after "Später", a refusal or a run without effect.
    bool ergebnis;
    std::vector<Gezeigt> erwartet;
    int privilegAufrufe;
};
void PrintTo(const Firewallfall& fall, std::ostream* aus) {
    *aus << fall.name;
}

// The "Spaeter" rows use Privileg::Ausfuehren on purpose of the check: a privileged call made
// despite the answer would succeed, and both the result and the expected count of 0 would expose
// it.
const Firewallfall firewallfaelle[] = {
    {"VonHandAus",
     true,
     false,
     false,
     Antwort::Keine,
     Privileg::Verweigern,
     true,
     {{"Firewall", "Die macOS-Firewall ist ausgeschaltet – es ist keine Freigabe nötig."}},
     0},
    {"VonHandBereits",
     true,
     true,
     true,
     Antwort::Keine,
     Privileg::Verweigern,
     true,
     {{"Firewall", "WettkampfHaus ist in der macOS-Firewall bereits freigegeben."}},
     0},
    {"VonHandSpaeter", true, true, false, Antwort::Spaeter, Privileg::Ausfuehren, false, {frage}, 0},
    {"VonHandFreigegeben",
     true,
     true,
     false,
     Antwort::Freigeben,
     Privileg::Ausfuehren,
     true,
     {frage, {"Firewall", "WettkampfHaus ist jetzt freigegeben."}},
     1},
    {"VonHandVerweigert", true, true, false, Antwort::Freigeben, Privileg::Verweigern, false, {frage, fehlschlag}, 1},
    {"VonHandOhneWirkung", true, true, false, Antwort::Freigeben, Privileg::OhneWirkung, false, {frage, fehlschlag}, 1},
    {"AutomatischAus", false, false, false, Antwort::Keine, Privileg::Verweigern, true, {}, 0},
    {"AutomatischBereits", false, true, true, Antwort::Keine, Privileg::Verweigern, true, {}, 0},
    {"AutomatischSpaeter", false, true, false, Antwort::Spaeter, Privileg::Ausfuehren, false, {frage}, 0},
    {"AutomatischFreigegeben", false, true, false, Antwort::Freigeben, Privileg::Ausfuehren, true, {frage}, 1},
    {"AutomatischVerweigert",
     false,
     true,
     false,
     Antwort::Freigeben,
     Privileg::Verweigern,
     false,
     {frage, fehlschlag},
     1},
};

class Firewalldialog : public Flow, public ::testing::WithParamInterface<Firewallfall> {};

TEST_P(Firewalldialog, FragtUndMeldet) {
    const Firewallfall& fall = GetParam();
    firewall(fall.an, fall.freigegeben);
    privileg(fall.privileg);
    if (fall.antwort != Antwort::Keine) {
        p.antworte(fall.antwort == Antwort::Freigeben ? 0 : 1);
    }
    EXPECT_EQ(starter().firewallEinrichten(fall.vonHand), fall.ergebnis);
    EXPECT_EQ(gezeigt(p), fall.erwartet);
    EXPECT_EQ(privilegAufrufe(), fall.privilegAufrufe);
    // Without a queued answer the first alert, if there is one, is a plain message and not the
    // question, so its buttons are not compared here.
    if (!p.alarme.empty() && fall.antwort != Antwort::Keine) {
        EXPECT_EQ(p.alarme[0].alarm.knoepfe, (std::vector<std::string>{"Freigeben", "Später"}));
        EXPECT_TRUE(p.alarme[0].modal());
    }
    EXPECT_TRUE(p.antworten.empty()) << "every scripted answer was asked for";
}

INSTANTIATE_TEST_SUITE_P(Faelle, Firewalldialog, ::testing::ValuesIn(firewallfaelle),
                         [](const auto& fall) { return std::string(fall.param.name); });

struct Menuefall {
    const char* name;
    bool netzwerk;
    bool an;
    Antwort antwort;
    Privileg privileg;
    int neustarts;
};
void PrintTo(const Menuefall& fall, std::ostream* aus) {
    *aus << fall.name;
}

// A restart needs both sharing and a positive dialog result. A switched-off firewall counts as
// positive, so the first row restarts without a question; the last row releases successfully but
// runs locally, so its count stays 0.
const Menuefall menuefaelle[] = {
    {"FreigegebenAusGeschaltetStartetNeu", true, false, Antwort::Keine, Privileg::Verweigern, 1},
    {"FreigegebenNeuFreigabeStartetNeu", true, true, Antwort::Freigeben, Privileg::Ausfuehren, 1},
    {"FreigegebenSpaeterStartetNicht", true, true, Antwort::Spaeter, Privileg::Ausfuehren, 0},
    {"FreigegebenVerweigertStartetNicht", true, true, Antwort::Freigeben, Privileg::Verweigern, 0},
    {"LokalFreigabeStartetNicht", false, true, Antwort::Freigeben, Privileg::Ausfuehren, 0},
};

class Firewallmenue : public Flow, public ::testing::WithParamInterface<Menuefall> {};

TEST_P(Firewallmenue, StartetNurFreigegebenNeu) {
    const Menuefall& fall = GetParam();
    einstellen("netzwerk", fall.netzwerk ? "1" : "0");
    firewall(fall.an, false);
    privileg(fall.privileg);
    starten();
    const auto fenster = p.fenster.size();
    if (fall.antwort != Antwort::Keine) {
        p.antworte(fall.antwort == Antwort::Freigeben ? 0 : 1);
    }
    ASSERT_TRUE(p.statusKlick("Firewall-Freigabe einrichten …"));
    // The 1 is the start made by starten(); the row adds only the restarts caused by the menu
    // command.
    EXPECT_EQ(serverStarts(), 1 + fall.neustarts);
    EXPECT_TRUE(portAntwortet(starter().server().port()));
    EXPECT_EQ(p.fenster.size(), fenster) << "windows are not touched";
}

INSTANTIATE_TEST_SUITE_P(Faelle, Firewallmenue, ::testing::ValuesIn(menuefaelle),
                         [](const auto& fall) { return std::string(fall.param.name); });

// Unlike switching the sharing, this command shows no alert when the restart finds no port: only
// the firewall message appears. That the server no longer runs proves the restart was really
// attempted.
TEST_F(Netzwerk, FirewallmenueSchweigtZuEinemFehlgeschlagenenNeustart) {
    einstellen("netzwerk", "1");
    starten();
    const std::uint16_t gesperrt = freierBereich();
    PortSperre sperre(gesperrt);
    ASSERT_TRUE(sperre.vollstaendig());
    einstellen("port", std::to_string(gesperrt));
    starter().firewallMenue();
    EXPECT_EQ(
        gezeigt(p),
        (std::vector<Gezeigt>{{"Firewall", "Die macOS-Firewall ist ausgeschaltet – es ist keine Freigabe nötig."}}));
    EXPECT_FALSE(starter().server().laeuft());
    EXPECT_TRUE(hauptfensterProtokoll()->sichtbar);
}

}  // namespace
}  // namespace wh::test
