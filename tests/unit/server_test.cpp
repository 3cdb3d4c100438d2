#include "server/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>

#include "helfer/helfer.h"
#include "helfer/http.h"
#include "helfer/netz.h"
#include "storage/deskriptor.h"
#include "storage/einstellung.h"
#include "storage/pfade.h"

namespace wh {
namespace {

// One GET over a fresh connection to 127.0.0.1; the raw answer, empty on failure.
std::string holen(std::uint16_t port) {
    const Deskriptor sock = test::verbinden(port);
    std::string antwort;
    if (sock) {
        const std::string anfrage = "GET /admin/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::write(sock.fd(), anfrage.data(), anfrage.size()) == static_cast<ssize_t>(anfrage.size())) {
            char puffer[4096];
            ssize_t n;
            while ((n = ::read(sock.fd(), puffer, sizeof puffer)) > 0) {
                antwort.append(puffer, static_cast<std::size_t>(n));
            }
        }
    }
    return antwort;
}

// Splits the NUL-separated text of /proc files. Each NUL ends a piece, so empty arguments survive
// while the final NUL adds none: "a", NUL, NUL, "b", NUL gives "a", "" and "b".
std::vector<std::string> nulGetrennt(const std::string& text) {
    std::vector<std::string> teile;
    std::size_t anfang = 0;
    while (anfang < text.size()) {
        const std::size_t ende = text.find('\0', anfang);
        // Without a further NUL, ende is npos and the length becomes huge; substr cuts it to the
        // rest of the text.
        teile.push_back(text.substr(anfang, ende - anfang));
        anfang = ende == std::string::npos ? text.size() : ende + 1;
    }
    return teile;
}

// starten() must throw exactly this error.
void erwarteFehler(Server& server, const std::string& domaene, int code, const std::string& text) {
    try {
        server.starten();
        // Records the failure without leaving the function, so the caller's remaining checks and
        // its stop still run. An exception of another type is not caught here and ends the test.
        ADD_FAILURE() << "no error";
    } catch (const ServerFehler& f) {
        EXPECT_EQ(f.domaene, domaene);
        EXPECT_EQ(f.code, code);
        EXPECT_EQ(f.what(), text);
    }
}

// Shared ground for the tests: a fresh folder, the roots placed in it and a start port written as
// the setting. Servers are locals of the test bodies, so they are destroyed before the fixture's
// members.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        daten = test::wurzelnIn(ordner);
        // Asks for more than one port because the tests that occupy start expect the server to
        // move on to start + 1.
        start = test::freiePorts(3);
        Einstellung::setzen("port", std::to_string(start));
    }

    // Every process a test started carries the data folder in its command line.
    std::vector<pid_t> prozesse() const { return test::prozesseMit(daten); }
    void ersatz(const std::string& skript) { test::Ressourcen::ersatzPhp(ordner / "res", skript); }
    std::optional<std::string> portDatei() const { return test::dateiLesen(Pfade::portDatei()); }

    test::TempOrdner ordner;
    std::string daten;
    std::uint16_t start = 0;
};

TEST_F(ServerTest, StartBereitschaftPortdateiUndStopp) {
    test::Umgebung tmpdir("TMPDIR", "/var/tmp/geerbt");
    Server server;
    EXPECT_FALSE(server.netzwerk());
    server.starten();
    EXPECT_EQ(server.port(), start);
    EXPECT_TRUE(server.laeuft());
    EXPECT_TRUE(portAntwortet(start));
    EXPECT_EQ(portDatei(), std::to_string(start));
    EXPECT_NE(holen(start).find("\r\n\r\nok"), std::string::npos) << "the router answers";
    EXPECT_NE(test::dateiLesen(Pfade::starterLog())
                  .value_or("")
                  .find("  Starte PHP auf 127.0.0.1:" + std::to_string(start) + "\n"),
              std::string::npos);

    // What the interpreter really got: its arguments in order and the environment on top of the inherited one.
    const auto php = prozesse();
    ASSERT_EQ(php.size(), 1u);
    const auto argumente = nulGetrennt(test::dateiLesen("/proc/" + std::to_string(php[0]) + "/cmdline").value());
    ASSERT_EQ(argumente.size(), 20u);
    EXPECT_EQ(argumente[16], "127.0.0.1:" + std::to_string(start));
    EXPECT_EQ(argumente[18], daten + "/programm");
    EXPECT_EQ(argumente[19], ordner / "res/laufzeit/router.php");
    const auto umgebung = nulGetrennt(test::dateiLesen("/proc/" + std::to_string(php[0]) + "/environ").value());
    const auto hat = [&umgebung](const std::string& eintrag) {
        return std::find(umgebung.begin(), umgebung.end(), eintrag) != umgebung.end();
    };
    EXPECT_TRUE(hat("TMPDIR=" + daten + "/tmp/"));
    EXPECT_FALSE(hat("TMPDIR=/var/tmp/geerbt"));
    EXPECT_TRUE(hat(std::string("PATH=") + std::getenv("PATH")));
    EXPECT_TRUE(hat("WH_PORT=" + std::to_string(start)));
    EXPECT_TRUE(hat("WH_FIREWALL="));
    const std::string cwd = std::filesystem::read_symlink("/proc/" + std::to_string(php[0]) + "/cwd").string();
    EXPECT_EQ(cwd, daten + "/programm");

    server.stoppen();
    EXPECT_FALSE(server.laeuft());
    EXPECT_FALSE(test::existiert(Pfade::portDatei()));
    EXPECT_TRUE(prozesse().empty());
    EXPECT_FALSE(portBelegt(start));
    server.stoppen();  // a second stop has nothing to do
}

TEST_F(ServerTest, NeustartWaehltDenPortNeu) {
    Server server;
    server.starten();
    const pid_t erster = prozesse().at(0);
    server.starten();
    EXPECT_EQ(server.port(), start) << "the old port is free again after the stop";
    EXPECT_FALSE(test::prozessLebt(erster));
    server.stoppen();
    test::Lauscher besetzt(start);
    ASSERT_TRUE(besetzt.aktiv());
    server.starten();
    EXPECT_EQ(server.port(), start + 1);
    EXPECT_EQ(portDatei(), std::to_string(start + 1));
    EXPECT_EQ(prozesse().size(), 1u) << "never two servers";
}

TEST_F(ServerTest, StoppBeendetAuchDieArbeiter) {
    // PHP's built-in server reads this variable at launch and forks that many workers, so it has
    // to be set before starten().
    test::Umgebung arbeiter("PHP_CLI_SERVER_WORKERS", "2");
    Server server;
    server.starten();
    // The workers appear some time after the port answers, hence the polling. Forked workers keep
    // the master's command line, which lets prozesse() count them: one master plus two workers
    // makes three.
    ASSERT_TRUE(test::warten([this] { return prozesse().size() >= 3; })) << "master and two workers";
    server.stoppen();
    EXPECT_TRUE(prozesse().empty()) << "no worker outlives the stop";
    EXPECT_FALSE(portBelegt(start));
}

TEST_F(ServerTest, Fehler2InterpreterFehlt) {
    test::TempOrdner ohne;
    test::wurzelnIn(ohne, test::Ressourcen::Php::Fehlt);
    Einstellung::setzen("port", std::to_string(start));
    Server server;
    erwarteFehler(server, "WH", 2, "PHP fehlt im Programmpaket. Bitte WettkampfHaus neu installieren.");
    EXPECT_EQ(server.port(), start) << "the port was chosen before the check";
    EXPECT_FALSE(test::existiert(Pfade::portDatei()));
    EXPECT_FALSE(server.laeuft());
}

TEST_F(ServerTest, Fehler3InterpreterEndetSofort) {
    ersatz("exit 1");
    Server server;
    erwarteFehler(server, "WH", 3, "Der PHP-Server hat sich sofort beendet (Code 1).");
    EXPECT_EQ(portDatei(), std::to_string(start)) << "the port file stays until the next stop";
    server.stoppen();
    EXPECT_FALSE(test::existiert(Pfade::portDatei()));
}

TEST_F(ServerTest, Fehler4KeineAntwort) {
    // The stand-in keeps the data folder in its command line; its group holds the guard that leads it, the
    // stand-in and its child sleep.
    ersatz("sleep 600");
    Server server(std::chrono::milliseconds(250));
    erwarteFehler(server, "WH", 4, "Der PHP-Server antwortet nicht auf Port " + std::to_string(start) + ".");
    EXPECT_TRUE(server.laeuft()) << "the process is kept running until the next stop";
    const auto leiter = prozesse();
    ASSERT_EQ(leiter.size(), 1u);
    const pid_t gruppe = ::getpgid(leiter[0]);
    // bubblewrap's two processes (the one that built the view and the first process inside it) are in the group too.
    std::size_t ohneBwrap = 0;
    for (const pid_t pid : test::prozesseDerGruppe(gruppe)) {
        std::error_code fehler;
        ohneBwrap +=
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", fehler).filename() != "bwrap";
    }
    EXPECT_EQ(ohneBwrap, 3u) << "the guard, the stand-in and its sleep";
    server.stoppen();
    EXPECT_TRUE(test::prozesseDerGruppe(gruppe).empty());
}

TEST_F(ServerTest, StartVomSystemVerweigert) {
    // Executable but no program: the kernel refuses it, and the system's own error is passed on. That holds where the
    // shell starts the interpreter itself; inside its view, bubblewrap starts it, and a refusal there ends the server
    // at once (error 3).
    Einstellung::setzen("php_einsperren", "0");
    test::Ressourcen::ersatzPhp(ordner / "res", "");
    test::dateiSchreiben(ordner / "res/php/php", "kein Programm\n", 0755);
    Server server;
    erwarteFehler(server, "POSIX", ENOEXEC, std::strerror(ENOEXEC));
    EXPECT_FALSE(server.laeuft());
    EXPECT_FALSE(test::existiert(Pfade::portDatei()));
}

TEST_F(ServerTest, Fehler1AlleKandidatenBelegt) {
    const std::uint16_t basis = test::freiePorts(40);
    // Appended rather than written `"+" + …`, which GCC 12 takes for an overlapping copy.
    std::string wert = "+";
    wert += std::to_string(basis);
    Einstellung::setzen("port", wert);
    std::vector<test::Lauscher> besetzt;
    for (int i = 0; i < 40; ++i) {
        besetzt.emplace_back(static_cast<std::uint16_t>(basis + i));
        ASSERT_TRUE(besetzt.back().aktiv());
    }
    Server server;
    erwarteFehler(server, "WH", 1, "Kein freier Port gefunden.");
    EXPECT_EQ(server.port(), 0) << "the port keeps its old value";
    EXPECT_FALSE(test::existiert(Pfade::portDatei()));
    EXPECT_TRUE(prozesse().empty());
}

TEST_F(ServerTest, KandidatenEndenBei65535) {
    std::vector<test::Lauscher> besetzt;
    // A 16-bit counter would wrap from 65535 to 0 and the loop would not end; the wider type
    // reaches 65536 and stops.
    for (unsigned p = 65530; p <= 65535; ++p) {
        besetzt.emplace_back(static_cast<std::uint16_t>(p));
        if (!besetzt.back().aktiv()) {
            GTEST_SKIP() << "port " << p << " is used by something else";
        }
    }
    Einstellung::setzen("port", "65530");
    Server server;
    try {
        server.starten();
        FAIL() << "no error";
    } catch (const ServerFehler& f) {
        // All six candidates from 65530 to 65535 are taken, so the search must give up there
        // instead of wrapping round to low port numbers.
        EXPECT_EQ(f.code, 1);
    }
    EXPECT_TRUE(prozesse().empty());
}

TEST_F(ServerTest, NetzwerkAusDerEinstellung) {
    Einstellung::setzen("netzwerk", "1");
    EXPECT_TRUE(Server().netzwerk());
    Einstellung::setzen("netzwerk", " 1 ");
    EXPECT_TRUE(Server().netzwerk()) << "the value is trimmed when read";
    Einstellung::setzen("netzwerk", "ja");
    EXPECT_FALSE(Server().netzwerk());
}

TEST_F(ServerTest, NurWerDenDatenordnerHaeltBeruehrtDiePortdatei) {
    Server erster;
    erster.starten();
    ASSERT_EQ(portDatei(), std::to_string(start));
    {
        // A launch that hands over to the running instance makes a Server too, and never starts it.
        Server uebergabe;
    }
    EXPECT_EQ(portDatei(), std::to_string(start)) << "a Server that started nothing removed the port file";
    {
        // A second instance on the same data folder, from another session.
        Server zweiter;
        EXPECT_FALSE(zweiter.sperren());
        erwarteFehler(zweiter, "WH", 5,
                      "Der Datenordner " + daten + " wird schon von einem anderen laufenden WettkampfHaus verwendet.");
        EXPECT_EQ(zweiter.port(), 0) << "no port was chosen";
        zweiter.stoppen();
    }
    EXPECT_EQ(portDatei(), std::to_string(start));
    EXPECT_TRUE(erster.laeuft());
    EXPECT_EQ(prozesse().size(), 1u) << "never two servers on one data folder";
    const std::string log = test::dateiLesen(Pfade::starterLog()).value_or("");
    EXPECT_EQ(log.find("Starte PHP"), log.rfind("Starte PHP")) << "the second launched nothing:\n" << log;

    erster.stoppen();
    EXPECT_FALSE(test::existiert(Pfade::portDatei()));
    Server naechster;
    EXPECT_FALSE(naechster.sperren()) << "the first keeps the data folder until it is released";
}

// Runs `pruefung` in a child process with a network of its own, where loopback also carries 192.0.2.77, a second
// address of the machine that nothing outside the child can reach. The child's answer, "skipped: …" when
// the system gives no private network.
std::string imEigenenNetz(const std::function<std::string()>& pruefung) {
    int melder[2];
    // The descriptors close on exec. Otherwise a program launched by the child could hold the
    // write end open, and the parent would wait for an end of file that does not come.
    if (::pipe2(melder, O_CLOEXEC) != 0) {
        return "pipe: " + std::string(std::strerror(errno));
    }
    // The fork copies the test's memory, so pruefung can use the fixture as it stands, while
    // whatever it changes in memory stays in the child.
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(melder[0]);
        std::string antwort;
        if (const std::string grund = test::eigenesNetz(); !grund.empty()) {
            antwort = "skipped: " + grund;
        } else if (!test::lanAdresseEinrichten()) {
            antwort = "the LAN address: " + std::string(std::strerror(errno));
        } else {
            antwort = pruefung();
        }
        // The answer travels through the pipe because test failures recorded in the child would
        // not reach the parent. _exit then skips destructors and exit handlers, which belong to
        // the parent's copy of the test.
        [[maybe_unused]] const ssize_t n = ::write(melder[1], antwort.data(), antwort.size());
        ::_exit(0);
    }
    ::close(melder[1]);
    std::string antwort;
    char puffer[256];
    ssize_t n;
    // Ends once the last write end is closed, which is why the parent closed its own first.
    // Reading before waitpid keeps a long answer from blocking the child on a full pipe.
    while ((n = ::read(melder[0], puffer, sizeof puffer)) > 0) {
        antwort.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(melder[0]);
    ::waitpid(kind, nullptr, 0);
    return antwort;
}

TEST_F(ServerTest, FreigabeWaehltKeinenPortDerAufEinerAnderenAdresseBelegtIst) {
    Einstellung::setzen("netzwerk", "1");
    const std::string antwort = imEigenenNetz([this] {
        // Another program's server on the second address, on the start port.
        Deskriptor fremd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_port = htons(start);
        ::inet_pton(AF_INET, test::lanAdresse, &adresse.sin_addr);
        if (::bind(fremd.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
            ::listen(fremd.fd(), 1) != 0) {
            return std::string("bind 192.0.2.77: ") + std::strerror(errno);
        }
        std::string befund = std::string("loopback ") + (portBelegt(start) ? "taken" : "free") + ", all " +
                             (portBelegtAufAllen(start) ? "taken" : "free") + ", ";
        Server server;
        try {
            server.starten();
            befund +=
                "port " + std::to_string(server.port()) + ", file " + test::dateiLesen(Pfade::portDatei()).value_or("");
        } catch (const ServerFehler& f) {
            befund += f.what();
        }
        server.stoppen();
        return befund;
    });
    if (antwort.rfind("skipped: ", 0) == 0) {
        GTEST_SKIP() << antwort;
    }
    const std::string naechster = std::to_string(start + 1);
    EXPECT_EQ(antwort, "loopback free, all taken, port " + naechster + ", file " + naechster);
    EXPECT_TRUE(prozesse().empty());
}

// A process's state letter from /proc ('T' when stopped), or 0 when it is gone.
char zustand(pid_t pid) {
    const std::string text = test::dateiLesen("/proc/" + std::to_string(pid) + "/stat").value_or("");
    // The process name stands in parentheses and may itself contain spaces or parentheses, so the
    // last one is the reliable mark. In "17 (php) T" it is at index 7 and the state at index 9.
    const std::size_t klammer = text.rfind(')');
    return klammer == std::string::npos || klammer + 2 >= text.size() ? 0 : text[klammer + 2];
}

TEST_F(ServerTest, StoppBeendetAuchEinenAngehaltenenServer) {
    struct Fall {
        const char* name;
        bool ganzeGruppe;  // the guard stopped too, not only the interpreter
    };
    // Each round starts its own server on the same start port, so the second also depends on the
    // first having cleaned up.
    for (const Fall& f : {Fall{"the interpreter stopped", false}, Fall{"the whole group stopped", true}}) {
        SCOPED_TRACE(f.name);
        Server server;
        server.starten();
        const auto php = prozesse();
        ASSERT_EQ(php.size(), 1u);
        const pid_t gruppe = ::getpgid(php[0]);
        // A negative pid addresses the whole process group, which includes the guard; a positive
        // one reaches the interpreter alone.
        ASSERT_EQ(::kill(f.ganzeGruppe ? -gruppe : php[0], SIGSTOP), 0);
        // SIGSTOP takes effect asynchronously; without this wait stoppen() might meet a process
        // that is still running.
        ASSERT_TRUE(test::warten([&] { return zustand(php[0]) == 'T'; }));

        // The stop waits without a time limit; a test that found it hanging lets the group go on to end it.
        auto gestoppt = std::async(std::launch::async, [&server] { server.stoppen(); });
        const bool rechtzeitig = gestoppt.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(rechtzeitig) << "stoppen() hangs on a stopped server";
        // Without waking the group, get() below would block for as long as stoppen() hangs, and
        // the test run with it.
        if (!rechtzeitig) {
            ::kill(-gruppe, SIGCONT);
        }
        gestoppt.get();
        EXPECT_TRUE(test::prozesseDerGruppe(gruppe).empty());
        EXPECT_FALSE(test::existiert(Pfade::portDatei()));
    }
}

TEST_F(ServerTest, SigtermAnDenWaechterBeendetAuchEinenAngehaltenenInterpreter) {
    Server server;
    server.starten();
    const auto php = prozesse();
    ASSERT_EQ(php.size(), 1u);
    // A group's id is the pid of its leader, so this number serves both to signal the guard alone
    // and, negated, to signal the whole group.
    const pid_t waechter = ::getpgid(php[0]);
    ASSERT_NE(waechter, php[0]) << "the guard leads the group";
    ASSERT_EQ(::kill(php[0], SIGSTOP), 0);
    ASSERT_TRUE(test::warten([&] { return zustand(php[0]) == 'T'; }));

    // Only the guard hears it, as when something else than the shell asks the server to end.
    ASSERT_EQ(::kill(waechter, SIGTERM), 0);
    // stoppen() has not been called yet, so the group must disappear through the guard's own work,
    // at a moment the test can only poll for.
    EXPECT_TRUE(test::warten([&] { return test::prozesseDerGruppe(waechter).empty(); }))
        << "the stopped interpreter keeps its group alive";
    ::kill(-waechter, SIGCONT);
    EXPECT_FALSE(server.laeuft());
    server.stoppen();
}

TEST_F(ServerTest, AbsturzDerShellBeendetPhp) {
    int melder[2];
    ASSERT_EQ(::pipe(melder), 0);
    const pid_t shell = ::fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        // The stand-in shell: starts a server, reports, and waits to be killed. It never returns into the test.
        ::close(melder[0]);
        // Stays 'f' unless starten() returns. One byte is sent either way, so the parent's read
        // does not wait for a failed start.
        char ergebnis = 'f';
        Server server;
        try {
            server.starten();
            ergebnis = 'g';
        } catch (...) {
        }
        [[maybe_unused]] const ssize_t n = ::write(melder[1], &ergebnis, 1);
        // pause() returns after a handled signal, hence the loop. SIGKILL then ends the process
        // without running the Server's destructor, so no orderly stop takes place.
        for (;;) {
            ::pause();
        }
    }
    ::close(melder[1]);
    char ergebnis = 0;
    ASSERT_EQ(::read(melder[0], &ergebnis, 1), 1);
    ::close(melder[0]);
    EXPECT_EQ(ergebnis, 'g');
    ASSERT_EQ(prozesse().size(), 1u) << "the PHP of the stand-in shell";
    ::kill(shell, SIGKILL);
    ::waitpid(shell, nullptr, 0);
    // PHP is not a child of the test process, so waitpid cannot be used for it and its end is
    // polled through /proc.
    EXPECT_TRUE(test::warten([this] { return prozesse().empty(); })) << "PHP ends with its shell";
    EXPECT_TRUE(test::warten([this] { return !portBelegt(start); }));
    // A failed check must not leave an orphan behind for the next tests.
    for (pid_t rest : prozesse()) {
        ::kill(rest, SIGKILL);
    }
}

}  // namespace
}  // namespace wh
