/*
 * Checks how the start inputs become the command line and environment the PHP server is launched
 * with. A fixed set of inputs goes through startvertrag(), and the resulting lists are compared
 * whole for the loopback case and by position where sharing, firewall state and addresses vary.
 * Two further tests cover the steps on either side: collecting the inputs from settings and paths,
 * and merging the variables into an inherited environment.
 */
#include "server/startvertrag.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "helfer/helfer.h"
#include "prozesse/umgebung.h"
#include "server/server.h"
#include "storage/pfade.h"
#include "version.h"

namespace wh {
namespace {

// The install and data paths contain a space, so the expected lists show such a path staying one
// unquoted element. freigegeben is left unset, hence the empty WH_FIREWALL in the loopback case.
Starteingaben eingaben() {
    Starteingaben e;
    e.adresse = "127.0.0.1";
    e.port = 8765;
    e.netzwerk = false;
    e.ressourcen = "/opt/Wettkampf Haus/share/wettkampfhaus";
    e.tmp = "/home/a/Application Support/WettkampfHaus/tmp";
    e.logs = "/home/a/Application Support/WettkampfHaus/logs";
    e.programm = "/home/a/Application Support/WettkampfHaus/programm";
    e.datenOrdner = "/home/a/Application Support/WettkampfHaus/daten";
    e.version = appVersion;
    e.adressen = {"192.168.1.20", "10.0.0.5"};
    e.geraet = "0123456789abcdef0123456789abcdef";
    e.geraeteName = "Annas Mac";
    e.vertrieb = "Verein";
    return e;
}

TEST(Startvertrag, ArgumenteUndVariablenLoopback) {
    const Startvertrag v = startvertrag(eingaben());
    const std::string r = "/opt/Wettkampf Haus/share/wettkampfhaus";
    const std::string d = "/home/a/Application Support/WettkampfHaus";
    const std::vector<std::string> argumente = {
        "-c",
        r + "/php/php.ini",
        "-d",
        "curl.cainfo=" + r + "/php/cacert.pem",
        "-d",
        "openssl.cafile=" + r + "/php/cacert.pem",
        "-d",
        "sys_temp_dir=" + d + "/tmp",
        "-d",
        "upload_tmp_dir=" + d + "/tmp",
        "-d",
        "session.save_path=" + d + "/tmp",
        "-d",
        "error_log=" + d + "/logs/php.log",
        "-S",
        "127.0.0.1:8765",
        "-t",
        d + "/programm",
        r + "/laufzeit/router.php",
    };
    // Order counts as much as content: each -d must be followed by its own setting.
    EXPECT_EQ(v.argumente, argumente);
    const std::vector<std::pair<std::string, std::string>> variablen = {
        {"WH_DESKTOP", "1"},
        {"WH_PLATTFORM", "mac"},
        {"WH_DESKTOP_VERSION", appVersion},
        {"WH_DATEN", d + "/daten"},
        {"WH_APP", d + "/programm"},
        {"WH_BASIS", r},
        {"WH_PORT", "8765"},
        {"WH_NETZWERK", "0"},
        {"WH_FIREWALL", ""},
        {"WH_ADRESSEN", "192.168.1.20,10.0.0.5"},
        {"WH_GERAET", "0123456789abcdef0123456789abcdef"},
        {"WH_GERAET_NAME", "Annas Mac"},
        {"WH_VERTRIEB", "Verein"},
        {"PDL_DSN", "sqlite:" + d + "/daten/wettkampfhaus.sqlite"},
        {"TMPDIR", d + "/tmp/"},
    };
    EXPECT_EQ(v.variablen, variablen);
}

TEST(Startvertrag, NetzwerkFirewallUndAdressen) {
    struct Fall {
        bool netzwerk;
        std::optional<bool> freigegeben;
        std::vector<std::string> adressen;
        std::string listen, wNetz, wFirewall, wAdressen;
    };
    // freigegeben has three outcomes: true gives 1, false gives 0 and unset gives an empty string,
    // so unset stays distinct from a refusal.
    const std::vector<Fall> faelle = {
        {true, true, {"10.0.0.5"}, "0.0.0.0:8765", "1", "1", "10.0.0.5"},
        {true, false, {}, "0.0.0.0:8765", "1", "0", ""},
        {false, std::nullopt, {}, "127.0.0.1:8765", "0", "", ""},
    };
    for (const Fall& f : faelle) {
        Starteingaben e = eingaben();
        e.netzwerk = f.netzwerk;
        e.adresse = f.netzwerk ? "0.0.0.0" : "127.0.0.1";
        e.freigegeben = f.freigegeben;
        e.adressen = f.adressen;
        const Startvertrag v = startvertrag(e);
        // The sizes come first because the indexes below are fixed positions: 15 is the address
        // after -S, and variables 7 to 9 are WH_NETZWERK, WH_FIREWALL and WH_ADRESSEN. An entry
        // inserted before them shifts these numbers.
        ASSERT_EQ(v.argumente.size(), 19u);
        ASSERT_EQ(v.variablen.size(), 15u);
        EXPECT_EQ(v.argumente[15], f.listen);
        EXPECT_EQ(v.variablen[7].second, f.wNetz);
        EXPECT_EQ(v.variablen[8].second, f.wFirewall);
        EXPECT_EQ(v.variablen[9].second, f.wAdressen);
    }
}

TEST(Startvertrag, UmgebungErsetztUndReichtWeiter) {
    const std::vector<std::string> geerbt = {"PATH=/usr/bin:/bin", "TMPDIR=/var/tmp", "WH_PORT=1", "LEER=", "OHNEWERT"};
    const auto umgebung = umgebungMit(geerbt, {{"WH_PORT", "8765"}, {"TMPDIR", "/d/tmp/"}});
    // The inherited TMPDIR and WH_PORT are gone from their old places and the new ones follow at
    // the end in the order given, so neither name appears twice. An empty value and an entry
    // without an equals sign pass through unchanged.
    EXPECT_EQ(umgebung,
              (std::vector<std::string>{"PATH=/usr/bin:/bin", "LEER=", "OHNEWERT", "WH_PORT=8765", "TMPDIR=/d/tmp/"}));
}

TEST(Startvertrag, SammelnLiestDieEinstellungUndDiePfade) {
    test::TempOrdner ordner;
    const std::string daten = test::wurzelnIn(ordner);
    // The blank after the value must not reach the result, which is expected to be exactly
    // "Schule".
    test::dateiSchreiben(Pfade::einstellungen(), "vertrieb = Schule \n");
    const Starteingaben e = starteingabenSammeln(8800, false, Firewall::Zugang{}, "Computer");
    EXPECT_EQ(e.adresse, "127.0.0.1");
    EXPECT_EQ(e.ressourcen, ordner / "res");
    EXPECT_EQ(e.programm, daten + "/programm");
    EXPECT_EQ(e.vertrieb, "Schule");
    EXPECT_EQ(e.freigegeben, std::nullopt) << "the firewall is asked only while sharing is on";
    EXPECT_EQ(e.geraet.size(), 32u);
}

}  // namespace
}  // namespace wh
