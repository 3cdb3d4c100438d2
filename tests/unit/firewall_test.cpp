/*
 * Checks the firewall code in three layers. The rule functions come first and get plain values and
 * literal tool output: which firewall counts, which ports are needed, and whether zones or ufw
 * rules let them through. The fixture then replaces the backend by functions that count their
 * calls and remember the range they were given, which shows how an, freigegeben and freigeben
 * combine the queries. Last, ausfuehren starts real processes. No test changes the firewall of the
 * machine it runs on.
 */
#include "firewall/firewall.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "firewall/regeln.h"
#include "helfer/helfer.h"
#include "storage/einstellung.h"
#include "storage/pfade.h"

namespace wh {
namespace {

using Firewall::Bereich;

// waehlen names the firewall to deal with and filtert says whether it is on. firewalld wins
// whenever it is there, and a state that cannot be determined counts as on, for firewalld as for
// ufw.
TEST(FirewallRegeln, WelcheFirewall) {
    using Firewall::Art;
    using F = Firewall::Firewalld;
    using U = Firewall::Ufw;
    struct Fall {
        F firewalld;
        U ufw;
        Art art;
        bool an;
    };
    const std::vector<Fall> faelle = {
        {F::Fehlt, U::Fehlt, Art::Keine, false},   {F::Laeuft, U::Fehlt, Art::Firewalld, true},
        {F::Laeuft, U::An, Art::Firewalld, true},   // firewalld first
        {F::Fehler, U::Aus, Art::Firewalld, true},  // there but unaskable: on
        {F::Fehlt, U::Aus, Art::Ufw, false},       {F::Fehlt, U::An, Art::Ufw, true},
        {F::Fehlt, U::Unlesbar, Art::Ufw, true},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Firewall::waehlen(f.firewalld, f.ufw), f.art);
        EXPECT_EQ(Firewall::filtert(f.firewalld, f.ufw), f.an);
    }
    // No content at all gives Unlesbar, while a readable file without the setting gives Aus.
    // Commented lines are skipped, and blanks and a carriage return around a line do not matter.
    EXPECT_EQ(Firewall::ufwKonfiguration(std::nullopt), U::Unlesbar);
    EXPECT_EQ(Firewall::ufwKonfiguration("# ENABLED=yes\nENABLED=no\nLOGLEVEL=low\n"), U::Aus);
    EXPECT_EQ(Firewall::ufwKonfiguration("ENABLED=no\n  ENABLED=yes\r\n"), U::An);  // the last line counts
    EXPECT_EQ(Firewall::ufwKonfiguration(""), U::Aus);
}

// The candidates are 40 ports counted from the start port: 8765 + 39 = 8804. From 65500 the end
// would be 65539 and is cut to 65535.
TEST(FirewallRegeln, PortsUndKandidaten) {
    EXPECT_EQ(Firewall::kandidaten(8765), (Bereich{8765, 8804}));
    EXPECT_EQ(Firewall::kandidaten(65500), (Bereich{65500, 65535}));  // no port above 65535
    EXPECT_EQ(Firewall::kandidaten(0), (Bereich{0, 39}));

    struct Fall {
        std::string text;
        std::optional<Bereich> bereich;
    };
    // Both separators are read, the hyphen of firewalld and the colon of ufw. The whole text has
    // to fit: a sign, an open end or a reversed range gives nullopt, not a partial range.
    const std::vector<Fall> faelle = {
        {"8765", Bereich{8765, 8765}},
        {"8765-8804", Bereich{8765, 8804}},
        {"8765:8804", Bereich{8765, 8804}},
        {"8804-8765", std::nullopt},
        {"65536", std::nullopt},
        {"", std::nullopt},
        {"80-", std::nullopt},
        {"http", std::nullopt},
        {"+80", std::nullopt},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Firewall::portBereich(f.text), f.bereich) << f.text;
    }

    struct Deckung {
        std::vector<Bereich> offen;
        bool deckt;
    };
    const Bereich noetig{100, 139};
    // Ranges may overlap and need only join without a gap. In the long row 100-110 and 105-130
    // reach 130, 131 continues, and 132-200 goes past the needed 139.
    const std::vector<Deckung> deckungen = {
        {{{100, 139}}, true},
        {{{1, 65535}}, true},
        {{{120, 139}, {100, 119}}, true},   // order does not matter
        {{{100, 119}, {121, 139}}, false},  // 120 missing
        {{{100, 138}}, false},
        {{{101, 139}}, false},
        {{{100, 110}, {105, 130}, {131, 131}, {132, 200}}, true},
        {{}, false},
    };
    for (const Deckung& d : deckungen) {
        EXPECT_EQ(Firewall::deckt(d.offen, noetig), d.deckt) << d.offen.size();
    }
    // No port follows 65535, so code that moves on to the next uncovered port must stop here
    // without wrapping round to 0.
    EXPECT_TRUE(Firewall::deckt({{65535, 65535}}, {65535, 65535}));
    EXPECT_EQ(Firewall::firewalldPorts({8765, 8804}), "8765-8804");
    EXPECT_EQ(Firewall::firewalldPorts({8765, 8765}), "8765");
}

// An empty name stands for the default zone given as the second argument, as does an empty list.
// Duplicates are dropped and the order of first appearance stays. A named zone does not bring in
// the default one.
TEST(FirewallRegeln, FirewalldZonen) {
    EXPECT_EQ(Firewall::zonenFuer({}, "public"), (std::vector<std::string>{"public"}));
    EXPECT_EQ(Firewall::zonenFuer({"", "home", "", "home"}, "public"), (std::vector<std::string>{"public", "home"}));
    EXPECT_EQ(Firewall::zonenFuer({"trusted"}, "public"), (std::vector<std::string>{"trusted"}));

    // The service breit covers the needed range with two pieces that meet: 8765-8799 from the
    // first and 8800-8804 from the second.
    const std::map<std::string, std::vector<Bereich>> dienste = {
        {"ssh", {{22, 22}}}, {"wettkampfhaus", {{8765, 8804}}}, {"breit", {{8000, 8799}, {8800, 9000}}}};
    struct Fall {
        const char* name;
        Firewall::Zone zone;
        bool laesstZu;
    };
    // A zone is written as its target, its services and its own ports with their protocol. Ports
    // from services and from the zone add up, and a service not found in dienste adds nothing.
    const std::vector<Fall> faelle = {
        {"ohne Freigabe", {"default", {"ssh", "dhcpv6-client"}, {}}, false},
        {"der Dienst", {"default", {"ssh", "wettkampfhaus"}, {}}, true},
        {"ein anderer Dienst, der die Ports deckt", {"default", {"breit"}, {}}, true},
        {"die Ports selbst", {"default", {}, {{"8765-8804", "tcp"}}}, true},
        {"nur UDP", {"default", {}, {{"8765-8804", "udp"}}}, false},
        {"nur der Port in Gebrauch", {"default", {}, {{"8765", "tcp"}}}, false},
        {"Ports und Dienst zusammen", {"default", {"ssh"}, {{"8765-8780", "tcp"}, {"8781-8804", "tcp"}}}, true},
        {"Zone nimmt alles an", {"ACCEPT", {}, {}}, true},
        {"Zone verwirft alles", {"DROP", {"wettkampfhaus"}, {}}, true},  // a service is accepted before the target
        {"unbekannter Dienst", {"default", {"fehlt"}, {}}, false},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Firewall::zoneLaesstZu(f.zone, dienste, {8765, 8804}), f.laesstZu) << f.name;
    }

    using Firewall::Schritt;
    // The first argument holds the ports of the installed service, nullopt if it is not installed.
    // The service is used only if it covers the whole needed range; otherwise the ports are opened
    // directly.
    EXPECT_EQ(Firewall::firewalldSchritt(std::vector<Bereich>{{8765, 8804}}, {8765, 8804}), Schritt::Dienst);
    EXPECT_EQ(Firewall::firewalldSchritt(std::vector<Bereich>{{8765, 8804}}, {9000, 9039}), Schritt::Ports)
        << "another start port: the service does not cover it";
    EXPECT_EQ(Firewall::firewalldSchritt(std::nullopt, {8765, 8804}), Schritt::Ports) << "service not installed";
}

TEST(FirewallRegeln, Ufw) {
    // The default here denies incoming traffic, so a yes in a row built on this text can come only
    // from the rule lines below it.
    const std::string kopf =
        "Status: active\nLogging: on (low)\nDefault: deny (incoming), allow (outgoing), disabled (routed)\n"
        "New profiles: skip\n\nTo                         Action      From\n--                         ------      "
        "----\n";
    struct Fall {
        const char* name;
        std::string ausgabe;
        bool laesstZu;
    };
    // Only a rule that holds for everyone counts: one bound to a source network, an interface,
    // IPv6 or UDP does not open the ports. An inactive ufw blocks nothing and gives yes, whereas
    // output without a status gives no.
    const std::vector<Fall> faelle = {
        {"keine Regel", kopf, false},
        {"das Profil", kopf + "8765:8804/tcp (WettkampfHaus) ALLOW IN    Anywhere                  \n", true},
        {"die Ports", kopf + "8765:8804/tcp              ALLOW IN    Anywhere\n", true},
        {"zwei Hälften", kopf + "8765:8780/tcp ALLOW IN Anywhere\n8781:8804/tcp ALLOW IN Anywhere\n", true},
        {"beide Protokolle", kopf + "8765:8804 ALLOW IN Anywhere\n", true},
        {"nur UDP", kopf + "8765:8804/udp ALLOW IN Anywhere\n", false},
        {"nur IPv6", kopf + "8765:8804/tcp (v6) ALLOW IN Anywhere (v6)\n", false},
        {"nur aus einem Netz", kopf + "8765:8804/tcp ALLOW IN 10.0.0.0/8\n", false},
        {"nur auf einer Schnittstelle", kopf + "8765:8804/tcp on wlan0 ALLOW IN Anywhere\n", false},
        {"verweigert", kopf + "8765:8804/tcp DENY IN Anywhere\n", false},
        {"ein Port zu wenig", kopf + "8765:8803/tcp ALLOW IN Anywhere\n", false},
        {"eingehend erlaubt", "Status: active\nDefault: allow (incoming), allow (outgoing), disabled (routed)\n", true},
        {"ausgeschaltet", "Status: inactive\n", true},
        {"ohne Rechte", "ERROR: You need to be root to run this script\n", false},
        {"nichts", "", false},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Firewall::ufwLaesstZu(f.ausgabe, {8765, 8804}), f.laesstZu) << f.name;
    }

    // A profile is usable here if it names one TCP range; a list or a UDP range gives nullopt.
    EXPECT_EQ(Firewall::ufwProfilPorts("[WettkampfHaus]\ntitle=WettkampfHaus\nports=8765:8804/tcp\n"),
              (Bereich{8765, 8804}));
    EXPECT_EQ(Firewall::ufwProfilPorts("[x]\nports=8765:8804/udp\n"), std::nullopt);
    EXPECT_EQ(Firewall::ufwProfilPorts("[x]\nports=80,443/tcp\n"), std::nullopt);
    EXPECT_EQ(Firewall::ufwProfilPorts(std::nullopt), std::nullopt);

    // The profile is allowed by name if its ports cover the needed range, otherwise the range
    // itself is written out, a single port without a colon. Through && the status is printed only
    // after allow has succeeded.
    const std::string u = "/usr/sbin/ufw";
    EXPECT_EQ(Firewall::ufwFreigabeBefehl(u, Bereich{8765, 8804}, {8765, 8804}),
              u + " allow WettkampfHaus && " + u + " status verbose");
    EXPECT_EQ(Firewall::ufwFreigabeBefehl(u, Bereich{8765, 8804}, {9000, 9039}),
              u + " allow proto tcp to any port 9000:9039 && " + u + " status verbose");
    EXPECT_EQ(Firewall::ufwFreigabeBefehl(u, std::nullopt, {8765, 8804}),
              u + " allow proto tcp to any port 8765:8804 && " + u + " status verbose");
    EXPECT_EQ(Firewall::ufwFreigabeBefehl(u, std::nullopt, {65535, 65535}),
              u + " allow proto tcp to any port 65535 && " + u + " status verbose");
}

// The rules between the backend's queries, on a stand-in that counts them.
class FirewallZugang : public ::testing::Test {
protected:
    // The settings must come from the temporary folder, not from the user's own. The data folder
    // has to exist, because setzen writes nothing without it.
    void SetUp() override {
        Pfade::wurzelnSetzen(ordner / "res", ordner / "data");
        std::filesystem::create_directories(ordner / "data");
        // The functions read the fixture's fields at the time of the call, so a test can change
        // the answers after SetUp.
        zugang.an = [this] {
            ++anfragen;
            return istAn;
        };
        zugang.erlaubt = [this](const Bereich& b) {
            ++anfragen;
            gefragt = b;
            return istErlaubt;
        };
        zugang.privilegiert = [this](const Bereich& b) {
            ++laeufe;
            freigegebenerBereich = b;
            // The effect does not depend on laeuft, so a run can report failure and still leave
            // the ports open. A release that already exists is kept.
            istErlaubt = istErlaubt || wirkt;
            return laeuft;
        };
    }

    test::TempOrdner ordner;
    Firewall::Zugang zugang;
    bool istAn = true;
    bool istErlaubt = false;
    bool laeuft = true;
    bool wirkt = true;
    int anfragen = 0;
    int laeufe = 0;
    Bereich gefragt;
    Bereich freigegebenerBereich;
};

// an asks once. freigegeben asks the same question, hears that the firewall is off and answers yes
// without calling erlaubt, which makes two queries in total.
TEST_F(FirewallZugang, AusFragtNurEinmal) {
    istAn = false;
    EXPECT_FALSE(Firewall::an(zugang));
    EXPECT_TRUE(Firewall::freigegeben(zugang));
    EXPECT_EQ(anfragen, 2);
}

TEST_F(FirewallZugang, AnFragtDieKandidatenDerEinstellung) {
    Einstellung::setzen("port", "9000");
    EXPECT_FALSE(Firewall::freigegeben(zugang));
    // The range starts at the port from the settings: 9000 + 39 = 9039.
    EXPECT_EQ(gefragt, (Bereich{9000, 9039}));
    istErlaubt = true;
    EXPECT_TRUE(Firewall::freigegeben(zugang));
}

// A Zugang with none of its functions set stands for no firewall: nothing filters, so the ports
// count as open, and there is nothing that freigeben could run.
TEST_F(FirewallZugang, KeineFirewall) {
    const Firewall::Zugang leer;
    EXPECT_FALSE(Firewall::an(leer));
    EXPECT_TRUE(Firewall::freigegeben(leer));
    EXPECT_FALSE(Firewall::freigeben(leer));
}

TEST_F(FirewallZugang, Freigeben) {
    struct Fall {
        const char* name;
        bool laeuft;
        bool wirkt;
        bool ergebnis;
        int anfragenDanach;
    };
    const std::vector<Fall> faelle = {
        {"gelingt: danach gefragt", true, true, true, 2},
        {"abgebrochen: nicht weiter gefragt", false, true, false, 0},
        {"ohne Wirkung: die Frage danach entscheidet", true, false, false, 2},
    };
    for (const Fall& f : faelle) {
        // The previous row may have left the ports open; without this reset the row without effect
        // would find them open and succeed.
        istErlaubt = false;
        laeuft = f.laeuft;
        wirkt = f.wirkt;
        anfragen = 0;
        laeufe = 0;
        EXPECT_EQ(Firewall::freigeben(zugang), f.ergebnis) << f.name;
        EXPECT_EQ(laeufe, 1) << f.name;
        EXPECT_EQ(anfragen, f.anfragenDanach) << f.name;
        // No port is set in this test, so the range starts at the default 8765.
        EXPECT_EQ(freigegebenerBereich, (Bereich{8765, 8804})) << f.name;
    }
}

// Both output streams are returned as one text, and an exit status of 3 does not discard it.
TEST(FirewallAusfuehren, AusgabeUndFehler) {
    EXPECT_EQ(Firewall::ausfuehren("/bin/sh", {"-c", "echo aus; echo fehler >&2; exit 3"}), "aus\nfehler\n");
    // Octal 377 is the byte 0xFF, which never occurs in UTF-8. The whole output is dropped,
    // including the readable word before it.
    EXPECT_EQ(Firewall::ausfuehren("/bin/sh", {"-c", "printf 'enabled \\377'"}), "") << "not UTF-8";
    EXPECT_EQ(Firewall::ausfuehren("/fehlt/ufw", {"status"}), "");
}

}  // namespace
}  // namespace wh
