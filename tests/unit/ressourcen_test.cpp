// The resource folder as the shell starts it: the real interpreter with the project's php.ini and router, started
// by the shell's own launch contract, with the stand-in web application and the test pages in the data folder's
// programm. It answers plain HTTP requests on a loopback port, and from a second address of the machine in a
// network of its own, the way a tablet on the LAN reaches it while sharing is on.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "helfer/helfer.h"
#include "helfer/http.h"
#include "helfer/kind.h"
#include "helfer/netz.h"
#include "prozesse/umgebung.h"
#include "server/startvertrag.h"
#include "storage/deskriptor.h"
#include "version.h"

namespace wh {
namespace {

namespace fs = std::filesystem;
namespace test = wh::test;
using test::Anfrage;
using test::anfragen;
using test::Antwort;
using test::ipv4;
using test::Kind;
using test::rohAnfragen;
using test::verbinden;
using test::zerlegen;

const fs::path kRessourcen = WH_TEST_RESSOURCEN;

// The second address of the machine in a network of its own, as a tablet on the LAN sees the computer.
constexpr const char* kLanAdresse = test::lanAdresse;

std::string lesen(const fs::path& datei) {
    return test::dateiLesen(datei.string()).value_or("");
}

void schreiben(const fs::path& datei, const std::string& inhalt) {
    test::dateiSchreiben(datei.string(), inhalt);
}

// A data folder with its four folders below `wurzel`.
void datenordnerAnlegen(const fs::path& wurzel) {
    for (const char* name : {"programm", "daten", "tmp", "logs"}) {
        fs::create_directories(wurzel / name);
    }
}

// The interpreter on the data folder `wurzel`, started by the shell's launch contract: its arguments and its
// environment on top of the test's own. The built-in server's access lines go to a file of the data folder rather
// than into the test output.
void serverStarten(std::optional<Kind>& server, const fs::path& wurzel, uint16_t port, bool netzwerk,
                   std::vector<std::string> adressen) {
    Starteingaben e;
    e.adresse = netzwerk ? "0.0.0.0" : "127.0.0.1";
    e.port = port;
    e.netzwerk = netzwerk;
    e.ressourcen = kRessourcen.string();
    e.tmp = (wurzel / "tmp").string();
    e.logs = (wurzel / "logs").string();
    e.programm = (wurzel / "programm").string();
    e.datenOrdner = (wurzel / "daten").string();
    e.version = appVersion;
    if (netzwerk) {
        e.freigegeben = true;
    }
    e.adressen = std::move(adressen);
    e.geraet = "0123456789abcdef0123456789abcdef";
    e.geraeteName = "Testrechner";
    const Startvertrag vertrag = startvertrag(e);
    std::vector<std::string> argumente = {(kRessourcen / "php/php").string()};
    argumente.insert(argumente.end(), vertrag.argumente.begin(), vertrag.argumente.end());
    const Deskriptor protokoll(
        open((wurzel / "logs/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    server.emplace(argumente, umgebungMit(eigeneUmgebung(), vertrag.variablen), wurzel / "programm", protokoll.fd());
}

// A fresh data folder and the interpreter on it, listening on the loopback address as without sharing.
class Ressourcen : public ::testing::Test {
protected:
    void SetUp() override {
        datenordnerAnlegen(wurzel());
        test::testseitenEinrichten(programm().string());
        port_ = test::freiePorts(1);
        serverStarten(server_, wurzel(), port_, false, {"192.168.1.20", "10.0.0.5"});
        ASSERT_TRUE(test::warten([&] { return verbinden(port_).gueltig() || !server_->laeuft(); }))
            << "the interpreter never accepted connections";
        ASSERT_TRUE(server_->laeuft()) << "the interpreter ended before it accepted connections";
    }

    fs::path wurzel() const { return ordner_.pfad(); }
    fs::path programm() const { return wurzel() / "programm"; }
    fs::path datenOrdner() const { return wurzel() / "daten"; }
    Antwort holen(const std::string& ziel) const { return anfragen(port_, Anfrage(ziel)); }
    Antwort senden(const std::string& ziel, const std::string& daten) const {
        return anfragen(port_, Anfrage(ziel).post(daten));
    }

    // Writes the token file exactly as the shell does: no spaces, token before zeit, no line break at the end.
    void tokenDatei(const std::string& token, long alterSekunden) const {
        const long zeit = static_cast<long>(std::time(nullptr)) - alterSekunden;
        schreiben(datenOrdner() / "passwort-token.json",
                  "{\"token\":\"" + token + "\",\"zeit\":" + std::to_string(zeit) + "}");
    }

    // A space in the name, as the data folder below the user's application support folder has one.
    test::TempOrdner ordner_{"wh ressourcen"};
    uint16_t port_ = 0;
    std::optional<Kind> server_;
};

// ---- From the LAN ------------------------------------------------------------------------------------------------

void alleSchreiben(int fd, const std::string& text) {
    for (std::size_t weg = 0; weg < text.size();) {
        const ssize_t n = write(fd, text.data() + weg, text.size() - weg);
        if (n <= 0) {
            return;
        }
        weg += static_cast<std::size_t>(n);
    }
}

// What the network run reports: the answers in the order of the requests, or why it could not run.
struct Netzlauf {
    std::optional<std::string> ohneNetz;  // namespaces are not available here: why
    std::string fehler;                   // the run itself failed
    std::vector<Antwort> antworten;
};

// The network run's child: enters the new network, starts the server and sends the requests, reporting on `aus`.
void imKind(int aus, const fs::path& wurzel, uint16_t port, const std::vector<Anfrage>& anfragen) {
    // Each record: a kind (N no network, F failed, A an answer), its length in decimal, a line break, the bytes.
    auto melden = [aus](char art, const std::string& text) {
        alleSchreiben(aus, std::string(1, art) + std::to_string(text.size()) + "\n" + text);
    };
    if (const std::string grund = test::eigenesNetz(); !grund.empty()) {
        melden('N', grund);
        return;
    }
    if (!test::lanAdresseEinrichten()) {
        melden('F', std::string("the LAN address: ") + std::strerror(errno));
        return;
    }
    const in_addr lan = ipv4(kLanAdresse);
    std::optional<Kind> server;
    serverStarten(server, wurzel, port, true, {kLanAdresse});
    if (!test::warten([&] { return verbinden(port, lan, lan).gueltig() || !server->laeuft(); }) || !server->laeuft()) {
        melden('F', "the interpreter never accepted connections on 0.0.0.0");
        return;
    }
    const std::string endung = ":" + std::to_string(port);
    for (const Anfrage& a : anfragen) {
        const Deskriptor s = a.vomLan ? verbinden(port, lan, lan) : verbinden(port);
        melden('A', rohAnfragen(s, a.host.value_or((a.vomLan ? kLanAdresse : "127.0.0.1") + endung), a));
    }
}

// Starts the interpreter on the data folder `wurzel` as with sharing on (listening on 0.0.0.0, the LAN address in
// WH_ADRESSEN) in a network of its own, in which 192.0.2.77 is a second address of the machine, and sends the
// requests in their order, each from the LAN address to the LAN address or from and to the loopback address. It all
// happens in a child process, which alone enters the new network; the answers come back through a pipe.
Netzlauf imLan(const fs::path& wurzel, const std::vector<Anfrage>& anfragen) {
    Netzlauf lauf;
    int enden[2];
    if (pipe2(enden, O_CLOEXEC) != 0) {
        lauf.fehler = "pipe2";
        return lauf;
    }
    Deskriptor lesenEnde(enden[0]);
    Deskriptor schreibEnde(enden[1]);
    const uint16_t port = test::freiePorts(1);
    const pid_t kind = fork();
    if (kind == 0) {
        // The child must never return into the test framework, not even by an exception.
        try {
            imKind(schreibEnde.fd(), wurzel, port, anfragen);
        } catch (...) {
        }
        _exit(0);
    }
    schreibEnde.schliessen();
    std::string roh;
    char puffer[65536];
    for (ssize_t n; (n = read(lesenEnde.fd(), puffer, sizeof puffer)) > 0;) {
        roh.append(puffer, static_cast<std::size_t>(n));
    }
    if (kind > 0) {
        waitpid(kind, nullptr, 0);
    }
    for (std::size_t i = 0; i < roh.size();) {
        const char art = roh[i];
        const std::size_t zeile = roh.find('\n', i);
        if (zeile == std::string::npos) {
            break;
        }
        const std::size_t laenge = std::stoul(roh.substr(i + 1, zeile - i - 1));
        const std::string text = roh.substr(zeile + 1, laenge);
        i = zeile + 1 + laenge;
        if (art == 'N') {
            lauf.ohneNetz = text;
        } else if (art == 'F') {
            lauf.fehler = text;
        } else {
            lauf.antworten.push_back(zerlegen(text));
        }
    }
    if (!lauf.ohneNetz && lauf.fehler.empty() && lauf.antworten.size() != anfragen.size()) {
        lauf.fehler = "the network run ended after " + std::to_string(lauf.antworten.size()) + " answers";
    }
    return lauf;
}

const std::string kToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f00123456789abcdef0123456789abcdef";

TEST(PhpIni, LaedtDieModuleDesSystemsOhneWarnung) {
    test::TempOrdner ordner("wh-php-ini");
    const fs::path ausgabe = fs::path(ordner.pfad()) / "module.txt";
    Deskriptor datei(open(ausgabe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    Kind php({(kRessourcen / "php/php").string(), "-c", (kRessourcen / "php/php.ini").string(), "-m"}, eigeneUmgebung(),
             ordner.pfad(), datei.fd());
    ASSERT_EQ(php.warten(), 0);
    const std::string module = lesen(ausgabe);
    EXPECT_NE(module.find("pdo_sqlite"), std::string::npos) << module;
    EXPECT_NE(module.find("sqlite3"), std::string::npos) << module;
    EXPECT_EQ(module.find("Warning"), std::string::npos) << "a module named in php.ini is loaded twice:\n" << module;
}

TEST_F(Ressourcen, JederPfadDerShellAntwortetMitSeinerSeite) {
    struct Fall {
        std::string pfad;
        std::string titel;
    };
    const std::vector<Fall> faelle = {
        {"/admin/", "Verwaltung – WettkampfHaus"},
        {"/", "WettkampfHaus"},
        {"/turniere.php", "Turniere – WettkampfHaus"},
        {"/admin/desktop.php", "Andere Geräte – WettkampfHaus"},
        // The test pages, from the data folder's programm.
        {"/fixtures/download-link.html", "Downloads – WettkampfHaus"},
        {"/fixtures/popup.html", "Fenster und Links – WettkampfHaus"},
        {"/fixtures/dialoge.html", "Dialoge – WettkampfHaus"},
    };
    for (const auto& fall : faelle) {
        const Antwort antwort = holen(fall.pfad);
        EXPECT_EQ(antwort.status, 200) << fall.pfad;
        EXPECT_EQ(antwort.titel(), fall.titel) << fall.pfad;
        EXPECT_NE(antwort.feld("content-type").find("charset=UTF-8"), std::string::npos) << fall.pfad;
    }
}

TEST(Auslieferung, ZeigtNurWasEineFrischeInstallationZeigt) {
    // The resource folder of the build tree, laid out as the package installs it.
    for (const auto& eintrag : fs::recursive_directory_iterator(kRessourcen)) {
        const std::string name = eintrag.path().filename().string();
        EXPECT_TRUE(name != "fixtures" && !name.starts_with("melden")) << eintrag.path();
    }
    // Without test pages in programm the stand-in has no test page, no load reporter and no link to either.
    test::TempOrdner ordner("wh-frisch");
    const fs::path wurzel = ordner.pfad();
    datenordnerAnlegen(wurzel);
    const uint16_t port = test::freiePorts(1);
    std::optional<Kind> server;
    serverStarten(server, wurzel, port, false, {});
    ASSERT_TRUE(test::warten([&] { return verbinden(port).gueltig() || !server->laeuft(); }));
    for (const char* pfad : {"/", "/admin/", "/turniere.php", "/admin/desktop.php"}) {
        const Antwort antwort = anfragen(port, Anfrage(pfad));
        EXPECT_EQ(antwort.status, 200) << pfad;
        EXPECT_EQ(antwort.koerper.find("fixtures"), std::string::npos) << pfad;
        EXPECT_EQ(antwort.koerper.find("melden"), std::string::npos) << pfad;
        EXPECT_EQ(antwort.koerper.find("Testseiten"), std::string::npos) << pfad;
    }
    for (const char* pfad : {"/fixtures/melden.php?was=load&seite=/&wert=", "/fixtures/melden.js",
                             "/fixtures/popup.html", "/fixtures/anhang.php"}) {
        EXPECT_EQ(anfragen(port, Anfrage(pfad)).status, 404) << pfad;
    }
    EXPECT_FALSE(fs::exists(wurzel / "daten/melden.log"));
}

TEST_F(Ressourcen, AdressenseiteZeigtDieAdressenMitPortUndDenZustand) {
    const Antwort antwort = holen("/admin/desktop.php");
    const std::string port = std::to_string(port_);
    EXPECT_NE(antwort.koerper.find("href=\"http://192.168.1.20:" + port + "/\""), std::string::npos);
    EXPECT_NE(antwort.koerper.find("href=\"http://10.0.0.5:" + port + "/\""), std::string::npos);
    EXPECT_NE(antwort.koerper.find("id=\"netzwerk\" data-wert=\"0\""), std::string::npos);
    EXPECT_NE(antwort.koerper.find("id=\"firewall\" data-wert=\"\""), std::string::npos);
}

TEST_F(Ressourcen, DownloadsTragenIhreKopfzeilen) {
    struct Fall {
        std::string pfad;
        std::string typ;
        std::string anhang;  // the expected Content-Disposition, empty for none
    };
    const std::vector<Fall> faelle = {
        {"/fixtures/anhang.php", "application/pdf", "attachment; filename=\"bericht.pdf\""},
        // Without an attachment header: only the unknown type makes it a download.
        {"/fixtures/unbekannt.php", "application/x-wh-unbekannt", ""},
        {"/fixtures/daten.txt", "text/plain; charset=UTF-8", ""},
    };
    for (const auto& fall : faelle) {
        const Antwort antwort = holen(fall.pfad);
        EXPECT_EQ(antwort.status, 200) << fall.pfad;
        EXPECT_EQ(antwort.feld("content-type"), fall.typ) << fall.pfad;
        EXPECT_EQ(antwort.feld("content-disposition"), fall.anhang) << fall.pfad;
        EXPECT_FALSE(antwort.koerper.empty()) << fall.pfad;
    }
    const Antwort abbruch = holen("/fixtures/abbruch.php");
    EXPECT_EQ(abbruch.feld("content-length"), "100000");
    EXPECT_NE(abbruch.feld("content-disposition").find("attachment"), std::string::npos);
    EXPECT_GT(abbruch.koerper.size(), 0u);
    EXPECT_LT(abbruch.koerper.size(), 100000u) << "the connection must close before the promised length";
}

TEST_F(Ressourcen, KeinPfadFuehrtAusDenOrdnernHeraus) {
    schreiben(wurzel() / "geheim.txt", "GEHEIM");
    fs::create_symlink(wurzel() / "geheim.txt", programm() / "verweis.txt");
    fs::create_directory_symlink(wurzel(), programm() / "oben");
    const std::vector<std::string> ziele = {
        "/../geheim.txt",
        "/%2e%2e/geheim.txt",
        "/fixtures/..%2f..%2f..%2f..%2fgeheim.txt",
        "/../../etc/passwd",
        "/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
        "/..%2f..%2f..%2fhilfen.php",  // the router's own helpers beside app/
        "/..%2frouter.php",
        "/verweis.txt",      // a link inside programm that points outside
        "/oben/geheim.txt",  // a folder link inside programm that points outside
        "/fixtures/melden.php%00.txt",
    };
    for (const auto& ziel : ziele) {
        const Antwort antwort = holen(ziel);
        EXPECT_GE(antwort.status, 400) << ziel;
        EXPECT_EQ(antwort.koerper.find("GEHEIM"), std::string::npos) << ziel;
        EXPECT_EQ(antwort.koerper.find("root:"), std::string::npos) << ziel;
        EXPECT_EQ(antwort.koerper.find("<?php"), std::string::npos) << ziel;
    }
}

TEST_F(Ressourcen, DateienDesProgrammordnersGehenVorUndSehenDenRouterNicht) {
    schreiben(programm() / "eigen.php",
              "<?php echo 'eigen:', function_exists('leiten') || function_exists('innerhalb') ? 'router' : 'frei', ':',"
              " isset($pfad) || isset($programm) ? 'variable' : 'leer', ':', getenv('WH_DESKTOP');");
    schreiben(programm() / "warnung.php", "<?php trigger_error('Testwarnung', E_USER_WARNING); echo 'weiter';");
    schreiben(programm() / "stil.css", "aus programm");

    EXPECT_EQ(holen("/eigen.php").koerper, "eigen:frei:leer:1");
    EXPECT_EQ(holen("/stil.css").koerper, "aus programm");
    EXPECT_EQ(holen("/turniere.php").status, 200) << "the stand-in still answers what programm lacks";

    // Errors belong in the log of the data folder, never into the page.
    EXPECT_EQ(holen("/warnung.php").koerper, "weiter");
    EXPECT_NE(lesen(wurzel() / "logs/php.log").find("Testwarnung"), std::string::npos);
}

TEST_F(Ressourcen, MeldenHaengtEineZeileJeMeldungAn) {
    EXPECT_EQ(holen("/fixtures/melden.php?was=load&seite=/fixtures/popup.html&wert=").status, 204);
    EXPECT_EQ(holen("/fixtures/melden.php?was=prompt&seite=/fixtures/dialoge.html&wert=%22a%09b%0Ac%22").status, 204);
    EXPECT_EQ(lesen(datenOrdner() / "melden.log"),
              "load\t/fixtures/popup.html\t\n"
              "prompt\t/fixtures/dialoge.html\t\"a b c\"\n");
}

TEST_F(Ressourcen, RuecksetzseitePrueftDasToken) {
    struct Fall {
        std::string dateiToken;
        long alter;
        std::string anfrageToken;
        int status;
        std::string merkmal;
    };
    const std::string anderes = kToken.substr(0, 63) + "0";
    const std::vector<Fall> faelle = {
        {kToken, 0, kToken, 200, "id=\"neues-passwort\""},
        {kToken, 14 * 60, kToken, 200, "id=\"neues-passwort\""},
        {kToken, 0, anderes, 403, "id=\"ungueltig\""},
        {kToken, 0, "", 403, "id=\"ungueltig\""},
        {kToken, 16 * 60, kToken, 403, "id=\"ungueltig\""},  // older than a quarter of an hour
        {"", 0, "", 403, "id=\"ungueltig\""},                // an empty token must not match an empty one
    };
    for (const auto& fall : faelle) {
        tokenDatei(fall.dateiToken, fall.alter);
        const Antwort antwort = holen("/_wh/?passwort=" + fall.anfrageToken);
        EXPECT_EQ(antwort.status, fall.status) << fall.anfrageToken << " after " << fall.alter << " s";
        EXPECT_NE(antwort.koerper.find(fall.merkmal), std::string::npos) << fall.anfrageToken;
        EXPECT_EQ(antwort.titel(), "Passwort zurücksetzen – WettkampfHaus");
    }
    fs::remove(datenOrdner() / "passwort-token.json");
    EXPECT_EQ(holen("/_wh/?passwort=" + kToken).status, 403) << "without a token file";
}

TEST_F(Ressourcen, RuecksetzseiteSpeichertDasNeuePasswort) {
    // A page of programm checks the stored hash with the interpreter's own password_verify.
    schreiben(programm() / "pruefen.php",
              "<?php $db = new PDO(getenv('PDL_DSN'));"
              " $hash = $db->query(\"SELECT passwort_hash FROM benutzer WHERE name = 'admin'\")->fetchColumn();"
              " echo password_verify($_GET['p'], $hash) ? 'passt' : 'falsch';");
    tokenDatei(kToken, 0);
    const std::string ziel = "/_wh/?passwort=" + kToken;

    const Antwort falsch =
        senden("/_wh/?passwort=" + kToken.substr(0, 63) + "0", "neu=geheim123&wiederholung=geheim123");
    EXPECT_EQ(falsch.status, 403);
    EXPECT_FALSE(fs::exists(datenOrdner() / "wettkampfhaus.sqlite")) << "a wrong token must store nothing";

    EXPECT_EQ(senden(ziel, "neu=kurz&wiederholung=kurz").status, 422);
    EXPECT_EQ(senden(ziel, "neu=geheim123&wiederholung=geheim124").status, 422);

    const Antwort erfolg = senden(ziel, "neu=Sch%C3%B6n+geheim&wiederholung=Sch%C3%B6n+geheim");
    EXPECT_EQ(erfolg.status, 200);
    EXPECT_NE(erfolg.koerper.find("id=\"erfolg\""), std::string::npos);
    EXPECT_EQ(holen("/pruefen.php?p=Sch%C3%B6n+geheim").koerper, "passt");

    // The token is used up: the page and a further form answer as for an invalid token, and nothing changes.
    const Antwort nochmal = senden(ziel, "neu=nochmal123&wiederholung=nochmal123");
    EXPECT_EQ(nochmal.status, 403);
    EXPECT_NE(nochmal.koerper.find("id=\"ungueltig\""), std::string::npos);
    EXPECT_EQ(holen("/pruefen.php?p=Sch%C3%B6n+geheim").koerper, "passt");
    EXPECT_EQ(holen(ziel).status, 403);
    EXPECT_EQ(lesen(datenOrdner() / "passwort-token.json").find(kToken), 10u) << "the shell's file stays untouched";
    // The database keeps the used token's hash, not the token.
    EXPECT_EQ(lesen(datenOrdner() / "wettkampfhaus.sqlite").find(kToken), std::string::npos);

    // The next reset's token counts again.
    const std::string neues = std::string(64, 'a');
    tokenDatei(neues, 0);
    EXPECT_EQ(senden("/_wh/?passwort=" + neues, "neu=nochmal123&wiederholung=nochmal123").status, 200);
    EXPECT_EQ(holen("/pruefen.php?p=nochmal123").koerper, "passt");
}

TEST_F(Ressourcen, RuecksetzseiteLiestNurEineTokendateiIhrerGroesse) {
    const fs::path datei = datenOrdner() / "passwort-token.json";
    const std::string ziel = "/_wh/?passwort=" + kToken;
    struct Fall {
        std::string name;
        std::function<void()> anlegen;
    };
    const std::vector<Fall> faelle = {
        // 300 MB: the token, then zero bytes (a sparse file, so the test writes nothing of it).
        {"groß",
         [&] {
             tokenDatei(kToken, 0);
             fs::resize_file(datei, 300'000'000);
         }},
        {"Verweis auf /dev/zero", [&] { fs::create_symlink("/dev/zero", datei); }},
        // A pipe that nobody writes into would block the reading request for ever.
        {"Pipe", [&] { ASSERT_EQ(mkfifo(datei.c_str(), 0600), 0); }},
        {"Ordner", [&] { fs::create_directory(datei); }},
    };
    for (const auto& fall : faelle) {
        fs::remove_all(datei);
        fall.anlegen();
        const Antwort antwort = holen(ziel);
        EXPECT_EQ(antwort.status, 403) << fall.name;
        EXPECT_NE(antwort.koerper.find("id=\"ungueltig\""), std::string::npos) << fall.name;
    }
    // A file of the shell's own size still counts.
    fs::remove_all(datei);
    tokenDatei(kToken, 0);
    EXPECT_EQ(holen(ziel).status, 200);
}

TEST_F(Ressourcen, AntwortetNurUnterDenNamenDiesesComputers) {
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    const std::string rechner = name;
    const std::string p = ":" + std::to_string(port_);
    struct Fall {
        std::string host;
        int status;
    };
    const std::vector<Fall> faelle = {
        {"127.0.0.1" + p, 200},
        {"192.168.1.20" + p, 200},  // an address of the address page
        {"[::1]" + p, 200},
        {"[fe80::1]" + p, 200},
        {"localhost" + p, 200},
        {"LocalHost", 200},
        {rechner + p, 200},
        {rechner + ".local" + p, 200},
        {rechner + ".local.", 200},
        {"rebind.example" + p, 421},  // a name re-pointed at 127.0.0.1
        {"rebind.example", 421},
        {"localhost.rebind.example" + p, 421},
        {rechner + ".rebind.example", 421},
        {"127.0.0.1.rebind.example", 421},
        {"[rebind.example]" + p, 421},
        {"::1" + p, 421},  // an IPv6 address only in brackets
        {"127.0.0.1:80:80", 421},
        {"", 421},  // no Host header at all
    };
    for (const auto& fall : faelle) {
        for (const char* pfad : {"/admin/", "/fixtures/daten.txt"}) {
            const Antwort antwort = anfragen(port_, Anfrage(pfad).mitHost(fall.host));
            EXPECT_EQ(antwort.status, fall.status) << fall.host << " " << pfad;
            if (fall.status == 421) {
                EXPECT_NE(antwort.koerper.find("nur unter der Adresse oder dem Namen dieses Computers"),
                          std::string::npos)
                    << fall.host;
            }
        }
    }
}

TEST_F(Ressourcen, WeiterleitungenBleibenAufDemServer) {
    struct Fall {
        std::string ziel;
        std::string ort;
    };
    const std::vector<Fall> faelle = {
        {"/admin", "/admin/"},       {"/admin?seite=2", "/admin/?seite=2"},
        {"//admin", "/admin/"},  // not the host "admin"
        {"///admin", "/admin/"},     {"/%2fadmin", "/admin/"},
        {"/%2F%2Fadmin", "/admin/"}, {"//admin//", ""},  // a folder with its slash needs no redirect
    };
    for (const auto& fall : faelle) {
        const Antwort antwort = holen(fall.ziel);
        EXPECT_EQ(antwort.status, fall.ort.empty() ? 200 : 301) << fall.ziel;
        EXPECT_EQ(antwort.feld("location"), fall.ort) << fall.ziel;
    }
}

// An application in programm, answered once through the router and once by a bare built-in server on the same
// folder: the router must hand every request that programm answers to the server, which resolves it by its own
// rules, and answer only the rest.
TEST_F(Ressourcen, ProgrammWirdWieVomEingebautenServerSelbstBedient) {
    const std::string zeigen =
        "<?php echo '%s|', $_SERVER['SCRIPT_NAME'], '|', $_SERVER['PATH_INFO'] ?? '-', '|', $_SERVER['PHP_SELF'];";
    auto seite = [&](const std::string& name) {
        std::string text = zeigen;
        text.replace(text.find("%s"), 2, name);
        return text;
    };
    fs::create_directories(programm() / "wiki");
    fs::create_directories(programm() / "seite");
    fs::create_directories(programm() / "leer/tiefer");
    fs::create_directories(programm() / "v1.2");
    schreiben(programm() / "wiki/index.php", seite("wiki"));  // a front controller
    schreiben(programm() / "seite/index.html", "<p>seite</p>");
    schreiben(programm() / "v1.2/index.php", seite("v1.2"));
    schreiben(programm() / "leer/tiefer/text.txt", "text");
    schreiben(programm() / "skript.php", seite("skript"));

    // The same folder, served by the bare built-in server without router.
    const uint16_t blank = test::freiePorts(1);
    const Deskriptor still(open("/dev/null", O_WRONLY | O_CLOEXEC));
    Kind nackt({(kRessourcen / "php/php").string(), "-c", (kRessourcen / "php/php.ini").string(), "-S",
                "127.0.0.1:" + std::to_string(blank), "-t", programm().string()},
               eigeneUmgebung(), programm(), still.fd());
    ASSERT_TRUE(test::warten([&] { return verbinden(blank).gueltig() || !nackt.laeuft(); }));

    const std::vector<std::string> wieDerServer = {
        "/wiki/index.php/Main_Page",  // PATH_INFO after the script
        "/wiki/index.php/Kategorie/Unter_Seite",
        "/wiki/Main_Page",  // the front controller of the nearest folder above
        "/wiki/a/b/c",
        "/wiki",
        "/wiki/",
        "//wiki//index.php//Main_Page",
        "/wiki%2Findex.php%2FMain_Page",
        "/seite/unbekannt",  // an index.html answers as well
        "/skript.php/mehr/pfad",
        "/leer/tiefer/text.txt/mehr",  // a static file with a path after it
        "/fixtures/daten.txt",
        // Request lines that a browser never sends but a device on the LAN may: the server takes the path before
        // "?" and "#", decodes it, and resolves "." and ".." itself.
        "/wiki#x",
        "/wiki/#/unten",
        "/wiki?a=1#b",
        "/wiki#?a=1",
        "/wiki/index.php/Main_Page#abschnitt",
        "/skript.php?x=1#y",
        "/wiki/%23x",
        "/wiki/a%3Fb",
        "/wiki/./x",
        "/wiki/x/../y",
        "/leer/../wiki/",
        "/wiki%2F..%2Fseite/",
        "http://127.0.0.1/wiki/Main_Page",
        "/wiki/x;y=1/z",
    };
    for (const std::string& ziel : wieDerServer) {
        const Antwort ueberRouter = holen(ziel);
        const Antwort ohneRouter = anfragen(blank, Anfrage(ziel));
        EXPECT_EQ(ohneRouter.status, 200) << ziel;
        EXPECT_EQ(ueberRouter.status, ohneRouter.status) << ziel;
        EXPECT_EQ(ueberRouter.koerper, ohneRouter.koerper) << ziel;
        EXPECT_EQ(ueberRouter.feld("location"), "") << ziel;
    }
    // What the bare server answers with 404 goes to the stand-in: its pages, or its own 404 page.
    struct Fall {
        std::string ziel;
        int status;
        std::string titel;
    };
    const std::vector<Fall> sonst = {
        {"/leer/", 404, "Nicht gefunden – WettkampfHaus"},  // a folder without index page: no folder above counts
        {"/leer/tiefer/nichts", 404, "Nicht gefunden – WettkampfHaus"},
        {"/admin/", 200, "Verwaltung – WettkampfHaus"},
        {"/turniere.php", 200, "Turniere – WettkampfHaus"},
        {"/turniere.php?x=1#y", 200, "Turniere – WettkampfHaus"},
        {"/admin/#oben", 200, "Verwaltung – WettkampfHaus"},
    };
    for (const auto& fall : sonst) {
        EXPECT_EQ(anfragen(blank, Anfrage(fall.ziel)).status, 404) << fall.ziel;
        const Antwort antwort = holen(fall.ziel);
        EXPECT_EQ(antwort.status, fall.status) << fall.ziel;
        EXPECT_EQ(antwort.titel(), fall.titel) << fall.ziel;
    }

    // A missing file below a folder with a dot in its name: PHP 8.2's server takes no index page of a folder above
    // for it (404, Debian 12), PHP 8.4's takes v1.2/index.php as for any other path (Debian 13). The router follows
    // the server of its release either way: the stand-in's 404 page, or the server's own answer.
    const Antwort punktNackt = anfragen(blank, Anfrage("/v1.2/seite.html"));
    const Antwort punktUeberRouter = holen("/v1.2/seite.html");
    if (punktNackt.status == 404) {
        EXPECT_EQ(punktUeberRouter.status, 404);
        EXPECT_EQ(punktUeberRouter.titel(), "Nicht gefunden – WettkampfHaus");
    } else {
        EXPECT_EQ(punktNackt.status, 200);
        EXPECT_EQ(punktUeberRouter.status, 200);
        EXPECT_EQ(punktUeberRouter.koerper, punktNackt.koerper);
        EXPECT_TRUE(punktNackt.koerper.starts_with("v1.2|/v1.2/index.php|")) << punktNackt.koerper;
    }

    // A front controller at the top of programm answers every path, and the stand-in none.
    schreiben(programm() / "index.php", seite("oben"));
    for (const char* ziel : {"/admin/", "/turniere", "/gibt/es/nicht", "/"}) {
        const Antwort ueberRouter = holen(ziel);
        EXPECT_EQ(ueberRouter.status, 200) << ziel;
        EXPECT_EQ(ueberRouter.koerper, anfragen(blank, Anfrage(ziel)).koerper) << ziel;
        EXPECT_TRUE(ueberRouter.koerper.starts_with("oben|/index.php|")) << ziel;
    }
}

TEST_F(Ressourcen, AusDemProgrammordnerFuehrtKeinVerweisHinaus) {
    schreiben(wurzel() / "geheim.txt", "GEHEIM");
    fs::create_directories(wurzel() / "draussen");
    schreiben(wurzel() / "draussen/index.php", "<?php echo 'GEHEIM';");
    fs::create_directory_symlink(wurzel() / "draussen", programm() / "fremd");
    fs::create_symlink(wurzel() / "geheim.txt", programm() / "verweis.txt");
    fs::create_symlink(wurzel() / "geheim.txt", programm() / "ohnepunkt");
    fs::create_directories(programm() / "wiki");
    schreiben(programm() / "wiki/index.php", "<?php echo 'wiki';");
    // A front controller at the top answers every path that names no file, whatever the path is.
    schreiben(programm() / "index.php", "<?php echo 'oben';");
    // Requests that the bare server would answer by following a link out of programm, also through the fallback to
    // an index page, after PATH_INFO, and where the request line holds more than the path the server serves.
    for (const char* ziel :
         {"/fremd/", "/fremd/index.php", "/fremd/irgendwas", "/verweis.txt", "/verweis.txt/mehr",
          "/wiki/../verweis.txt", "/wiki/%2e%2e/fremd/", "/fremd#x", "/fremd/#x", "/fremd?#", "/fremd#/../wiki/",
          "/ohnepunkt", "/ohnepunkt#x", "/ohnepunkt?a#b", "http://127.0.0.1/fremd/", "http://127.0.0.1/ohnepunkt",
          "/x/../fremd/", "/%2e%2e/fremd/", "/fremd%2F"}) {
        const Antwort antwort = holen(ziel);
        EXPECT_GE(antwort.status, 400) << ziel;
        EXPECT_EQ(antwort.koerper.find("GEHEIM"), std::string::npos) << ziel;
    }
    EXPECT_EQ(holen("/wiki/weiter").koerper, "wiki");
}

// With sharing on, from a second address of the machine: what a tablet on the LAN can and cannot do.
TEST(AusDemLan, ErreichtDieSeitenAberKeinTokenKeineDateienKeinenFremdenNamen) {
    test::TempOrdner ordner("wh-lan");
    const fs::path wurzel = ordner.pfad();
    datenordnerAnlegen(wurzel);
    // Only a checking page of the application; no test pages, as after a fresh install.
    schreiben(wurzel / "programm/pruefen.php",
              "<?php $db = new PDO(getenv('PDL_DSN'));"
              " $hash = $db->query(\"SELECT passwort_hash FROM benutzer WHERE name = 'admin'\")->fetchColumn();"
              " echo password_verify($_GET['p'], (string) $hash) ? 'passt' : 'falsch';");
    const long zeit = static_cast<long>(std::time(nullptr));
    schreiben(wurzel / "daten/passwort-token.json",
              "{\"token\":\"" + kToken + "\",\"zeit\":" + std::to_string(zeit) + "}");
    const std::string reset = "/_wh/?passwort=" + kToken;
    const std::string formular = "neu=geheim123&wiederholung=geheim123";
    const std::string fremdeSeite = "Origin: http://rebind.example\r\n";

    const std::vector<Anfrage> anfragen = {
        /* 0 */ Anfrage("/admin/desktop.php"),
        /* 1 */ Anfrage("/"),
        /* 2 */ Anfrage("/admin/"),
        /* 3 */ Anfrage("/admin/").mitHost(std::string("rebind.example")),
        /* 4 */ Anfrage("//admin"),
        /* 5 */ Anfrage("/fixtures/melden.php?was=%1b%00&seite=/&wert=" + std::string(2000, 'x')),
        /* 6 */ Anfrage(reset),
        /* 7 */ Anfrage(reset).post(formular).mitKopf(fremdeSeite),
        /* 8 */ Anfrage(reset).post(formular),
        /* 9 */ Anfrage(reset).post(formular).vonHier(),
        /* 10 */ Anfrage("/pruefen.php?p=geheim123").vonHier(),
        /* 11 */ Anfrage(reset).post("neu=anderes123&wiederholung=anderes123").vonHier(),
        /* 12 */ Anfrage(reset).vonHier(),
        /* 13 */ Anfrage("/pruefen.php?p=geheim123"),
    };
    const Netzlauf lauf = imLan(wurzel, anfragen);
    if (lauf.ohneNetz) {
        GTEST_SKIP() << "no network namespace can be made here (" << *lauf.ohneNetz << ")";
    }
    ASSERT_EQ(lauf.fehler, "");
    ASSERT_EQ(lauf.antworten.size(), anfragen.size());
    const auto& a = lauf.antworten;

    // The address page shows the LAN address, and the pages answer under it.
    EXPECT_EQ(a[0].status, 200);
    EXPECT_NE(a[0].koerper.find("href=\"http://192.0.2.77:"), std::string::npos) << a[0].koerper;
    EXPECT_NE(a[0].koerper.find("id=\"netzwerk\" data-wert=\"1\""), std::string::npos);
    EXPECT_EQ(a[1].status, 200);
    EXPECT_EQ(a[1].titel(), "WettkampfHaus");
    EXPECT_EQ(a[2].titel(), "Verwaltung – WettkampfHaus");
    // A foreign host name gets no page.
    EXPECT_EQ(a[3].status, 421);
    EXPECT_EQ(a[3].titel().find("Verwaltung"), std::string::npos);
    // A redirect stays on the server.
    EXPECT_EQ(a[4].status, 301);
    EXPECT_EQ(a[4].feld("location"), "/admin/");
    // Nothing is written into the data folder.
    EXPECT_EQ(a[5].status, 404);
    EXPECT_FALSE(fs::exists(wurzel / "daten/melden.log"));
    // The token counts only on this computer: from the LAN the page is invalid, with or without a foreign Origin.
    for (std::size_t i : {6u, 7u, 8u}) {
        EXPECT_EQ(a[i].status, 403) << i;
        EXPECT_NE(a[i].koerper.find("id=\"ungueltig\""), std::string::npos) << i;
        EXPECT_EQ(a[i].koerper.find("neues-passwort"), std::string::npos) << i;
    }
    // From the loopback address it sets the password, once.
    EXPECT_EQ(a[9].status, 200);
    EXPECT_NE(a[9].koerper.find("id=\"erfolg\""), std::string::npos);
    EXPECT_EQ(a[10].koerper, "passt");
    EXPECT_EQ(a[11].status, 403);
    EXPECT_NE(a[11].koerper.find("id=\"ungueltig\""), std::string::npos);
    EXPECT_EQ(a[12].status, 403);
    EXPECT_EQ(a[13].koerper, "passt") << "the second form changed the password";
}

}  // namespace
}  // namespace wh
