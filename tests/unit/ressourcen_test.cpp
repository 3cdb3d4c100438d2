// The resource folder as the shell starts it: the real interpreter with the project's php.ini and router, the
// stand-in web application and its fixtures, answering plain HTTP requests on a loopback port.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "helfer/helfer.h"

extern char** environ;

namespace wh {
namespace {

namespace fs = std::filesystem;
namespace test = wh::test;

const fs::path kRessourcen = WH_TEST_RESSOURCEN;
constexpr auto kGeduld = std::chrono::seconds(30);

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& anderes) noexcept : fd_(std::exchange(anderes.fd_, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// A child process in its own process group, ended with SIGTERM and reaped when the owner goes.
class Kind {
public:
    Kind(const std::vector<std::string>& argumente, const std::vector<std::string>& umgebung, const fs::path& ordner,
         int ausgabe = -1) {
        std::vector<char*> argv;
        for (const auto& a : argumente) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& e : umgebung) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (ausgabe >= 0) {
                dup2(ausgabe, STDOUT_FILENO);
                dup2(ausgabe, STDERR_FILENO);
            }
            if (chdir(ordner.c_str()) == 0) {
                execve(argv[0], argv.data(), envp.data());
            }
            _exit(127);
        }
        // Set here as well, so that the group exists even if the owner ends it before the child ran.
        if (pid_ > 0) {
            setpgid(pid_, pid_);
        }
    }
    Kind(const Kind&) = delete;
    Kind& operator=(const Kind&) = delete;
    ~Kind() {
        if (pid_ > 0 && !beendet_) {
            kill(-pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool laeuft() {
        if (pid_ <= 0 || beendet_) {
            return false;
        }
        beendet_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return !beendet_;
    }
    // Waits for the end of a short-lived child; its exit status, or -1.
    int warten() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        beendet_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool beendet_ = false;
};

std::vector<std::string> umgebungMit(const std::map<std::string, std::string>& zusaetzlich) {
    std::vector<std::string> umgebung;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string eintrag = *e;
        if (!zusaetzlich.contains(eintrag.substr(0, eintrag.find('=')))) {
            umgebung.push_back(eintrag);
        }
    }
    for (const auto& [name, wert] : zusaetzlich) {
        umgebung.push_back(name + "=" + wert);
    }
    return umgebung;
}

// A connection to the port, or an invalid descriptor when nothing accepts there.
Fd verbinden(uint16_t port) {
    Fd s(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s.get(), reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
        return Fd();
    }
    return s;
}

struct Antwort {
    int status = 0;
    std::map<std::string, std::string> kopf;  // names in lower case
    std::string koerper;

    std::string titel() const {
        const auto anfang = koerper.find("<title>");
        const auto ende = koerper.find("</title>");
        if (anfang == std::string::npos || ende == std::string::npos || ende < anfang) {
            return {};
        }
        return koerper.substr(anfang + 7, ende - anfang - 7);
    }
    std::string feld(const std::string& name) const {
        const auto it = kopf.find(name);
        return it == kopf.end() ? std::string() : it->second;
    }
};

// One HTTP/1.0 request with the target sent exactly as given, so that traversal attempts reach the server unaltered.
Antwort anfragen(uint16_t port, const std::string& methode, const std::string& ziel, const std::string& daten = {}) {
    Antwort antwort;
    const Fd s = verbinden(port);
    if (s.get() < 0) {
        return antwort;
    }
    std::string anfrage = methode + " " + ziel + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (methode == "POST") {
        anfrage +=
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(daten.size()) +
            "\r\n";
    }
    anfrage += "\r\n" + daten;
    if (send(s.get(), anfrage.data(), anfrage.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(anfrage.size())) {
        return antwort;
    }
    std::string roh;
    const auto frist = std::chrono::steady_clock::now() + kGeduld;
    char puffer[4096];
    while (std::chrono::steady_clock::now() < frist) {
        pollfd p{s.get(), POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) {
            continue;
        }
        const ssize_t n = recv(s.get(), puffer, sizeof puffer, 0);
        if (n <= 0) {
            break;
        }
        roh.append(puffer, static_cast<size_t>(n));
    }
    const auto trenner = roh.find("\r\n\r\n");
    if (trenner == std::string::npos) {
        return antwort;
    }
    std::istringstream kopf(roh.substr(0, trenner));
    std::string zeile;
    std::getline(kopf, zeile);
    if (zeile.size() > 12) {
        antwort.status = std::atoi(zeile.c_str() + 9);
    }
    while (std::getline(kopf, zeile)) {
        if (!zeile.empty() && zeile.back() == '\r') {
            zeile.pop_back();
        }
        const auto doppelpunkt = zeile.find(':');
        if (doppelpunkt == std::string::npos) {
            continue;
        }
        std::string name = zeile.substr(0, doppelpunkt);
        for (auto& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        antwort.kopf[name] = zeile.substr(zeile.find_first_not_of(' ', doppelpunkt + 1));
    }
    antwort.koerper = roh.substr(trenner + 4);
    return antwort;
}

std::string lesen(const fs::path& datei) {
    return test::dateiLesen(datei.string()).value_or("");
}

void schreiben(const fs::path& datei, const std::string& inhalt) {
    test::dateiSchreiben(datei.string(), inhalt);
}

// The interpreter started the way the shell starts it: the same arguments and environment, a fresh data folder.
class Ressourcen : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"programm", "daten", "tmp", "logs"}) {
            fs::create_directory(wurzel() / name);
        }
        port_ = test::freiePorts(1);
        const fs::path daten = wurzel();
        const std::string cacert = (kRessourcen / "php/cacert.pem").string();
        const std::string tmp = (daten / "tmp").string();
        // The built-in server's access lines go to a file of the data folder rather than into the test output.
        const Fd protokoll(open((daten / "logs/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
        server_.emplace(std::vector<std::string>{(kRessourcen / "php/php").string(),
                                                 "-c",
                                                 (kRessourcen / "php/php.ini").string(),
                                                 "-d",
                                                 "curl.cainfo=" + cacert,
                                                 "-d",
                                                 "openssl.cafile=" + cacert,
                                                 "-d",
                                                 "sys_temp_dir=" + tmp,
                                                 "-d",
                                                 "upload_tmp_dir=" + tmp,
                                                 "-d",
                                                 "session.save_path=" + tmp,
                                                 "-d",
                                                 "error_log=" + (daten / "logs/php.log").string(),
                                                 "-S",
                                                 "127.0.0.1:" + std::to_string(port_),
                                                 "-t",
                                                 programm().string(),
                                                 (kRessourcen / "laufzeit/router.php").string()},
                        umgebungMit({{"WH_DESKTOP", "1"},
                                     {"WH_PLATTFORM", "mac"},
                                     {"WH_DESKTOP_VERSION", "1.4.0"},
                                     {"WH_DATEN", datenOrdner().string()},
                                     {"WH_APP", programm().string()},
                                     {"WH_BASIS", kRessourcen.string()},
                                     {"WH_PORT", std::to_string(port_)},
                                     {"WH_NETZWERK", "0"},
                                     {"WH_FIREWALL", ""},
                                     {"WH_ADRESSEN", "192.168.1.20,10.0.0.5"},
                                     {"WH_GERAET", "0123456789abcdef0123456789abcdef"},
                                     {"WH_GERAET_NAME", "Testrechner"},
                                     {"WH_VERTRIEB", ""},
                                     {"PDL_DSN", "sqlite:" + (datenOrdner() / "wettkampfhaus.sqlite").string()},
                                     {"TMPDIR", tmp + "/"}}),
                        programm(), protokoll.get());
        ASSERT_TRUE(test::warten([&] { return verbinden(port_).get() >= 0 || !server_->laeuft(); }))
            << "the interpreter never accepted connections";
        ASSERT_TRUE(server_->laeuft()) << "the interpreter ended before it accepted connections";
    }

    fs::path wurzel() const { return ordner_.pfad(); }
    fs::path programm() const { return wurzel() / "programm"; }
    fs::path datenOrdner() const { return wurzel() / "daten"; }
    Antwort holen(const std::string& ziel) const { return anfragen(port_, "GET", ziel); }
    Antwort senden(const std::string& ziel, const std::string& daten) const {
        return anfragen(port_, "POST", ziel, daten);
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

const std::string kToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f00123456789abcdef0123456789abcdef";

TEST(PhpIni, LaedtDieModuleDesSystemsOhneWarnung) {
    test::TempOrdner ordner("wh-php-ini");
    const fs::path ausgabe = fs::path(ordner.pfad()) / "module.txt";
    Fd datei(open(ausgabe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    Kind php({(kRessourcen / "php/php").string(), "-c", (kRessourcen / "php/php.ini").string(), "-m"}, umgebungMit({}),
             ordner.pfad(), datei.get());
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
        {"/fixtures/download-link.html", "Downloads – WettkampfHaus"},
        {"/fixtures/popup.html", "Fenster und Links – WettkampfHaus"},
        {"/fixtures/dialoge.html", "Dialoge – WettkampfHaus"},
    };
    for (const auto& fall : faelle) {
        const Antwort antwort = holen(fall.pfad);
        EXPECT_EQ(antwort.status, 200) << fall.pfad;
        EXPECT_EQ(antwort.titel(), fall.titel) << fall.pfad;
        EXPECT_NE(antwort.feld("content-type").find("charset=UTF-8"), std::string::npos) << fall.pfad;
        EXPECT_NE(antwort.koerper.find("/fixtures/melden.js"), std::string::npos) << fall.pfad << " reports no load";
    }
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
    fs::create_directory(programm() / "fixtures");
    schreiben(programm() / "fixtures/daten.txt", "aus programm");

    EXPECT_EQ(holen("/eigen.php").koerper, "eigen:frei:leer:1");
    EXPECT_EQ(holen("/fixtures/daten.txt").koerper, "aus programm");
    EXPECT_EQ(holen("/fixtures/popup.html").status, 200) << "the stand-in still answers what programm lacks";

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

    EXPECT_EQ(senden(ziel, "neu=nochmal123&wiederholung=nochmal123").status, 200) << "the token stays valid";
    EXPECT_EQ(holen("/pruefen.php?p=nochmal123").koerper, "passt");
    EXPECT_EQ(lesen(datenOrdner() / "passwort-token.json").find(kToken), 10u) << "the shell's file stays untouched";
}

}  // namespace
}  // namespace wh
