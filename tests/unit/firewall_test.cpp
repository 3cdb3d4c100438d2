#include "firewall/firewall.h"

#include <gtest/gtest.h>

#include "helfer/helfer.h"
#include "storage/pfade.h"

namespace wh {
namespace {

TEST(FirewallTexte, ZitatBefehlUndSkript) {
    struct Fall {
        std::string php;
        std::string zitat;
        std::string skript;
    };
    const std::string w = "/usr/libexec/ApplicationFirewall/socketfilterfw";
    const std::vector<Fall> faelle = {
        {"/A/php/php", "'/A/php/php'",
         "do shell script \"" + w + " --add '/A/php/php' ; " + w +
             " --unblockapp '/A/php/php'\" with administrator privileges"},
        {"/Annas Ordner/php", "'/Annas Ordner/php'",
         "do shell script \"" + w + " --add '/Annas Ordner/php' ; " + w +
             " --unblockapp '/Annas Ordner/php'\" with administrator privileges"},
        // The apostrophe leaves the quote, is escaped for the shell, and the backslash is doubled for AppleScript.
        {"/Anna's/php", "'/Anna'\\''s/php'",
         "do shell script \"" + w + " --add '/Anna'\\\\''s/php' ; " + w +
             " --unblockapp '/Anna'\\\\''s/php'\" with administrator privileges"},
        // A double quote is literal inside single quotes and escaped once for AppleScript.
        {"/Der \"Club\"/php", "'/Der \"Club\"/php'",
         "do shell script \"" + w + " --add '/Der \\\"Club\\\"/php' ; " + w +
             " --unblockapp '/Der \\\"Club\\\"/php'\" with administrator privileges"},
        // A backslash in the path: doubled once, and the quotes' backslashes are not doubled again.
        {"/a\\b\"c/php", "'/a\\b\"c/php'",
         "do shell script \"" + w + " --add '/a\\\\b\\\"c/php' ; " + w +
             " --unblockapp '/a\\\\b\\\"c/php'\" with administrator privileges"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Firewall::shellZitat(f.php), f.zitat) << f.php;
        EXPECT_EQ(Firewall::freigabeSkript(Firewall::freigabeBefehl(Firewall::werkzeug, f.php)), f.skript) << f.php;
    }
    EXPECT_EQ(Firewall::werkzeug, w);
}

TEST(FirewallTexte, Antworten) {
    struct Fall {
        std::string ausgabe;
        bool an;
        bool erlaubt;
    };
    const std::vector<Fall> faelle = {
        {"Firewall is enabled. (State = 1)", true, false},
        {"STATE = 1", true, false},
        {"Firewall is disabled. (State = 0)", false, false},
        {"Die Firewall ist aktiviert.", true, false},
        {"The application is permitted", false, true},
        {"Incoming connection to the application is ALLOWED", false, true},
        {"Eingehende Verbindungen sind erlaubt", false, true},
        {"The application is blocked", false, false},
        {"", false, false},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Firewall::ausgabeAn(f.ausgabe), f.an) << f.ausgabe;
        EXPECT_EQ(Firewall::ausgabeErlaubt(f.ausgabe), f.erlaubt) << f.ausgabe;
    }
}

// A stand-in for the firewall tool: it notes every call and answers from two files beside it.
class FirewallWerkzeug : public ::testing::Test {
protected:
    void SetUp() override {
        Pfade::wurzelnSetzen(ordner / "res", ordner / "data");
        test::dateiSchreiben(ordner / "werkzeug",
                             "#!/bin/sh\n"
                             "ordner=$(dirname \"$0\")\n"
                             "printf '%s\\n' \"$*\" >> \"$ordner/aufrufe\"\n"
                             "case \"$1\" in\n"
                             "  --getglobalstate) cat \"$ordner/zustand\" ;;\n"
                             "  --getappblocked) cat \"$ordner/freigabe\" >&2 ;;\n"
                             "esac\n"
                             "exit 3\n",
                             0755);
        zugang.werkzeug = ordner / "werkzeug";
    }
    void antworten(const std::string& zustand, const std::string& freigabe) {
        test::dateiSchreiben(ordner / "zustand", zustand);
        test::dateiSchreiben(ordner / "freigabe", freigabe);
    }
    std::string aufrufe() const { return test::dateiLesen(ordner / "aufrufe").value_or(""); }

    test::TempOrdner ordner;
    Firewall::Zugang zugang;
};

TEST_F(FirewallWerkzeug, AusAufgerufenGenauEinmal) {
    antworten("Firewall is disabled. (State = 0)\n", "The application is blocked\n");
    EXPECT_FALSE(Firewall::an(zugang));
    EXPECT_EQ(aufrufe(), "--getglobalstate\n");
    EXPECT_TRUE(Firewall::freigegeben(zugang));
    EXPECT_EQ(aufrufe(), "--getglobalstate\n--getglobalstate\n");
}

TEST_F(FirewallWerkzeug, AnUndNichtErlaubt) {
    antworten("Firewall is enabled. (State = 1)\n", "The application " + Pfade::php() + " is blocked\n");
    EXPECT_TRUE(Firewall::an(zugang));
    EXPECT_FALSE(Firewall::freigegeben(zugang));
    EXPECT_EQ(aufrufe(), "--getglobalstate\n--getglobalstate\n--getappblocked " + Pfade::php() + "\n");
}

TEST_F(FirewallWerkzeug, GrossgeschriebenerZustandUndStandardfehler) {
    antworten("STATE = 1\n", "PERMITTED\n");  // the second answer comes on standard error
    EXPECT_TRUE(Firewall::an(zugang));
    EXPECT_TRUE(Firewall::freigegeben(zugang));
    EXPECT_EQ(Firewall::ausfuehren(zugang, {"--getappblocked", "x"}), "PERMITTED\n");
}

TEST_F(FirewallWerkzeug, KeinUtf8IstLeer) {
    antworten("enabled \xFF\n", "");
    EXPECT_EQ(Firewall::ausfuehren(zugang, {"--getglobalstate"}), "");
    EXPECT_FALSE(Firewall::an(zugang));
}

TEST_F(FirewallWerkzeug, FehlendesWerkzeug) {
    zugang.werkzeug = ordner / "fehlt";
    EXPECT_EQ(Firewall::ausfuehren(zugang, {"--getglobalstate"}), "");
    EXPECT_FALSE(Firewall::an(zugang));
    EXPECT_TRUE(Firewall::freigegeben(zugang));
}

TEST_F(FirewallWerkzeug, FreigebenAbgebrochenFragtNichtWeiter) {
    antworten("enabled\n", "allowed\n");
    int laeufe = 0;
    zugang.privilegiert = [&laeufe](const std::string&) {
        ++laeufe;
        return false;
    };
    EXPECT_FALSE(Firewall::freigeben(zugang));
    EXPECT_EQ(laeufe, 1);
    EXPECT_EQ(aufrufe(), "") << "a cancelled request asks the tool nothing";
}

TEST_F(FirewallWerkzeug, FreigebenFragtDanachNeu) {
    antworten("enabled\n", "blocked\n");
    std::string befehl;
    // The privileged run executes the command as a shell would, and the release takes effect.
    zugang.privilegiert = [this, &befehl](const std::string& text) {
        befehl = text;
        antworten("enabled\n", "permitted\n");
        return std::system(text.c_str()) != -1;
    };
    EXPECT_TRUE(Firewall::freigeben(zugang));
    const std::string w = ordner / "werkzeug";
    EXPECT_EQ(befehl, w + " --add '" + Pfade::php() + "' ; " + w + " --unblockapp '" + Pfade::php() + "'");
    EXPECT_EQ(aufrufe(), "--add " + Pfade::php() + "\n--unblockapp " + Pfade::php() +
                             "\n--getglobalstate\n--getappblocked " + Pfade::php() + "\n");
}

TEST_F(FirewallWerkzeug, FreigebenOhneErfolg) {
    antworten("enabled\n", "blocked\n");
    zugang.privilegiert = [](const std::string&) { return true; };
    EXPECT_FALSE(Firewall::freigeben(zugang));
}

}  // namespace
}  // namespace wh
