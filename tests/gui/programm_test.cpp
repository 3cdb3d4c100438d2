// The real executable, as a user starts it: with a fresh home folder, on the display and session bus of the test.
// What it shows is read from the X windows as any other program sees them, what it does from the files of its
// data folder and from the processes below it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/konto.h"
#include "helfer/programm.h"
#include "server/server.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

const std::string verwaltung = "Verwaltung – WettkampfHaus";
// Every window of the program shows on a loaded machine within this bound.
constexpr auto fensterGrenze = 60s;

// Any GLib or GTK critical ends the program at its cause.
const std::pair<std::string, std::string> kritischFatal{"G_DEBUG", "fatal-criticals"};

// A session bus of its own, as a second login of the same user has: the program on it reaches no instance that
// runs on the test's bus. The daemon ends with the object.
class EigenerBus {
public:
    EigenerBus() {
        const auto gestartet = befehl({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"});
        if (!gestartet || gestartet->status != 0) {
            return;
        }
        std::istringstream zeilen(gestartet->ausgabe);
        std::string pid;
        std::getline(zeilen, adresse_);
        std::getline(zeilen, pid);
        pid_ = static_cast<pid_t>(std::stol(pid));
    }
    ~EigenerBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
        }
    }
    EigenerBus(const EigenerBus&) = delete;
    EigenerBus& operator=(const EigenerBus&) = delete;

    bool laeuft() const { return pid_ > 0 && !adresse_.empty(); }
    const std::string& adresse() const { return adresse_; }

private:
    std::string adresse_;
    pid_t pid_ = -1;
};

std::vector<std::string> zeilen(const std::string& pfad) {
    std::vector<std::string> ergebnis;
    std::istringstream text(dateiLesen(pfad).value_or(""));
    for (std::string zeile; std::getline(text, zeile);) {
        ergebnis.push_back(zeile);
    }
    return ergebnis;
}

std::string beschreibung(const std::optional<int>& status) {
    if (!status) {
        return "läuft noch";
    }
    if (WIFEXITED(*status)) {
        return "Code " + std::to_string(WEXITSTATUS(*status));
    }
    return WIFSIGNALED(*status) ? "Signal " + std::to_string(WTERMSIG(*status)) : "?";
}

bool mitCodeNull(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

class ProgrammStart : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(daten); }

    void einstellungen(const std::string& text) { dateiSchreiben(daten + "/einstellungen.ini", text); }
    std::vector<std::string> starterLog() const { return zeilen(daten + "/logs/starter.log"); }
    std::string portDatei() const { return daten + "/port.txt"; }
    int starteZeilen() const {
        const auto alle = starterLog();
        return static_cast<int>(std::count_if(
            alle.begin(), alle.end(), [](const std::string& z) { return z.find("Starte PHP") != std::string::npos; }));
    }
    // The PHP server of this home folder: its arguments name the data folder.
    std::vector<pid_t> php() const { return prozesseMit(daten); }

    // Waits until the program has shown the administration page in a window other than `frueheres`: a mapped
    // window that carries the page's title, which the page itself sets once it has loaded. It must be the only one.
    std::optional<std::string> verwaltungAbwarten(Programm& programm, const std::string& frueheres = "") {
        std::optional<std::string> fenster;
        EXPECT_TRUE(warten(
            [&] {
                for (const std::string& f : fensterMitTitel(programm.pid(), verwaltung)) {
                    if (f != frueheres) {
                        fenster = f;
                    }
                }
                return fenster.has_value() || !programm.laeuft();
            },
            fensterGrenze, std::chrono::milliseconds(100)))
            << programm.ausgabe();
        EXPECT_TRUE(fenster) << "kein Fenster „" << verwaltung << "“\n" << programm.ausgabe();
        EXPECT_EQ(fensterMitTitel(programm.pid(), verwaltung).size(), 1u);
        return fenster;
    }

    // A further launch with the same home folder and session bus, which must hand over to the running one and
    // end by itself, leaving the running one's port file as it was.
    void weitererStart() {
        const auto portVorher = dateiLesen(portDatei());
        Programm zweiter(home.pfad(), {kritischFatal});
        const auto status = zweiter.endeAbwarten(30s);
        EXPECT_TRUE(mitCodeNull(status)) << beschreibung(status) << "\n" << zweiter.ausgabe();
        EXPECT_EQ(dateiLesen(portDatei()), portVorher) << "the launch that handed over changed the port file";
    }

    TempOrdner home{"wh-programm", Erreichbar::AuchAndereKonten};  // another account tries its files
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
};

TEST_F(ProgrammStart, ZeigtDieVerwaltungMeldetDenPortUndRaeumtBeiSigtermAuf) {
    const std::uint16_t start = freiePorts(40);
    einstellungen("port=" + std::to_string(start) + "\n");
    Programm programm(home.pfad());
    ASSERT_TRUE(verwaltungAbwarten(programm));

    // The port file holds the decimal port and nothing else; the server answers on it.
    const std::string text = dateiLesen(portDatei()).value_or("");
    ASSERT_TRUE(std::regex_match(text, std::regex("[1-9][0-9]*"))) << "port.txt: „" << text << "“";
    const unsigned port = static_cast<unsigned>(std::stoul(text));
    EXPECT_GE(port, start);
    EXPECT_LT(port, start + 40u);
    EXPECT_TRUE(portAntwortet(static_cast<std::uint16_t>(port)));

    const std::regex startzeile(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  Starte PHP auf 127\.0\.0\.1:)" + text);
    const auto log = starterLog();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [&](const std::string& z) { return std::regex_match(z, startzeile); }), 1)
        << ::testing::PrintToString(log);
    EXPECT_EQ(php().size(), 1u);
    // The data folder, made by the test with the umask's modes, is the user's own now.
    struct stat angaben {};
    ASSERT_EQ(::stat(daten.c_str(), &angaben), 0);
    EXPECT_EQ(angaben.st_mode & 07777, 0700u);

    programm.signal(SIGTERM);
    const auto status = programm.endeAbwarten(30s);
    EXPECT_TRUE(mitCodeNull(status)) << beschreibung(status);
    // The program waits for its server before it ends, so nothing of it is left at this moment.
    EXPECT_EQ(php(), std::vector<pid_t>{});
    EXPECT_FALSE(existiert(portDatei()));
    EXPECT_EQ(programm.ausgabe().find("CRITICAL"), std::string::npos) << programm.ausgabe();
}

TEST_F(ProgrammStart, EinWeitererStartErreichtDieLaufendeUndHoltDasGeschlosseneHauptfensterZurueck) {
    // Closing the main window then keeps the program in the status bar without a question.
    einstellungen("port=" + std::to_string(freiePorts(40)) + "\nschliessen=leiste\n");
    Programm programm(home.pfad());
    const auto fenster = verwaltungAbwarten(programm);
    ASSERT_TRUE(fenster);

    // While the main window shows, a further launch only brings it to the front.
    weitererStart();
    EXPECT_TRUE(programm.laeuft());
    EXPECT_EQ(starteZeilen(), 1);
    EXPECT_EQ(php().size(), 1u);

    ASSERT_TRUE(tastenDruecken(*fenster, "ctrl+w"));
    ASSERT_TRUE(fensterZuAbwarten(programm.pid(), verwaltung)) << programm.ausgabe();
    EXPECT_TRUE(programm.laeuft());

    // Now the running program opens its main window again: a new window, on a fresh load of the page.
    weitererStart();
    ASSERT_TRUE(verwaltungAbwarten(programm, *fenster));
    EXPECT_TRUE(programm.laeuft());
    EXPECT_EQ(starteZeilen(), 1) << ::testing::PrintToString(starterLog());
    EXPECT_EQ(php().size(), 1u);

    programm.signal(SIGTERM);
    EXPECT_TRUE(mitCodeNull(programm.endeAbwarten(30s)));
}

TEST_F(ProgrammStart, EinZweiterAufDemselbenDatenordnerAusEinerAnderenSitzungEndetMitCodeEins) {
    einstellungen("port=" + std::to_string(freiePorts(40)) + "\n");
    Programm erster(home.pfad(), {kritischFatal});
    ASSERT_TRUE(verwaltungAbwarten(erster));
    const auto port = dateiLesen(portDatei());
    ASSERT_TRUE(port);

    // The same home on a second session bus: the single-instance hand-over cannot reach the first.
    EigenerBus bus;
    ASSERT_TRUE(bus.laeuft());
    Programm zweiter(home.pfad(), {kritischFatal, {"DBUS_SESSION_BUS_ADDRESS", bus.adresse()}});
    const auto status = zweiter.endeAbwarten(fensterGrenze);
    ASSERT_TRUE(status) << zweiter.ausgabe();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << beschreibung(status) << "\n" << zweiter.ausgabe();
    EXPECT_NE(zweiter.ausgabe().find("wettkampfhaus: Der Datenordner " + daten +
                                     " wird schon von einem anderen laufenden WettkampfHaus verwendet. Dieser Start "
                                     "wird beendet.\n"),
              std::string::npos)
        << zweiter.ausgabe();
    EXPECT_EQ(fensterMitTitel(zweiter.pid(), verwaltung, /*nurSichtbare=*/false), std::vector<std::string>{});

    // The first runs on with its server and its port file.
    EXPECT_TRUE(erster.laeuft());
    EXPECT_EQ(dateiLesen(portDatei()), port);
    EXPECT_EQ(starteZeilen(), 1) << ::testing::PrintToString(starterLog());
    ASSERT_EQ(php().size(), 1u);
    EXPECT_TRUE(portAntwortet(static_cast<std::uint16_t>(std::stoul(*port))));
    // The lock stays with the program: its server, which a crash of the program would leave running for a moment,
    // holds no descriptor of it.
    const std::string fds = "/proc/" + std::to_string(php()[0]) + "/fd";
    for (const std::string& fd : eintraege(fds)) {
        std::error_code fehler;
        EXPECT_NE(std::filesystem::read_symlink(fds + "/" + fd, fehler).string(), daten + "/instanz.lock") << fd;
    }

    erster.signal(SIGTERM);
    const auto ende = erster.endeAbwarten(30s);
    EXPECT_TRUE(mitCodeNull(ende)) << beschreibung(ende) << "\n" << erster.ausgabe();
    EXPECT_FALSE(existiert(portDatei()));
}

TEST_F(ProgrammStart, SigtermEndetAuchBeiAngehaltenemServer) {
    einstellungen("port=" + std::to_string(freiePorts(40)) + "\n");
    Programm programm(home.pfad(), {kritischFatal});
    ASSERT_TRUE(verwaltungAbwarten(programm));
    const auto server = php();
    ASSERT_EQ(server.size(), 1u);
    ASSERT_EQ(::kill(server[0], SIGSTOP), 0);
    ASSERT_TRUE(warten([&] {
        const std::string stat = dateiLesen("/proc/" + std::to_string(server[0]) + "/stat").value_or("");
        const std::size_t klammer = stat.rfind(')');
        return klammer != std::string::npos && klammer + 2 < stat.size() && stat[klammer + 2] == 'T';
    }));

    programm.signal(SIGTERM);
    const auto status = programm.endeAbwarten(30s);
    EXPECT_TRUE(mitCodeNull(status)) << beschreibung(status) << "\n" << programm.ausgabe();
    EXPECT_EQ(php(), std::vector<pid_t>{});
    EXPECT_FALSE(existiert(portDatei()));
}

TEST_F(ProgrammStart, OhneFreienPortZeigtEsDenStartfehlerUndEndetNachOk) {
    // Near the top of the port range fewer than 40 candidates exist; all of them are taken.
    constexpr unsigned start = 65500;
    std::vector<Lauscher> belegt;
    for (unsigned port = start; port <= 65535; ++port) {
        belegt.emplace_back(static_cast<std::uint16_t>(port));
        ASSERT_TRUE(belegt.back().aktiv() || portBelegt(static_cast<std::uint16_t>(port))) << port;
    }
    einstellungen("port=" + std::to_string(start) + "\n");
    Programm programm(home.pfad());

    const std::regex fehlerzeile(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  Startfehler: Kein freier Port gefunden\.)");
    auto gemeldet = [&] {
        const auto log = starterLog();
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& z) { return std::regex_match(z, fehlerzeile); });
    };
    ASSERT_TRUE(warten([&] { return gemeldet() || !programm.laeuft(); }, fensterGrenze)) << programm.ausgabe();
    ASSERT_TRUE(gemeldet()) << ::testing::PrintToString(starterLog()) << programm.ausgabe();

    // The alert carries the application's name as its title; no main window was opened.
    const auto alarm = fensterAbwarten(programm.pid(), "WettkampfHaus", fensterGrenze);
    ASSERT_TRUE(alarm) << programm.ausgabe();
    // One look at the window list can miss a window that the window manager is just placing on a loaded machine.
    EXPECT_TRUE(warten([&] { return fensterMitTitel(programm.pid(), "WettkampfHaus").size() == 1u; }, fensterGrenze))
        << fensterMitTitel(programm.pid(), "WettkampfHaus").size();
    EXPECT_EQ(fensterMitTitel(programm.pid(), verwaltung, /*nurSichtbare=*/false), std::vector<std::string>{});
    EXPECT_TRUE(fensterFoto(*alarm, "programm-startfehler"));
    EXPECT_EQ(starteZeilen(), 0);
    EXPECT_FALSE(existiert(portDatei()));
    EXPECT_EQ(php(), std::vector<pid_t>{});
    EXPECT_TRUE(programm.laeuft());

    // "OK" is the alert's default button and has the focus.
    ASSERT_TRUE(tastenDruecken(*alarm, "Return"));
    const auto status = programm.endeAbwarten(30s);
    ASSERT_TRUE(status) << "nach „OK“ nicht beendet";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << beschreibung(status) << "\n" << programm.ausgabe();
    EXPECT_FALSE(existiert(portDatei()));
}

TEST_F(ProgrammStart, EinAngemeldeterBleibtUeberEinenNeustartAngemeldet) {
    // The web application's own administration page, which the server prefers over the stand-in's: it notes the
    // cookie each request brings and sets one for 30 days ("stay logged in") when none came.
    std::filesystem::create_directories(daten + "/programm/admin");
    dateiSchreiben(daten + "/programm/admin/index.php", R"(<?php
$keks = $_COOKIE['angemeldet'] ?? '-';
file_put_contents(getenv('WH_DATEN') . '/kekse.log', $keks . "\n", FILE_APPEND | LOCK_EX);
if ($keks === '-') {
    setcookie('angemeldet', 'ja', ['expires' => time() + 30 * 86400, 'path' => '/', 'samesite' => 'Lax']);
}
?><!doctype html><title>Verwaltung – WettkampfHaus</title><link rel="stylesheet" href="/stil.css"><p>Angemeldet
)");
    einstellungen("port=" + std::to_string(freiePorts(40)) + "\n");
    const std::string kekse = daten + "/daten/kekse.log";
    std::vector<std::string> erwartet;
    for (const char* keks : {"-", "ja"}) {
        erwartet.emplace_back(keks);
        Programm programm(home.pfad());
        ASSERT_TRUE(fensterAbwarten(programm.pid(), verwaltung, fensterGrenze)) << programm.ausgabe();
        EXPECT_EQ(zeilen(kekse), erwartet) << programm.ausgabe();
        programm.signal(SIGTERM);
        EXPECT_TRUE(mitCodeNull(programm.endeAbwarten(30s))) << programm.ausgabe();
        EXPECT_EQ(programm.ausgabe().find("CRITICAL"), std::string::npos) << programm.ausgabe();
    }
}

// With a home that others may enter (a new account's default on Debian) and a cache folder that another program
// made open, another account reads nothing of what WebKit keeps for the program: neither the cookies, the login's
// among them, nor the cached pages of the administration. WebKit's data folder is as an older start left it, open;
// its cache folder is not there yet.
TEST_F(ProgrammStart, EinAnderesKontoLiestWederKekseNochZwischengespeicherteSeiten) {
    if (const auto grund = ohneZweitesKonto()) {
        GTEST_SKIP() << *grund;
    }
    namespace fs = std::filesystem;
    ::chmod(home.pfad().c_str(), 0755);
    const std::string webkitDaten = home.pfad() + "/.local/share/de.wettkampfhaus.WettkampfHaus";
    const std::string webkitCache = home.pfad() + "/.cache/de.wettkampfhaus.WettkampfHaus";
    for (const std::string& ordner : {webkitDaten, home.pfad() + "/.cache"}) {
        fs::create_directories(ordner);
        ::chmod(ordner.c_str(), 0755);
    }
    fs::create_directories(daten + "/programm/admin");
    dateiSchreiben(daten + "/programm/admin/index.php", R"(<?php
setcookie('angemeldet', 'ja', ['expires' => time() + 30 * 86400, 'path' => '/', 'samesite' => 'Lax']);
?><!doctype html><title>Verwaltung – WettkampfHaus</title><p>Angemeldet
)");
    einstellungen("port=" + std::to_string(freiePorts(40)) + "\n");
    Programm programm(home.pfad(), {kritischFatal});
    ASSERT_TRUE(fensterAbwarten(programm.pid(), verwaltung, fensterGrenze)) << programm.ausgabe();

    // The regular files below `ordner`, and whether one of them, in a folder named `in`, holds `text`.
    const auto dateien = [](const std::string& ordner, const std::string& text, const std::string& in) {
        std::pair<std::vector<std::string>, bool> ergebnis{{}, false};
        std::error_code fehler;
        for (auto it = fs::recursive_directory_iterator(ordner, fehler);
             !fehler && it != fs::recursive_directory_iterator(); it.increment(fehler)) {
            if (it->is_regular_file()) {
                ergebnis.first.push_back(it->path().string());
                ergebnis.second =
                    ergebnis.second || (it->path().parent_path().filename() == in &&
                                        dateiLesen(it->path().string()).value_or("").find(text) != std::string::npos);
            }
        }
        return ergebnis;
    };
    // The cookie goes to its store at once; the page reaches the cache some seconds after its load.
    EXPECT_TRUE(warten(
        [&] {
            return dateiLesen(webkitDaten + "/cookies.sqlite").value_or("").find("angemeldet") != std::string::npos;
        },
        fensterGrenze, 100ms))
        << "no cookie in WebKit's store";
    EXPECT_TRUE(warten([&] { return dateien(webkitCache, "/admin/", "Resource").second; }, fensterGrenze, 100ms))
        << "no cached page of the administration";
    for (const std::string& ordner : {webkitDaten, webkitCache}) {
        struct stat angaben {};
        ASSERT_EQ(::stat(ordner.c_str(), &angaben), 0) << ordner;
        EXPECT_EQ(angaben.st_mode & 07777, 0700u) << ordner;
        for (const std::string& datei : dateien(ordner, "", "").first) {
            EXPECT_FALSE(zweitesKontoLiest(datei)) << datei;
        }
    }

    programm.signal(SIGTERM);
    EXPECT_TRUE(mitCodeNull(programm.endeAbwarten(30s))) << programm.ausgabe();
    EXPECT_EQ(programm.ausgabe().find("CRITICAL"), std::string::npos) << programm.ausgabe();
}

}  // namespace

}  // namespace wh::test
