// Launch, the two menus, reopen and quit, on the real server.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/regeln.h"
#include "flows/umgebung.h"
#include "helfer/konto.h"
#include "server/server.h"
#include "storage/pfade.h"
#include "storage/sperre.h"

namespace wh::test {
namespace {

using plattform::StandardAktion;

// Launches the application on the test platform with the real PHP server and checks what a start
// leaves behind: folders, port file, log, windows, menus, alerts and exit status. Tests usually
// prepare the data folder or the settings first, then call starten() and read the records that the
// platform p has kept. Failed starts are provoked by a held lock, taken ports, a missing
// interpreter or unusable folders, and fruehGescheitert() judges those that stop before the
// server. Both menus are compared through zeilenPruefen(). Where a setting has to be read afresh,
// a test builds its own Starter, because the fixture's starter may already have read it.
class Start : public Flow {};

TEST_F(Start, OeffnetDasHauptfensterNachDemServer) {
    starten();

    // The empty entry stands for the data folder itself; the others are the subfolders that a
    // start lays out in it.
    for (const char* ordner : {"", "/programm", "/daten", "/tmp", "/logs"}) {
        EXPECT_TRUE(std::filesystem::is_directory(daten() + ordner)) << ordner;
    }
    const std::uint16_t port = starter().server().port();
    EXPECT_EQ(port, startport());
    EXPECT_TRUE(portAntwortet(port));
    // The file holds the bare number without a line end: for port 8080 it would be the four
    // characters "8080".
    EXPECT_EQ(inhalt(daten() + "/port.txt"), std::to_string(port));
    EXPECT_NE(starterLog().find("  Starte PHP auf 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos);

    ASSERT_EQ(p.hauptmenues.size(), 1u);
    ASSERT_EQ(p.statusSymbole.size(), 1u);
    ASSERT_EQ(p.fenster.size(), 1u);
    const auto& fenster = *p.fenster[0];
    EXPECT_EQ(fenster.parameter.titel, "WettkampfHaus");
    EXPECT_EQ(fenster.parameter.rahmen.breite, 1320);
    EXPECT_EQ(fenster.parameter.rahmen.hoehe, 880);
    ASSERT_EQ(fenster.geladen.size(), 1u);
    EXPECT_EQ(fenster.geladen[0].url, "http://127.0.0.1:" + std::to_string(port) + "/admin/");
    EXPECT_EQ(fenster.geladen[0].zeitlimit, 60);
    EXPECT_TRUE(fenster.sichtbar);
    EXPECT_EQ(hauptfensterProtokoll(), p.fenster[0]);
    EXPECT_GE(p.aktivierungen, 1);
    EXPECT_TRUE(p.alarme.empty());
    EXPECT_EQ(p.beendenAufrufe, 0);
    // This test stores neither setting, so these are the defaults: not shared on the network, and
    // a question on closing.
    EXPECT_FALSE(haken(starter().netzMenue()));
    EXPECT_TRUE(haken(starter().fragenMenue()));

    // Quitting stops the server and removes the port file.
    p.beenden();
    EXPECT_EQ(p.wirdBeendetZahl, 1);
    EXPECT_FALSE(starter().server().laeuft());
    EXPECT_FALSE(std::filesystem::exists(daten() + "/port.txt"));
}

TEST_F(Start, MitGespeicherterFreigabeLauschtDerServerAufAllenSchnittstellen) {
    einstellen("netzwerk", "1");
    starten();
    EXPECT_TRUE(starter().server().netzwerk());
    EXPECT_NE(starterLog().find("Starte PHP auf 0.0.0.0:" + std::to_string(starter().server().port())),
              std::string::npos);
    EXPECT_TRUE(haken(starter().netzMenue()));
    EXPECT_TRUE(p.alarme.empty()) << "start without any question";
}

TEST_F(Start, NurGenauEinsIstFreigabe) {
    // Only the exact text "1" turns sharing on. " 1x" would pass a lenient number parser as 1, and
    // "2" and "true" would pass a test for anything but zero; all of them must leave the server
    // local.
    for (const char* wert : {"0", "true", " 1x", "2"}) {
        einstellen("netzwerk", wert);
        // The setting is already visible in server() after construction, without a start, so each
        // value needs a Starter built after it was stored.
        Starter eigener(p, firewallZugang());
        EXPECT_FALSE(eigener.server().netzwerk()) << wert;
    }
}

TEST_F(Start, EinZweiterStartAufDemselbenDatenordnerEndetOhneEtwasZuBeruehren) {
    // The running instance, from another session: it laid out the data folder, holds it and wrote its port file.
    Pfade::anlegen();
    // Taken in this same process and kept as a local for the whole test, so that the start below
    // finds the folder held.
    Sperre andere;
    ASSERT_TRUE(andere.nehmen(daten() + "/instanz.lock"));
    dateiSchreiben(daten() + "/port.txt", "4711");
    // Listed once the lock and the port file exist, so that a difference later on can only come
    // from the second start.
    const auto vorher = eintraege(daten());

    ::testing::internal::CaptureStderr();
    // Runs the program as a whole instead of calling starten(), because the refusal shows in the
    // exit status and on standard error, not in an alert.
    const int status = p.ausfuehren(starter());
    const std::string fehlerausgabe = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, 1);
    EXPECT_EQ(fehlerausgabe, "wettkampfhaus: Der Datenordner " + daten() +
                                 " wird schon von einem anderen laufenden WettkampfHaus verwendet. Dieser Start wird "
                                 "beendet.\n");
    EXPECT_EQ(inhalt(daten() + "/port.txt"), "4711");
    EXPECT_EQ(eintraege(daten()), vorher) << "nothing was made in the data folder";
    // inhalt() answers "" for a missing file as well as for an empty one, so this also holds when
    // no log was made.
    EXPECT_EQ(inhalt(daten() + "/logs/starter.log"), "");
    EXPECT_FALSE(starter().server().laeuft());
    EXPECT_TRUE(p.hauptmenues.empty());
    EXPECT_TRUE(p.statusSymbole.empty());
    EXPECT_TRUE(p.fenster.empty());
    EXPECT_TRUE(p.alarme.empty());
    EXPECT_EQ(p.wirdBeendetZahl, 1);

    // Its end, as the end of the process does it, leaves the other instance's file alone too.
    starterFreigeben();
    EXPECT_EQ(inhalt(daten() + "/port.txt"), "4711");
}

// One way for a start to fail after the menus exist. ohneInterpreter chooses the preparation: true
// leaves PHP out of the resource folder, false occupies the ports. The same meldung is expected in
// the log line and at the head of the alert's text.
struct Startfehler {
    const char* name;
    bool ohneInterpreter;
    const char* meldung;
};
void PrintTo(const Startfehler& fall, std::ostream* aus) {
    *aus << fall.name;
}

class StartFehlschlag : public Flow, public ::testing::WithParamInterface<Startfehler> {};

TEST_P(StartFehlschlag, MeldetProtokolliertUndBeendet) {
    // Declared outside the branches so that the ports stay taken during starten(); in the case
    // without an interpreter it stays null.
    std::unique_ptr<PortSperre> sperre;
    if (GetParam().ohneInterpreter) {
        // A resource folder with everything but the interpreter.
        const std::string ressourcen = wurzel() + "/ressourcen";
        std::filesystem::create_directories(ressourcen + "/php");
        std::filesystem::copy(std::string(WH_TEST_RESSOURCEN) + "/laufzeit", ressourcen + "/laufzeit",
                              std::filesystem::copy_options::recursive);
        // Only the resource root changes, the data root is passed again as it was. This has to
        // come before starten(), which looks for the interpreter there.
        Pfade::wurzelnSetzen(ressourcen, daten());
    } else {
        sperre = std::make_unique<PortSperre>(startport());
        // If a port were left over, the start could succeed on it and the case would not test the
        // failure.
        ASSERT_TRUE(sperre->vollstaendig());
    }
    starten();

    const std::string meldung = GetParam().meldung;
    EXPECT_NE(starterLog().find("  Startfehler: " + meldung + "\n"), std::string::npos) << starterLog();
    ASSERT_EQ(p.alarme.size(), 1u);
    const auto& alarm = p.alarme[0];
    EXPECT_TRUE(alarm.modal());
    EXPECT_EQ(alarm.alarm.nachricht, "WettkampfHaus konnte nicht gestartet werden");
    // The alert repeats the logged message and adds the path of the log after an empty line, which
    // fruehGescheitert() expects too whenever the log could be written.
    EXPECT_EQ(alarm.alarm.information, meldung + "\n\nProtokoll: " + daten() + "/logs/starter.log");
    EXPECT_EQ(alarm.alarm.knoepfe, std::vector<std::string>{"OK"});
    EXPECT_FALSE(alarm.alarm.unterdrueckung);

    // Menus and status item exist before the failure; no window was opened.
    EXPECT_EQ(p.hauptmenues.size(), 1u);
    EXPECT_EQ(p.statusSymbole.size(), 1u);
    EXPECT_TRUE(p.fenster.empty());
    EXPECT_FALSE(starter().hauptfenster());
    EXPECT_EQ(p.beendenAufrufe, 1);
    EXPECT_EQ(p.endstatus, 1) << "a failed start ends the program with an error status";
    EXPECT_EQ(p.wirdBeendetZahl, 1);
    EXPECT_FALSE(std::filesystem::exists(daten() + "/port.txt"));
}

INSTANTIATE_TEST_SUITE_P(Faelle, StartFehlschlag,
                         ::testing::Values(Startfehler{"KeinPort", false, "Kein freier Port gefunden."},
                                           Startfehler{
                                               "KeinInterpreter", true,
                                               "PHP fehlt im Programmpaket. Bitte WettkampfHaus neu installieren."}),
                         [](const auto& fall) { return std::string(fall.param.name); });

// With a home that others may enter (a new account's default on Debian), another account reads nothing of a data
// folder that an older start left open to it; the files in it keep the modes their makers gave them.
TEST_F(Start, EinAnderesKontoLiestNichtsAusDemDatenordner) {
    // A returned reason means that the second account cannot be used in this environment; the test
    // is then skipped with that reason and not failed.
    if (const auto grund = ohneZweitesKonto()) {
        GTEST_SKIP() << *grund;
    }
    ::chmod(wurzel().c_str(), 0755);
    const std::string datenbank = datenOrdner() + "/wettkampfhaus.sqlite";
    std::filesystem::create_directories(datenOrdner());
    std::filesystem::create_directories(daten() + "/logs");
    ::chmod(daten().c_str(), 0755);
    dateiSchreiben(datenbank, "SQLite format 3", 0644);
    dateiSchreiben(daten() + "/logs/starter.log", "", 0644);
    // Proves the starting point. Without it the checks after the start would also pass if the
    // second account had never been able to reach the file.
    ASSERT_TRUE(zweitesKontoLiest(datenbank)) << "the folder as an older start left it is open to others";

    starten();
    ASSERT_TRUE(starter().server().laeuft());
    struct stat angaben {};
    ASSERT_EQ(::stat(daten().c_str(), &angaben), 0);
    // The mask 07777 drops the file type and keeps the permission bits with setuid, setgid and
    // sticky. The folder went in as 0755 and has to come out as 0700.
    EXPECT_EQ(angaben.st_mode & 07777, 0700u);
    for (const std::string& datei : {datenbank, daten() + "/logs/starter.log", daten() + "/einstellungen.ini"}) {
        EXPECT_FALSE(zweitesKontoLiest(datei)) << datei;
    }
    // The database is still 0644 and yet unreadable to others: without the search right on the
    // folder above it, the file's own mode never comes into play. The start therefore has to
    // tighten the folder only.
    ASSERT_EQ(::stat(datenbank.c_str(), &angaben), 0);
    EXPECT_EQ(angaben.st_mode & 07777, 0644u);
}

// What a start that fails before the server shows: the alert with `meldung`, and no log path when the log could
// not be written; no server, no window, status 1. Answers what differs, empty when nothing does.
std::string fruehGescheitert(TestPlattform& p, const std::string& meldung, const std::string& logPfad) {
    // Differences are gathered as text and not asserted here, so that the result can be handed out
    // of the callback of alsZweitesKonto(), which returns this string.
    std::ostringstream abweichung;
    // Whether the log could be written is read from the log itself, and the expected alert follows
    // from it: with the "Startfehler" line the text ends in "Protokoll: " and the path, without it
    // the text is the bare message.
    const bool protokolliert = inhalt(logPfad).find("  Startfehler: " + meldung + "\n") != std::string::npos;
    const std::string information = protokolliert ? meldung + "\n\nProtokoll: " + logPfad : meldung;
    // The count comes first because alarme[0] must not be touched when there was no alert.
    if (p.alarme.size() != 1) {
        abweichung << p.alarme.size() << " alerts; ";
    } else {
        if (p.alarme[0].alarm.nachricht != "WettkampfHaus konnte nicht gestartet werden") {
            abweichung << "title " << p.alarme[0].alarm.nachricht << "; ";
        }
        if (p.alarme[0].alarm.information != information) {
            abweichung << "text " << p.alarme[0].alarm.information << "; expected " << information << "; ";
        }
    }
    if (p.endstatus != 1) {
        abweichung << "status " << p.endstatus << "; ";
    }
    // A missing log reads as "" and so counts as "nothing started"; a line "Starte PHP" would show
    // that the start got as far as the server.
    if (!p.fenster.empty() || inhalt(logPfad).find("Starte PHP") != std::string::npos) {
        abweichung << "something was started; ";
    }
    return abweichung.str();
}

// Another local account runs the program with a home or data folder it cannot write: it is told which folder
// and why, nothing names a log that cannot exist, and the program ends with an error status.
TEST_F(Start, EinUnbeschreibbarerOrdnerWirdGenanntUndDerStartEndetMitFehler) {
    if (const auto grund = ohneZweitesKonto()) {
        GTEST_SKIP() << *grund;
    }
    // The administrator's folder above, as a home that belongs to someone else.
    ::chmod(wurzel().c_str(), 0755);
    // datenordnerDa separates the two refusals: false has no data folder and a parent that cannot
    // be written, true has a data folder that belongs to the test's own account.
    struct Fall {
        const char* name;
        bool datenordnerDa;
        std::string meldung;
    };
    const std::vector<Fall> faelle = {
        {"home", false,
         "Der Datenordner " + daten() + " kann nicht angelegt werden, weil der Ordner " + wurzel() +
             " nicht beschrieben werden kann."},
        {"datenordner", true, "Der Datenordner " + daten() + " kann nicht beschrieben werden."},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // The first case needs the folder to be absent, the second needs one that is freshly made.
        std::filesystem::remove_all(daten());
        if (fall.datenordnerDa) {
            // Made here by the test's own account; with 0755 the second account may enter and list
            // the folder but not write into it.
            Pfade::anlegen();
            ::chmod(daten().c_str(), 0755);
        }
        // Both rounds work on the same p and both expect exactly one alert, so this relies on
        // alsZweitesKonto() leaving nothing of a round behind in the test's own p.
        const std::string abweichung = alsZweitesKonto([&] {
            starten();
            return fruehGescheitert(p, fall.meldung, daten() + "/logs/starter.log");
        });
        EXPECT_EQ(abweichung, "");
    }
}

// No byte may be written into a file (as on a full disk, or with the quota used up; here a file size limit of zero,
// which the interpreter inherits): the program starts and serves its window, and says which files it could not
// write and why.
TEST_F(Start, EinVollerDatentraegerWirdGesagtUndDasFensterKommtTrotzdem) {
    // PHP 8.4 logs a deprecated setting of the php.ini at its start. Under the limit that first write into its log
    // would end it by SIGXFSZ, which a full disk does not do (it answers ENOSPC); its log is the null device here.
    Pfade::anlegen();
    // The file size limit applies to regular files, so writing to the null device through this
    // link still works. The link has to be in place before the start.
    std::filesystem::create_symlink("/dev/null", daten() + "/logs/php.log");
    rlimit alt{};
    ::getrlimit(RLIMIT_FSIZE, &alt);
    // Only the soft limit goes down to zero. The hard limit stays as it was, which lets a process
    // without privileges raise the soft one again after the start.
    rlimit keine = alt;
    keine.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &keine), 0);
    // By default SIGXFSZ ends the process; ignored, the write returns an error instead, and the
    // start can report it.
    const auto altesSignal = std::signal(SIGXFSZ, SIG_IGN);
    // Only the start runs under the limit. It binds the whole test process, so it is lifted right
    // afterwards, while the interpreter already running keeps the limit it inherited.
    starten();
    ::setrlimit(RLIMIT_FSIZE, &alt);
    std::signal(SIGXFSZ, altesSignal);
    p.spaeterAusfuehren();

    EXPECT_TRUE(starter().server().laeuft() && portAntwortet(starter().server().port()));
    ASSERT_TRUE(hauptfensterProtokoll());
    EXPECT_EQ(hauptfensterProtokoll()->adresse(),
              "http://127.0.0.1:" + std::to_string(starter().server().port()) + "/admin/");
    EXPECT_FALSE(std::filesystem::exists(daten() + "/port.txt"));
    EXPECT_EQ(starterLog(), "");
    ASSERT_EQ(p.alarme.size(), 1u);
    EXPECT_EQ(p.alarme[0].alarm.nachricht, "Daten können nicht gespeichert werden");
    // Both failed files share one alert, each with a paragraph of its own: the path, the reason,
    // and what follows from it for the user.
    EXPECT_EQ(p.alarme[0].alarm.information,
              "WettkampfHaus kann nicht in seinen Datenordner schreiben.\n\n" + daten() +
                  "/logs/starter.log: Die Datei darf nicht größer werden. Das Protokoll bleibt deshalb leer.\n\n" +
                  daten() +
                  "/port.txt: Die Datei darf nicht größer werden. Ein zweiter Start von WettkampfHaus findet den "
                  "laufenden Server deshalb nicht.\n\nDieses Fenster und der Server laufen weiter, aber auch die "
                  "Web-Anwendung kann ihre Daten womöglich nicht speichern. Bitte Platz auf dem Datenträger "
                  "schaffen.");
    EXPECT_FALSE(p.alarme[0].modal()) << "a sheet on the main window";
    // A file size limit brings up only its own reason, so the texts for a full disk and for a
    // used-up quota are asked for directly by error number.
    EXPECT_EQ(schreibgrund(ENOSPC), "Auf dem Datenträger ist kein Platz mehr.");
    EXPECT_EQ(schreibgrund(EDQUOT), "Der Speicherplatz, der diesem Benutzer zusteht (Quota), ist aufgebraucht.");
}

TEST_F(Start, EinDatenordnerDerKeinOrdnerIstWirdGenannt) {
    // The folder has to go first, because a regular file is to take exactly its path.
    std::filesystem::remove_all(daten());
    dateiSchreiben(daten(), "im Weg");
    starten();
    // The log path now lies below a regular file and cannot exist, so fruehGescheitert() expects
    // the message without a log path.
    EXPECT_EQ(
        fruehGescheitert(
            p, "Der Datenordner " + daten() + " kann nicht angelegt werden, weil " + daten() + " kein Ordner ist.",
            daten() + "/logs/starter.log"),
        "");
}

// A lock file that cannot be locked keeps the start from running a server at all: were it to go on, every
// instance on the folder would, and two servers would share one database.
TEST_F(Start, EineUnbrauchbareSperrdateiStartetNichts) {
    const std::string sperrdatei = daten() + "/instanz.lock";
    const std::string keineDatei = "Die Sperrdatei " + sperrdatei +
                                   " ist keine gewöhnliche Datei. Bitte die Sperrdatei entfernen und WettkampfHaus neu "
                                   "starten.";
    // Lies outside the data folder. In the case "verweis" it does not exist, so a start that
    // opened the lock file through the link and created it would show up here.
    const std::string ziel = wurzel() + "/ziel";
    struct Fall {
        const char* name;
        std::function<void()> anlegen;
    };
    // The lambdas run inside the loop, after the cleanup. The fifo matters because a plain open of
    // one can block until the other end is opened, which would hang the start instead of failing
    // it.
    const std::vector<Fall> faelle = {
        {"verweis", [&] { std::filesystem::create_symlink(ziel, sperrdatei); }},
        {"verweisAufDatei",
         [&] {
             dateiSchreiben(ziel, "fremd");
             std::filesystem::create_symlink(ziel, sperrdatei);
         }},
        {"fifo", [&] { ::mkfifo(sperrdatei.c_str(), 0644); }},
        {"ordner", [&] { std::filesystem::create_directory(sperrdatei); }},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // An old log would still hold the same failure line, and fruehGescheitert() would take it
        // for one written in this round.
        std::filesystem::remove_all(daten() + "/logs");
        // On a link this removes the link itself and not its target, so the target is removed
        // separately. In the first round neither exists, which remove() does not treat as an
        // error.
        std::filesystem::remove(sperrdatei);
        std::filesystem::remove(ziel);
        fall.anlegen();
        // A fresh platform for each case, because exactly one alert is expected. It is declared
        // before the Starter that uses it and is therefore destroyed after it.
        TestPlattform plattform;
        Starter eigener(plattform, firewallZugang());
        plattform.starten(eigener);
        EXPECT_EQ(fruehGescheitert(plattform, keineDatei, daten() + "/logs/starter.log"), "");
        EXPECT_FALSE(eigener.server().laeuft());
        EXPECT_FALSE(std::filesystem::exists(daten() + "/port.txt"));
        // Only "verweisAufDatei" has a target with content, and that has to survive. In the other
        // cases no target exists and "" is what inhalt() gives for it.
        EXPECT_EQ(inhalt(ziel), std::string(fall.name) == "verweisAufDatei" ? "fremd" : "")
            << "the link's target was touched";
    }
}

// ---- The main menu -----------------------------------------------------------------------------------------

struct Zeile {
    const char* titel;                                                 // nullptr: a separator
    // The text for a command of the shell is a label for the reader: zeilenPruefen() never
    // compares it. Separators leave this at std::monostate.
    std::variant<std::monostate, StandardAktion, const char*> aktion;  // const char*: a command of the shell
    // Zero means that no key is expected, and it is compared like any other value: a row that
    // gains a key fails the test. Case counts too, 'z' and 'Z' being two different keys.
    char taste = 0;
    bool control = false;
    int funktionstaste = 0;
};

void zeilenPruefen(const std::vector<plattform::Menuezeile>& ist, const std::vector<Zeile>& soll,
                   const std::string& menue) {
    // A fatal failure leaves only this function, so the caller goes on with its next menu. The
    // check is needed before the loop, which indexes both lists up to the length of soll.
    ASSERT_EQ(ist.size(), soll.size()) << menue;
    for (std::size_t i = 0; i < soll.size(); ++i) {
        SCOPED_TRACE(menue + " row " + std::to_string(i + 1));
        const auto& punkt = ist[i];
        // Separators are done here; their title and key are not looked at.
        if (soll[i].titel == nullptr) {
            EXPECT_TRUE(punkt.trenner);
            EXPECT_TRUE(std::holds_alternative<std::monostate>(punkt.aktion));
            continue;
        }
        EXPECT_FALSE(punkt.trenner);
        EXPECT_EQ(punkt.titel, soll[i].titel);
        EXPECT_EQ(punkt.taste.zeichen, soll[i].taste);
        EXPECT_EQ(punkt.taste.control, soll[i].control);
        EXPECT_EQ(punkt.taste.funktionstaste, soll[i].funktionstaste) << punkt.titel;
        // A standard action has to match exactly. A std::function cannot be compared with another
        // one, so for commands only its presence is checked, and what some of them do is left to
        // the tests that click the rows.
        if (const auto* aktion = std::get_if<StandardAktion>(&soll[i].aktion)) {
            ASSERT_TRUE(std::holds_alternative<StandardAktion>(punkt.aktion));
            EXPECT_EQ(std::get<StandardAktion>(punkt.aktion), *aktion);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::function<void()>>(punkt.aktion));
            EXPECT_TRUE(std::get<std::function<void()>>(punkt.aktion));
        }
    }
}

TEST_F(Start, HauptmenueHatVierMenuesInDieserOrdnung) {
    starten();
    ASSERT_EQ(p.hauptmenues.size(), 1u);
    const auto& menues = p.hauptmenues[0];
    ASSERT_EQ(menues.size(), 4u);

    EXPECT_EQ(menues[0].titel, "");
    zeilenPruefen(menues[0].punkte,
                  {{"Über WettkampfHaus", StandardAktion::Ueber},
                   {nullptr, {}},
                   {"WettkampfHaus ausblenden", StandardAktion::Ausblenden, 'h'},
                   {nullptr, {}},
                   {"WettkampfHaus beenden", StandardAktion::Beenden, 'q'}},
                  "app");
    EXPECT_EQ(menues[1].titel, "Bearbeiten");
    zeilenPruefen(menues[1].punkte,
                  {{"Widerrufen", StandardAktion::Widerrufen, 'z'},
                   {"Wiederholen", StandardAktion::Wiederholen, 'Z'},
                   {nullptr, {}},
                   {"Ausschneiden", StandardAktion::Ausschneiden, 'x'},
                   {"Kopieren", StandardAktion::Kopieren, 'c'},
                   {"Einsetzen", StandardAktion::Einsetzen, 'v'},
                   {"Alles auswählen", StandardAktion::AllesAuswaehlen, 'a'},
                   {nullptr, {}},
                   {"Suchen …", StandardAktion::Suchen, 'f'}},
                  "Bearbeiten");
    EXPECT_EQ(menues[2].titel, "Darstellung");
    // "Vollbild" uses the same letter as "Suchen …" under "Bearbeiten"; the control flag keeps the
    // two apart. "Neu laden" is the one row here with two keys, 'r' and function key 5.
    zeilenPruefen(menues[2].punkte,
                  {{"Neu laden", "neuLaden", 'r', false, 5},
                   {"Vollbild", StandardAktion::Vollbild, 'f', true},
                   {nullptr, {}},
                   {"Vergrößern", StandardAktion::Vergroessern, '+'},
                   {"Verkleinern", StandardAktion::Verkleinern, '-'},
                   {"Originalgröße", StandardAktion::Originalgroesse, '0'}},
                  "Darstellung");
    EXPECT_EQ(menues[3].titel, "Fenster");
    zeilenPruefen(menues[3].punkte,
                  {{"Zweites Fenster (Beamer/Fernseher)", "zweitesFenster", 'n'},
                   {"Im Dock ablegen", StandardAktion::Miniaturisieren, 'm'},
                   {"Schließen", StandardAktion::Schliessen, 'w'},
                   {nullptr, {}},
                   {"Drucken …", StandardAktion::Drucken, 'p'}},
                  "Fenster");
    EXPECT_FALSE(menues[0].fenstermenue);
    EXPECT_FALSE(menues[1].fenstermenue);
    EXPECT_FALSE(menues[2].fenstermenue);
    EXPECT_TRUE(menues[3].fenstermenue);
    for (const auto& menue : menues) {
        for (const auto& punkt : menue.punkte) {
            // An unset zustand means a row that has no check mark at all, which is not the same as
            // a mark that is off.
            EXPECT_FALSE(punkt.zustand) << punkt.titel;
        }
    }
}

TEST_F(Start, HauptmenueBefehleErreichenDenStarter) {
    starten();
    const auto vorher = p.fenster.size();
    ASSERT_TRUE(p.menueKlick("Fenster", "Zweites Fenster (Beamer/Fernseher)"));
    ASSERT_EQ(p.fenster.size(), vorher + 1);
    EXPECT_EQ(p.fenster.back()->parameter.titel, "WettkampfHaus – Beamer/Fernseher");
    // The command goes to the key window. The second window has just been opened, so its counter
    // must go from 0 to 1.
    ASSERT_TRUE(p.menueKlick("Darstellung", "Neu laden"));
    EXPECT_EQ(p.fenster.back()->neuLadenZahl, 1) << "the key window is the new one";
}

// ---- The status menu ---------------------------------------------------------------------------------------

TEST_F(Start, StatusmenueHatDreizehnZeilen) {
    starten();
    ASSERT_EQ(p.statusSymbole.size(), 1u);
    const auto& symbol = *p.statusSymbole[0];
    zeilenPruefen(symbol.menue.punkte,
                  {{"WettkampfHaus öffnen", "oeffnen"},
                   {"Öffentliche Seite ansehen", "oeffentlich"},
                   {"Zweites Fenster (Beamer/Fernseher)", "zweitesFenster"},
                   {nullptr, {}},
                   {"Im Netzwerk freigeben (Tablets & Handys)", "netzwerkUmschalten"},
                   {"Firewall-Freigabe einrichten …", "firewallMenue"},
                   {"Adressen für andere Geräte", "adressen"},
                   {"Im Browser öffnen", "imBrowser"},
                   {"Datenordner im Finder", "datenordner"},
                   {"Passwort zurücksetzen …", "passwortZuruecksetzen"},
                   {"Beim Schließen des Fensters fragen", "fragenUmschalten"},
                   {nullptr, {}},
                   {"WettkampfHaus beenden", StandardAktion::Beenden, 'q'}},
                  "status");
    for (std::size_t i = 0; i < symbol.menue.punkte.size(); ++i) {
        // The index counts from zero and includes the separators: 4 is the row for network
        // sharing, 10 the one for the question on closing. No other row may carry a state.
        EXPECT_EQ(symbol.menue.punkte[i].zustand.has_value(), i == 4 || i == 10) << "row " << i + 1;
    }
    // Compared by address: the starter has to hold the very rows shown in the menu, or the marks
    // it sets would not appear there.
    EXPECT_EQ(starter().netzMenue(), p.statusSymbole[0]->punkte[4].get());
    EXPECT_EQ(starter().fragenMenue(), p.statusSymbole[0]->punkte[10].get());
    EXPECT_EQ(symbol.parameter.tooltip, "WettkampfHaus");
    // The title under which the menu bar carries the menu where no status-notifier host shows the item.
    EXPECT_EQ(symbol.menue.titel, "WH");
}

TEST_F(Start, StatusbildOderTitel) {
    struct Fall {
        bool bild;
        std::optional<std::string> erwartetesBild;
        std::string erwarteterTitel;
    };
    // Picture and title exclude each other: with a picture the title stays empty, and without one
    // "WH" takes its place so that the item still shows something.
    for (const Fall& fall : {Fall{true, "/bilder/Menueleiste.svg", ""}, Fall{false, std::nullopt, "WH"}}) {
        p.bilder.clear();
        if (fall.bild) {
            p.bilder["Menueleiste"] = "/bilder/Menueleiste.svg";
        }
        Starter eigener(p, firewallZugang());
        eigener.statusSymbol();
        ASSERT_FALSE(p.statusSymbole.empty());
        // Each round adds another status item to the same p, so the newest is the one to look at.
        EXPECT_EQ(p.statusSymbole.back()->parameter.bild, fall.erwartetesBild);
        EXPECT_EQ(p.statusSymbole.back()->parameter.titel, fall.erwarteterTitel);
    }
}

TEST_F(Start, HakenFolgenDenEinstellungen) {
    struct Fall {
        const char* netzwerk;  // nullptr: not in the file
        const char* schliessen;
        bool netzAn;
        bool fragenAn;
    };
    // A missing "netzwerk" means off, a missing "schliessen" means ask. "Fragen" with a capital
    // letter is not "fragen" and so leaves the mark off.
    const std::vector<Fall> faelle = {
        {nullptr, nullptr, false, true}, {"1", "fragen", true, true},   {"0", "leiste", false, false},
        {"1", "beenden", true, false},   {"0", "Fragen", false, false},  // compared case-sensitively
    };
    for (const Fall& fall : faelle) {
        std::filesystem::remove(daten() + "/einstellungen.ini");
        if (fall.netzwerk != nullptr) {
            einstellen("netzwerk", fall.netzwerk);
        }
        if (fall.schliessen != nullptr) {
            einstellen("schliessen", fall.schliessen);
        }
        // Built after the file was written, since the marks are to come from what is stored at
        // that time. The status item alone is enough for this; no server has to run.
        Starter eigener(p, firewallZugang());
        eigener.statusSymbol();
        EXPECT_EQ(haken(eigener.netzMenue()), fall.netzAn) << fall.netzwerk;
        EXPECT_EQ(haken(eigener.fragenMenue()), fall.fragenAn) << fall.schliessen;
    }
}

TEST_F(Start, StatusmenueBeendenNimmtDenNormalenWeg) {
    starten();
    // This row is a standard action and not a command of the shell, so the server has to be
    // stopped by what the starter does when the platform ends the application.
    ASSERT_TRUE(p.statusKlick("WettkampfHaus beenden"));
    EXPECT_EQ(p.wirdBeendetZahl, 1);
    EXPECT_FALSE(starter().server().laeuft());
    EXPECT_TRUE(p.alarme.empty()) << "quitting never asks";
}

TEST_F(Start, DasHauptfensterEntstehtWaehrendDerServerStartetUndZeigtSichErstDanach) {
    std::vector<bool> beimBauen;  // port file written, no window made yet
    // Takes a snapshot at the moment the window is being prepared. Afterwards the port file and
    // the window both exist, and the order could no longer be told.
    p.beimVorbereiten = [&](const plattform::FensterParameter&) {
        beimBauen = {existiert(daten() + "/port.txt"), p.fenster.empty()};
    };
    starten();
    ASSERT_EQ(p.vorbereitet.size(), 1u);
    EXPECT_EQ(beimBauen, (std::vector<bool>{true, true}));
    ASSERT_EQ(p.fenster.size(), 1u);
    // The parameters given for preparing and those of the window finally opened have to agree in
    // title and size, since the early work is meant for that very window.
    const plattform::FensterParameter& gebaut = p.vorbereitet[0];
    const plattform::FensterParameter& genommen = p.fenster[0]->parameter;
    EXPECT_EQ(gebaut.titel, genommen.titel);
    EXPECT_EQ(gebaut.rahmen.breite, genommen.rahmen.breite);
    EXPECT_EQ(gebaut.rahmen.hoehe, genommen.rahmen.hoehe);
    EXPECT_EQ(genommen.titel, "WettkampfHaus");
}

// ---- Reopen ------------------------------------------------------------------------------------------------

TEST_F(Start, WiedereroeffnenOeffnetNurOhneSichtbaresFenster) {
    starten();
    auto erstes = hauptfensterProtokoll();
    // The argument tells whether a window is visible: with true the existing one is only brought
    // to the front, with false a new main window is opened.
    starter().wiedereroeffnet(true);
    EXPECT_EQ(p.fenster.size(), 1u);
    EXPECT_EQ(erstes->nachVorneZahl, 1);

    // Closed directly and not through schliessenAnfragen(), so no question comes up that would
    // need an answer.
    erstes->fenster->schliessen();
    starter().wiedereroeffnet(false);
    ASSERT_EQ(p.fenster.size(), 2u);
    EXPECT_TRUE(p.fenster[1]->sichtbar);
    EXPECT_EQ(hauptfensterProtokoll(), p.fenster[1]);
    // The release of a closed window is queued, so freigegeben can only be checked after the
    // deferred work has run.
    p.spaeterAusfuehren();
    EXPECT_TRUE(erstes->freigegeben) << "the old main window is released";
}

}  // namespace
}  // namespace wh::test
