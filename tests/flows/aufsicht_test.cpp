// The shell's watch over its server, on the test double with the real interpreter: a device on the LAN that ends
// PHP's server with one request, another account that listens on the shell's port, and a flood of half-open
// connections. The event loop's watches run where a test lets them (beobachtungenAbwarten, taktAusloesen).
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/aufsicht.h"

#include "flows/umgebung.h"
#include "helfer/http.h"
#include "helfer/netz.h"
#include "server/eigentum.h"
#include "server/server.h"
#include "storage/deskriptor.h"

namespace wh::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* ausfallTitel = "WettkampfHaus läuft nicht mehr";

// The request that ends PHP 8.2's built-in server: a body of 100 GB announced, one byte of it sent.
bool toedlicheAnfrage(const char* von, std::uint16_t port) {
    const Deskriptor sock = verbinden(port, ipv4(von), ipv4(von));
    if (!sock) {
        return false;
    }
    const std::string anfrage = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000000\r\n\r\nx";
    return allesSchreiben(sock.fd(), anfrage.data(), anfrage.size());
}

// Runs `pruefung` in a child with a network of its own in which the machine also has 192.0.2.77, the LAN address
// of a device nothing outside can reach. The child's findings: empty when every check held, "skipped: …" when the
// system gives no private network.
std::string imEigenenNetz(const std::function<std::string()>& pruefung) {
    int melder[2];
    if (::pipe2(melder, O_CLOEXEC) != 0) {
        return std::string("pipe: ") + std::strerror(errno);
    }
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(melder[0]);
        std::string antwort;
        if (const std::string grund = eigenesNetz(); !grund.empty()) {
            antwort = "skipped: " + grund;
        } else if (!lanAdresseEinrichten()) {
            antwort = std::string("the LAN address: ") + std::strerror(errno);
        } else {
            antwort = pruefung();
        }
        allesSchreiben(melder[1], antwort.data(), antwort.size());
        ::_exit(0);
    }
    ::close(melder[1]);
    std::string antwort;
    char puffer[512];
    ssize_t n = 0;
    while ((n = ::read(melder[0], puffer, sizeof puffer)) > 0) {
        antwort.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(melder[0]);
    ::waitpid(kind, nullptr, 0);
    return antwort;
}

// Whether a GET of `pfad` on loopback, as the laptop's own windows send it, answers 200.
bool antwortetOk(std::uint16_t port, const std::string& pfad) {
    const Deskriptor sock = verbinden(port);
    timeval frist{5, 0};
    ::setsockopt(sock.fd(), SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
    const std::string anfrage = "GET " + pfad + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (!sock || !allesSchreiben(sock.fd(), anfrage.data(), anfrage.size())) {
        return false;
    }
    char puffer[16] = {};
    const ssize_t n = ::read(sock.fd(), puffer, sizeof puffer - 1);
    return n >= 12 && std::string(puffer, 12).ends_with(" 200");
}

bool verwaltungAntwortet(std::uint16_t port) {
    return antwortetOk(port, "/admin/");
}

class Aufsicht : public Flow {
public:
    // For the table's rows, which run outside the fixture's members.
    using Flow::hauptfensterProtokoll;
    using Flow::starten;
    using Flow::starter;
    using Flow::starterLog;
    using Flow::startport;
    std::size_t zaehleNoch(const std::string& text) const { return zaehle(text); }

protected:
    // Findings of a check that runs in a child, one line per check that did not hold.
    std::string befund;

public:
    void pruefe(bool gilt, const std::string& was) {
        if (!gilt) {
            befund += was + "\n";
        }
    }

protected:
    std::string url(std::uint16_t port, const std::string& pfad) const {
        return "http://127.0.0.1:" + std::to_string(port) + pfad;
    }
    std::size_t zaehle(const std::string& text) const {
        const std::string log = starterLog();
        std::size_t n = 0;
        for (std::size_t i = log.find(text); i != std::string::npos; i = log.find(text, i + 1)) {
            ++n;
        }
        return n;
    }
    // Sends the deadly request from the LAN and lets the event loop hear of the end.
    bool vomLanBeenden() {
        const std::uint16_t port = starter().server().port();
        if (!toedlicheAnfrage(lanAdresse, port)) {
            return false;
        }
        return p.beobachtungenAbwarten(30s);
    }
};

TEST_F(Aufsicht, EineAnfrageVomLanBeendetDenServerUndDieShellStartetIhnNeu) {
    const std::string antwort = imEigenenNetz([this] {
        einstellen("netzwerk", "1");
        starten();
        const std::uint16_t port = starter().server().port();
        auto haupt = hauptfensterProtokoll();
        starter().passwortZuruecksetzen();
        auto zuruecksetzen = p.fenster.back();
        const std::string tokenDatei = datenOrdner() + "/passwort-token.json";
        pruefe(!inhalt(tokenDatei).empty(), "the reset wrote its token");
        // A page dialog stays open in the public page's window while the server ends.
        starter().oeffentlich();
        auto seite = p.fenster.back();
        p.blaetterHalten = true;
        bool beantwortet = false;
        seite->delegate->seitenAlarm("Bitte warten", [&] { beantwortet = true; });
        const std::size_t alarmIndex = p.alarme.size() - 1;
        const std::size_t seiteGeladen = seite->geladen.size();

        // Another listener takes the old port before the shell restarts: the windows must follow the new one.
        pruefe(toedlicheAnfrage(lanAdresse, port), "the request from the LAN was sent");
        pruefe(warten([&] { return starter().server().vonSelbstBeendet(); }), "the request ended PHP's server");
        Lauscher anderer(port);
        pruefe(p.beobachtungenAbwarten(30s), "the event loop heard of the end");
        pruefe(zaehle("PHP hat sich beendet (Code 1), zuletzt angenommene Verbindung von 192.0.2.77.") == 1,
               "one log line with the status and the device:\n" + starterLog());
        pruefe(serverStarts() == 1, "the restart waits for its pause");
        p.taktAusloesen();
        pruefe(serverStarts() == 2, "restarted through the normal start");
        pruefe(starter().server().laeuft() && portAntwortet(starter().server().port()), "the new server answers");
        const std::uint16_t neu = starter().server().port();
        pruefe(neu != port, "the new server is on another port");
        pruefe(inhalt(daten() + "/port.txt") == std::to_string(neu), "the port file names the new port");
        pruefe(starterLog().find("Starte PHP auf 0.0.0.0:" + std::to_string(neu)) != std::string::npos,
               "still shared on all interfaces");
        pruefe(haupt->adresse() == url(neu, "/admin/"), "the main window follows: " + haupt->adresse());
        pruefe(zuruecksetzen->adresse().starts_with(url(neu, "/_wh/?passwort=")), "the reset window follows");
        // The shell's own server of the same run takes the reset over: the window's page stays valid.
        pruefe(!inhalt(tokenDatei).empty(), "the token survives the restart");
        pruefe(antwortetOk(neu, zuruecksetzen->adresse().substr(url(neu, "").size())),
               "the reset page of the new server takes the token");
        pruefe(seite->geladen.size() == seiteGeladen && p.alarme[alarmIndex].offen(),
               "the window with a page dialog keeps it");
        plattform::AlarmAntwort ok;
        ok.knopf = plattform::ersterKnopf;
        p.blattBeenden(alarmIndex, ok);
        p.spaeterAusfuehren();
        pruefe(beantwortet, "the page got its answer");
        pruefe(seite->adresse() == url(neu, "/"), "once answered, it follows: " + seite->adresse());
        p.blaetterHalten = false;

        // Again and again: every end is restarted, and the user hears of the episode once.
        for (int i = 0; i < 3; ++i) {
            pruefe(vomLanBeenden(), "ended again " + std::to_string(i));
            p.taktAusloesen();
        }
        pruefe(serverStarts() == 5, "three more restarts:\n" + starterLog());
        pruefe(starter().server().laeuft() && portAntwortet(starter().server().port()), "the last restart answers");
        std::size_t hinweise = 0;
        for (const AlarmProtokoll& alarm : p.alarme) {
            hinweise += alarm.alarm.nachricht == "Server neu gestartet" ? 1 : 0;
            pruefe(alarm.alarm.nachricht != ausfallTitel, "no give-up");
        }
        pruefe(hinweise == 1, "one notice for the episode");
        // The status menu still works: the network toggle starts the server again.
        pruefe(p.statusKlick("Im Netzwerk freigeben (Tablets & Handys)"), "the toggle ran");
        pruefe(starter().server().laeuft() && portAntwortet(starter().server().port()), "the toggle started it");
        pruefe(!existiert(tokenDatei), "a stop ends the token");
        return befund;
    });
    if (antwort.starts_with("skipped: ")) {
        GTEST_SKIP() << antwort;
    }
    EXPECT_EQ(antwort, "");
}

// A device at lanAdresse that sends the deadly request again and again, as soon as the port takes a connection:
// the second request arrives while a restart still checks that its server listens.
class Dauerfeuer {
public:
    explicit Dauerfeuer(std::uint16_t port)
        : faden_([this, port] {
              while (!halt_) {
                  if (toedlicheAnfrage(lanAdresse, port)) {
                      ++treffer_;
                  } else {
                      std::this_thread::sleep_for(1ms);
                  }
              }
          }) {}
    Dauerfeuer(const Dauerfeuer&) = delete;
    Dauerfeuer& operator=(const Dauerfeuer&) = delete;
    ~Dauerfeuer() { stoppen(); }
    void stoppen() {
        halt_ = true;
        if (faden_.joinable()) {
            faden_.join();
        }
    }
    int treffer() const { return treffer_; }

private:
    std::atomic<bool> halt_{false};
    std::atomic<int> treffer_{0};
    std::thread faden_;
};

// 1,100 connections from lanAdresse that each send only the start of a request: they use up the server's
// descriptors for as long as they are held.
std::vector<Deskriptor> halbOffen(std::uint16_t port) {
    std::vector<Deskriptor> gehalten;
    for (int i = 0; i < 1100; ++i) {
        Deskriptor sock = verbinden(port, ipv4(lanAdresse), ipv4(lanAdresse));
        const std::string anfang = "GET / HTTP/1.1\r\n";
        if (!sock || !allesSchreiben(sock.fd(), anfang.data(), anfang.size())) {
            break;
        }
        gehalten.push_back(std::move(sock));
    }
    return gehalten;
}

// A device that ends or floods the shared server, as one row of the table below does it.
struct Angriff {
    const char* name;
    // What the device does; the fixture's clock and beats are the row's to drive.
    std::function<void(class Ausfallreihe&)> ablauf;
    bool haengend = false;  // the episode's notice is the one of a server that stopped answering
};

void PrintTo(const Angriff& angriff, std::ostream* aus) {
    *aus << angriff.name;
}

class Ausfallreihe : public Aufsicht, public ::testing::WithParamInterface<Angriff> {
public:
    // The supervision's clock, the platform's, moved by the row alone.
    Zeitpunkt& jetzt = p.uhr;
    // One beat of the event loop `schritt` after the last one: the look at the server and a restart whose pause
    // has passed, then whatever the ends of servers report.
    void takt(std::chrono::milliseconds schritt) {
        jetzt += schritt;
        p.taktAusloesen();
        p.beobachtungenAbwarten(100ms);
    }
    // Sends the deadly request and lets the shell hear of the end and restart after its pause.
    void absturz(std::chrono::milliseconds abstand) {
        jetzt += abstand;
        pruefe(vomLanBeenden(), "the request ended the server");
        takt(0ms);
    }
};

TEST_P(Ausfallreihe, DerLaptopWirdWiederBedientWennDasGeraetAufhoert) {
    const Angriff& angriff = GetParam();
    rlimit grenze{};
    ::getrlimit(RLIMIT_NOFILE, &grenze);
    grenze.rlim_cur = grenze.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &grenze);
    const std::string antwort = imEigenenNetz([&] {
        einstellen("netzwerk", "1");
        angriff.ablauf(*this);
        // The device has stopped: within two beats the laptop's page answers again.
        bool bedient = false;
        for (int i = 0; i < 3 && !bedient; ++i) {
            bedient = starter().server().laeuft() && verwaltungAntwortet(starter().server().port());
            if (!bedient) {
                takt(std::chrono::seconds(10));
            }
        }
        pruefe(bedient, "/admin/ answers again:\n" + starterLog());
        const std::string log = starterLog();
        pruefe(log.find("Startfehler") == std::string::npos, "no start failed:\n" + log);
        // Every end has its line, with the device that the server accepted last.
        const std::size_t enden = zaehle("PHP hat sich beendet (");
        pruefe(enden == zaehle("PHP hat sich beendet (Code 1), zuletzt angenommene Verbindung von 192.0.2.77."),
               "each end names the device:\n" + log);
        const std::size_t haenger = zaehle("PHP nimmt keine Verbindungen mehr an");
        pruefe(static_cast<std::size_t>(serverStarts()) == 1 + enden + haenger,
               "every end and hang restarted once:\n" + log);
        std::size_t hinweise = 0;
        for (const AlarmProtokoll& alarm : p.alarme) {
            pruefe(!alarm.offen(), "no alert waits: " + alarm.alarm.nachricht);
            pruefe(alarm.alarm.nachricht != ausfallTitel &&
                       alarm.alarm.nachricht.find("nicht gestartet") == std::string::npos,
                   "no give-up: " + alarm.alarm.nachricht);
            if (alarm.alarm.nachricht == "Server neu gestartet") {
                ++hinweise;
                pruefe(alarm.alarm.information == ausfallNachricht(angriff.haengend, lanAdresse),
                       "the notice: " + alarm.alarm.information);
            }
        }
        pruefe(hinweise == 1, "one notice for the episode, not " + std::to_string(hinweise));
        return befund;
    });
    if (antwort.starts_with("skipped: ")) {
        GTEST_SKIP() << antwort;
    }
    EXPECT_EQ(antwort, "");
}

INSTANTIATE_TEST_SUITE_P(
    Geraete, Ausfallreihe,
    ::testing::Values(
        Angriff{"AbsturzInDerBereitschaft",
                [](Ausfallreihe& reihe) {
                    reihe.starten();
                    Dauerfeuer geraet(reihe.starter().server().port());
                    for (int i = 0; i < 12; ++i) {
                        reihe.takt(1s);
                    }
                    geraet.stoppen();
                    reihe.pruefe(geraet.treffer() >= 3,
                                 "the device hit the restarts: " + std::to_string(geraet.treffer()));
                }},
        Angriff{"VierAbstuerzeDreiSekundenAuseinander",
                [](Ausfallreihe& reihe) {
                    reihe.starten();
                    for (int i = 0; i < 4; ++i) {
                        reihe.absturz(3s);
                    }
                }},
        Angriff{"ZehnAbstuerzeEineSekundeAuseinander",
                [](Ausfallreihe& reihe) {
                    reihe.starten();
                    for (int i = 0; i < 10; ++i) {
                        reihe.absturz(1s);
                    }
                }},
        Angriff{"AbstuerzeBeimErstenStart",
                [](Ausfallreihe& reihe) {
                    Dauerfeuer geraet(reihe.startport());
                    // The device is there before the first start takes the port.
                    reihe.starten();
                    reihe.pruefe(reihe.hauptfensterProtokoll() != nullptr,
                                 "the program started: " + reihe.starterLog());
                    for (int i = 0; i < 8; ++i) {
                        reihe.takt(1s);
                    }
                    geraet.stoppen();
                    reihe.pruefe(geraet.treffer() >= 2, "the device hit the starts");
                }},
        Angriff{"HaengerUndDanachEinAbsturz",
                [](Ausfallreihe& reihe) {
                    reihe.starten();
                    // Two floods, each refilled after the restart, then a crash: each is restarted, and a hang
                    // is noticed within antwortGrenze of the flood's start.
                    for (int flut = 0; flut < 2; ++flut) {
                        reihe.takt(3s);
                        const Zeitpunkt beginn = reihe.jetzt;
                        const std::size_t vorher = reihe.zaehleNoch("PHP nimmt keine Verbindungen mehr an");
                        std::vector<Deskriptor> gehalten = halbOffen(reihe.starter().server().port());
                        reihe.pruefe(gehalten.size() == 1100, "the flood holds its connections");
                        reihe.pruefe(warten([&] { return reihe.starter().server().erschoepft(); }, 30s),
                                     "the flood fills");
                        while (reihe.zaehleNoch("PHP nimmt keine Verbindungen mehr an") == vorher &&
                               reihe.jetzt - beginn < 30s) {
                            reihe.takt(3s);
                        }
                        reihe.pruefe(
                            reihe.jetzt - beginn <= antwortGrenze,
                            "noticed after " +
                                std::to_string(
                                    std::chrono::duration_cast<std::chrono::seconds>(reihe.jetzt - beginn).count()) +
                                " s");
                        reihe.takt(0ms);
                    }
                    reihe.absturz(3s);
                },
                /*haengend=*/true}),
    [](const ::testing::TestParamInfo<Angriff>& fall) { return std::string(fall.param.name); });

TEST_F(Aufsicht, EinGetoeteterInterpreterWirdMitSeinemSignalProtokolliertUndNeuGestartet) {
    starten();
    const std::vector<pid_t> php = prozesseMit(wurzel() + "/WettkampfHaus/programm");
    ASSERT_FALSE(php.empty());
    ASSERT_EQ(::kill(php.back(), SIGKILL), 0);
    ASSERT_TRUE(p.beobachtungenAbwarten(30s));
    p.taktAusloesen();
    EXPECT_NE(starterLog().find("PHP hat sich beendet (Signal 9)"), std::string::npos) << starterLog();
    EXPECT_EQ(serverStarts(), 2);
    EXPECT_TRUE(portAntwortet(starter().server().port()));
    EXPECT_TRUE(p.alarme.empty()) << "one restart is no news for the user";
}

// The program ends while a restart waits for its pause: no server is started after the end.
TEST_F(Aufsicht, NachDemEndeStartetKeinWartenderNeustart) {
    starten();
    const std::vector<pid_t> php = prozesseMit(wurzel() + "/WettkampfHaus/programm");
    ASSERT_FALSE(php.empty());
    ASSERT_EQ(::kill(php.back(), SIGKILL), 0);
    ASSERT_TRUE(p.beobachtungenAbwarten(30s));
    p.beenden();
    p.taktAusloesen();
    EXPECT_EQ(serverStarts(), 1) << starterLog();
    EXPECT_FALSE(starter().server().laeuft());
    EXPECT_FALSE(existiert(daten() + "/port.txt"));
}

// A restart whose interpreter cannot come up (its document root is gone) is given up: the alert names the cause and
// the log, offers the restart itself, and the supervision watches the server that the button starts.
TEST_F(Aufsicht, EinNeustartOhneLauschenWirdAufgegebenUndDerKnopfStartetNeu) {
    starten();
    const std::string programm = daten() + "/programm";
    std::filesystem::rename(programm, programm + ".weg");
    const std::vector<pid_t> php = prozesseMit(programm);
    ASSERT_FALSE(php.empty());
    ASSERT_EQ(::kill(php.back(), SIGKILL), 0);
    p.blaetterHalten = true;
    ASSERT_TRUE(p.beobachtungenAbwarten(30s));
    p.taktAusloesen();
    ASSERT_FALSE(p.alarme.empty()) << starterLog();
    const AlarmProtokoll& alarm = p.alarme.back();
    EXPECT_EQ(alarm.alarm.nachricht, ausfallTitel);
    EXPECT_NE(alarm.alarm.information.find("Protokoll: " + daten() + "/logs/starter.log"), std::string::npos);
    EXPECT_EQ(alarm.alarm.knoepfe, (std::vector<std::string>{"Server neu starten", "Später"}));
    EXPECT_NE(starterLog().find("Startfehler: "), std::string::npos) << starterLog();
    EXPECT_FALSE(portAntwortet(starter().server().port()));
    std::filesystem::rename(programm + ".weg", programm);
    plattform::AlarmAntwort neu;
    neu.knopf = plattform::ersterKnopf;
    ASSERT_TRUE(p.blattBeenden(p.alarme.size() - 1, neu));
    p.spaeterAusfuehren();
    EXPECT_EQ(serverStarts(), 3);
    EXPECT_TRUE(starter().server().laeuft() && portAntwortet(starter().server().port()));
    // Watched again: its end is logged and restarted.
    const std::vector<pid_t> wieder = prozesseMit(programm);
    ASSERT_FALSE(wieder.empty());
    ASSERT_EQ(::kill(wieder.back(), SIGKILL), 0);
    ASSERT_TRUE(p.beobachtungenAbwarten(30s));
    p.taktAusloesen();
    EXPECT_EQ(serverStarts(), 4) << starterLog();
    EXPECT_TRUE(portAntwortet(starter().server().port()));
}

// Another account binds the start port with address reuse, which the bind probe does not see, and listens the
// moment the interpreter has been launched, before it binds.
TEST_F(Aufsicht, FremderLauscherAufDemPortBekommtKeinFenster) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a second account needs root";
    }
    int befehl[2];
    int meldung[2];
    ASSERT_EQ(::pipe2(befehl, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(meldung, O_CLOEXEC), 0);
    const std::uint16_t port = startport();
    const pid_t fremd = ::fork();
    if (fremd == 0) {
        ::close(befehl[1]);
        ::close(meldung[0]);
        // nobody, as `setpriv --reuid=nobody` makes it.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(2);
        }
        const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int eins = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &eins, sizeof eins);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_port = htons(port);
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        char z = ::bind(sock, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0 ? 'b' : 'f';
        [[maybe_unused]] ssize_t n = ::write(meldung[1], &z, 1);
        n = ::read(befehl[0], &z, 1);
        z = ::listen(sock, 16) == 0 ? 'l' : 'f';
        n = ::write(meldung[1], &z, 1);
        n = ::read(befehl[0], &z, 1);
        ::_exit(0);
    }
    ::close(befehl[0]);
    ::close(meldung[1]);
    char z = 0;
    ASSERT_EQ(::read(meldung[0], &z, 1), 1);
    ASSERT_EQ(z, 'b');
    bool lauschte = false;
    p.beimVorbereiten = [&](const plattform::FensterParameter&) {
        char los = 'x';
        lauschte = ::write(befehl[1], &los, 1) == 1 && ::read(meldung[0], &los, 1) == 1 && los == 'l';
    };
    starten();
    EXPECT_TRUE(lauschte);
    const std::uint16_t eigener = starter().server().port();
    EXPECT_NE(eigener, port) << "the port another account listens on is taken";
    EXPECT_TRUE(starter().server().laeuft());
    auto haupt = hauptfensterProtokoll();
    ASSERT_TRUE(haupt);
    EXPECT_EQ(haupt->adresse(), url(eigener, "/admin/"));
    EXPECT_EQ(p.alarme.size(), 0u);
    ::close(befehl[1]);
    ::close(meldung[0]);
    ::waitpid(fremd, nullptr, 0);
}

// 1,100 connections that each send only the start of a request use up the interpreter's descriptors: it answers
// nobody, the laptop's own window included, for as long as they are held.
TEST_F(Aufsicht, HalbOffeneVerbindungenFuehrenZumNeustart) {
    rlimit grenze{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &grenze), 0);
    if (grenze.rlim_max < 1400) {
        GTEST_SKIP() << "this process may not hold 1,100 connections";
    }
    const rlimit vorher = grenze;
    grenze.rlim_cur = grenze.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &grenze), 0);
    starten();
    const std::uint16_t port = starter().server().port();
    const std::size_t geladen = hauptfensterProtokoll()->geladen.size();
    {
        std::vector<Deskriptor> gehalten;
        for (int i = 0; i < 1100; ++i) {
            Deskriptor sock = verbinden(port);
            ASSERT_TRUE(sock);
            const std::string anfang = "GET / HTTP/1.1\r\n";
            ASSERT_TRUE(allesSchreiben(sock.fd(), anfang.data(), anfang.size()));
            gehalten.push_back(std::move(sock));
        }
        ASSERT_TRUE(warten([&] { return starter().server().erschoepft(); }, 30s)) << "the flood fills its table";
        // The beats of the event loop, as fast as the test lets them come, each a beat's interval later.
        EXPECT_TRUE(warten(
            [&] {
                p.uhr += Starter::pruefTakt;
                p.taktAusloesen();
                return serverStarts() == 2;
            },
            60s, 200ms))
            << starterLog();
    }
    EXPECT_NE(starterLog().find("PHP nimmt keine Verbindungen mehr an"), std::string::npos) << starterLog();
    EXPECT_TRUE(portAntwortet(starter().server().port()));
    EXPECT_FALSE(starter().server().erschoepft());
    EXPECT_GT(hauptfensterProtokoll()->geladen.size(), geladen) << "the main window loads its page again";
    ASSERT_FALSE(p.alarme.empty());
    EXPECT_EQ(p.alarme.back().alarm.nachricht, "Server neu gestartet");
    starterFreigeben();
    ::setrlimit(RLIMIT_NOFILE, &vorher);
}

}  // namespace
}  // namespace wh::test
