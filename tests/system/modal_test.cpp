// Application-modal alerts of the running program, met as a user meets them: on a desktop session of its own with a
// window manager, keys from xdotool, the status menu and the menu bar through the session bus. While an alert waits,
// nothing of the menus, the status item or a further launch may run, and the alert ends cleanly however it is
// ended.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "helfer/sitzungstest.h"
#include "helfer/xfenster.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

class Systemtest : public Sitzungstest {
protected:
    Systemtest() : Sitzungstest("wh-system") {}

    // Starts the program on a free port range; waits for its main window and its status item.
    void starten() {
        einstellungen(freierPort());
        programm = std::make_unique<Programm>(home.pfad());
        hauptfenster = fensterAbwarten(programm->pid(), verwaltung, wartegrenze);
        ASSERT_TRUE(hauptfenster) << programm->ausgabe();
        status = sitzung.beobachter().eintragAbwarten(wartegrenze);
        ASSERT_TRUE(status) << "kein Statussymbol angemeldet\n" << programm->ausgabe();
    }

    // Waits for a window with the alerts' title that is not among `bekannte`; answers its id.
    std::optional<std::string> neuerAlarm(const std::vector<std::string>& bekannte = {}) {
        return neuesFensterAbwarten(*programm, alarmtitel, bekannte, wartegrenze);
    }

    // Ctrl+W on the main window: the close question opens.
    std::optional<std::string> schliessenFragen(const std::vector<std::string>& bekannte = {}) {
        EXPECT_TRUE(tastenDruecken(*hauptfenster, "ctrl+w"));
        auto frage = neuerAlarm(bekannte);
        EXPECT_TRUE(frage) << "keine Frage beim Schließen\n" << programm->ausgabe();
        return frage;
    }

    // Escape ends the close question without a choice: the question goes, the main window stays.
    void abbrechen(const std::string& frage) {
        ASSERT_TRUE(tastenDruecken(frage, "Escape"));
        ASSERT_TRUE(warten(
            [&] {
                return !programm->laeuft() ||
                       fensterMitTitel(programm->pid(), alarmtitel) == std::vector<std::string>{};
            },
            wartegrenze, 50ms))
            << programm->ausgabe();
        ASSERT_TRUE(programm->laeuft()) << programm->ausgabe();
        EXPECT_EQ(fensterMitTitel(programm->pid(), verwaltung).size(), 1u);
    }

    int starteZeilen() const { return interpreterStarts(daten); }

    void beenden() {
        programm->signal(SIGTERM);
        EXPECT_TRUE(mitCodeNull(programm->endeAbwarten(30s))) << programm->ausgabe();
    }

    std::optional<std::string> hauptfenster;
    std::optional<Statuseintrag> status;
};

// ---- An alert ended otherwise than by a button -------------------------------------------------------------------

class AlarmEnde : public Systemtest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AlarmEnde, DieSchliessfrageEndetOhneWahlUndDasProgrammBleibtHeil) {
    ASSERT_NO_FATAL_FAILURE(starten());
    const auto frage = schliessenFragen();
    ASSERT_TRUE(frage);
    ASSERT_TRUE(tastenDruecken(*frage, GetParam()));
    ASSERT_TRUE(warten([&] { return !programm->laeuft() || fensterMitTitel(programm->pid(), alarmtitel).empty(); },
                       wartegrenze, 50ms));
    ASSERT_TRUE(programm->laeuft()) << programm->ausgabe();
    EXPECT_EQ(fensterMitTitel(programm->pid(), verwaltung).size(), 1u);

    // The question comes again and is answered as before: nothing of the first one was left behind.
    const auto wieder = schliessenFragen();
    ASSERT_TRUE(wieder);
    ASSERT_NO_FATAL_FAILURE(abbrechen(*wieder));
    beenden();
}

// Escape is the dialog's own key; Alt+F4 is the window manager's close, which reaches the alert as a delete event.
INSTANTIATE_TEST_SUITE_P(Wege, AlarmEnde, ::testing::Values("Escape", "alt+F4"),
                         [](const auto& fall) { return std::string(fall.param[0] == 'E' ? "Escape" : "AltF4"); });

// ---- Commands while the close question waits ---------------------------------------------------------------------

TEST_F(Systemtest, DasNetzwerkBleibtWieEsIstWennSeinSchalterWaehrendDerSchliessfrageKommt) {
    ASSERT_NO_FATAL_FAILURE(starten());
    const auto frage = schliessenFragen();
    ASSERT_TRUE(frage);
    ASSERT_TRUE(sitzung.statusmenueKlicken(*status, netzZeile))
        << ::testing::PrintToString(sitzung.statusmenue(*status));
    // Every answer must leave the program whole; "Abbrechen" (Escape) keeps the main window.
    ASSERT_NO_FATAL_FAILURE(abbrechen(*frage));
    EXPECT_EQ(starteZeilen(), 1);
    EXPECT_EQ(dateiLesen(daten + "/einstellungen.ini").value_or("").find("netzwerk"), std::string::npos);

    // The switch works again once the question is answered: the server restarts shared, the main window goes.
    ASSERT_TRUE(sitzung.statusmenueKlicken(*status, netzZeile));
    ASSERT_TRUE(warten([&] { return starteZeilen() == 2 || !programm->laeuft(); }, wartegrenze, 50ms))
        << programm->ausgabe();
    EXPECT_TRUE(programm->laeuft());
    beenden();
}

TEST_F(Systemtest, GanzBeendenNachDemNetzschalterInDerSchliessfrageEndetSauber) {
    ASSERT_NO_FATAL_FAILURE(starten());
    const auto frage = schliessenFragen();
    ASSERT_TRUE(frage);
    ASSERT_TRUE(sitzung.statusmenueKlicken(*status, netzZeile));
    // "Ganz beenden" is the default button.
    ASSERT_TRUE(tastenDruecken(*frage, "Return"));
    EXPECT_TRUE(mitCodeNull(programm->endeAbwarten(30s))) << programm->ausgabe();
    EXPECT_EQ(starteZeilen(), 1);
    EXPECT_EQ(dateiLesen(daten + "/einstellungen.ini").value_or("").find("netzwerk"), std::string::npos);
    EXPECT_FALSE(existiert(daten + "/port.txt"));
}

// A command from the status menu or the menu bar during the question does not run, neither then nor later; the same
// command after the answer runs once.
struct Weg {
    const char* name;
    bool statusmenue;
};

class BefehlImAlarm : public Systemtest, public ::testing::WithParamInterface<Weg> {
protected:
    bool klicken() {
        return GetParam().statusmenue ? sitzung.statusmenueKlicken(*status, zweitesFenster)
                                      : sitzung.menueleisteKlicken(anwendung, "Fenster", zweitesFenster);
    }
};

TEST_P(BefehlImAlarm, LaeuftNichtUndDanachGenauEinmal) {
    ASSERT_NO_FATAL_FAILURE(starten());
    const auto frage = schliessenFragen();
    ASSERT_TRUE(frage);
    ASSERT_TRUE(klicken());
    ASSERT_NO_FATAL_FAILURE(abbrechen(*frage));

    ASSERT_TRUE(klicken());
    ASSERT_TRUE(fensterAbwarten(programm->pid(), beamer, wartegrenze)) << programm->ausgabe();
    // Its notice comes as a sheet; by then every earlier command would have shown its window too.
    ASSERT_TRUE(neuerAlarm());
    EXPECT_EQ(fensterMitTitel(programm->pid(), beamer).size(), 1u);
    beenden();
}

INSTANTIATE_TEST_SUITE_P(Wege, BefehlImAlarm, ::testing::Values(Weg{"Statusmenue", true}, Weg{"Menueleiste", false}),
                         [](const auto& fall) { return std::string(fall.param.name); });

TEST_F(Systemtest, EinWeitererStartWaehrendDesStartfehlersOeffnetKeinFenster) {
    // Near the top of the port range fewer than 40 candidates exist; all of them are taken, so the start fails.
    constexpr unsigned start = 65500;
    std::vector<Lauscher> belegt;
    for (unsigned port = start; port <= 65535; ++port) {
        belegt.emplace_back(static_cast<std::uint16_t>(port));
    }
    einstellungen("port=" + std::to_string(start) + "\n");
    programm = std::make_unique<Programm>(home.pfad());
    const auto alarm = neuerAlarm();
    ASSERT_TRUE(alarm) << programm->ausgabe();

    Programm zweiter(home.pfad());
    EXPECT_TRUE(mitCodeNull(zweiter.endeAbwarten(30s))) << zweiter.ausgabe();
    // A main window would carry the alerts' title too, as its page never loads; none comes beside the alert.
    EXPECT_FALSE(warten([&] { return fensterMitTitel(programm->pid(), alarmtitel).size() > 1; }, 5s, 50ms));

    ASSERT_TRUE(tastenDruecken(*alarm, "Escape"));
    const auto ende = programm->endeAbwarten(30s);
    EXPECT_TRUE(ende && WIFEXITED(*ende) && WEXITSTATUS(*ende) == 1) << "a failed start ends with status 1\n"
                                                                     << programm->ausgabe();
}

// ---- Above a window in full screen -------------------------------------------------------------------------------

// The windows of the display from the bottom to the top, as the window manager stacks them, as xdotool names them.
std::vector<std::string> stapel() {
    std::vector<std::string> fenster;
    const auto e = befehl({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    const auto liste = e ? e->ausgabe.find('#') : std::string::npos;
    if (liste == std::string::npos) {
        return fenster;
    }
    std::istringstream teile(e->ausgabe.substr(liste + 1));
    for (std::string teil; std::getline(teile, teil, ',');) {
        const auto anfang = teil.find("0x");
        if (anfang != std::string::npos) {
            fenster.push_back(std::to_string(std::stoul(teil.substr(anfang), nullptr, 16)));
        }
    }
    return fenster;
}

// Whether the window asks the window manager for buttons to minimise or maximise it, or for those functions, in its
// Motif hints (flags, functions, decorations, …), which window managers read for a window's frame: a dialog has
// none of them. Openbox keeps offering a dialog's minimise and full screen in its menu whatever the hints say.
bool wieEinFenster(const std::string& fenster) {
    const auto e = befehl({"xprop", "-id", fenster, "_MOTIF_WM_HINTS"});
    const auto gleich = e ? e->ausgabe.find('=') : std::string::npos;
    if (gleich == std::string::npos) {
        return true;
    }
    std::vector<unsigned long> werte;
    std::istringstream teile(e->ausgabe.substr(gleich + 1));
    for (std::string teil; std::getline(teile, teil, ',');) {
        werte.push_back(std::stoul(teil, nullptr, 16));
    }
    constexpr unsigned long funktionen = 0x1;
    constexpr unsigned long dekoration = 0x2;
    constexpr unsigned long alles = 0x1;
    constexpr unsigned long minimieren = 0x8;   // MWM_FUNC_MINIMIZE
    constexpr unsigned long maximieren = 0x10;  // MWM_FUNC_MAXIMIZE
    constexpr unsigned long knopfMinimieren = 0x20;
    constexpr unsigned long knopfMaximieren = 0x40;
    if (werte.size() < 3 || (werte[0] & (funktionen | dekoration)) != (funktionen | dekoration)) {
        return true;
    }
    return (werte[1] & (alles | minimieren | maximieren)) != 0 ||
           (werte[2] & (alles | knopfMinimieren | knopfMaximieren)) != 0;
}

// Whether `oben` stands above `unten` in the display's stacking order.
bool darueber(const std::string& oben, const std::string& unten) {
    const std::vector<std::string> s = stapel();
    const auto o = std::find(s.begin(), s.end(), oben);
    const auto u = std::find(s.begin(), s.end(), unten);
    return o != s.end() && u != s.end() && o > u;
}

// The main window's page starts a download that waits half-way on the key "d". The single-threaded server serves
// nothing else until it ends.
const char* const downloadseite =
    "<!doctype html><meta charset=utf-8><title>Verwaltung – WettkampfHaus</title>"
    "<script>addEventListener('keydown', (e) => { if (e.key === 'd') { location.href = '/langsam.php'; } });"
    "</script><p>Download";

// An application-modal alert and the key on the main window that brings it.
struct Vollbildalarm {
    const char* name;
    const char* taste;
    bool download;  // the main window's page runs a download, so that quitting asks
};

class AlarmUeberVollbild : public Systemtest, public ::testing::WithParamInterface<Vollbildalarm> {};

// The projector's window is in full screen on the only screen; the alert that the main window brings stands above
// it, with the keyboard's focus, so that the user sees what every key goes to.
TEST_P(AlarmUeberVollbild, StehtObenUndHatDenFokus) {
    if (GetParam().download) {
        seitenAnlegen(downloadseite, "langsam.php");
    }
    ASSERT_NO_FATAL_FAILURE(starten());
    ASSERT_TRUE(sitzung.statusmenueKlicken(*status, zweitesFenster));
    const auto zweites = fensterAbwarten(programm->pid(), beamer, wartegrenze);
    ASSERT_TRUE(zweites) << programm->ausgabe();
    const auto notiz = neuerAlarm();
    ASSERT_TRUE(notiz) << programm->ausgabe();
    EXPECT_FALSE(wieEinFenster(*notiz)) << "die Notiz als Blatt";
    ASSERT_TRUE(tastenDruecken(*notiz, "Return"));
    ASSERT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
    ASSERT_TRUE(tastenDruecken(*zweites, "F11"));
    ASSERT_TRUE(warten(
        [&] { return eigenschaft(*zweites, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos; },
        wartegrenze, 50ms));
    ASSERT_TRUE(warten([&] { return darueber(*zweites, *hauptfenster); }, wartegrenze, 50ms))
        << "Stapel " << ::testing::PrintToString(stapel()) << ", Vollbild " << *zweites << ", Hauptfenster "
        << *hauptfenster;

    if (GetParam().download) {
        ASSERT_TRUE(tastenDruecken(*hauptfenster, "d"));
        ASSERT_TRUE(warten(
            [&] {
                std::error_code fehler;
                // The first half, as the server sends it before it waits.
                return std::filesystem::file_size(home.pfad() + "/Downloads/langsam.bin.wkdownload", fehler) ==
                       14 * 512;
            },
            wartegrenze, 50ms));
    }
    ASSERT_TRUE(tastenDruecken(*hauptfenster, GetParam().taste));
    const auto alarm = neuerAlarm();
    ASSERT_TRUE(alarm) << programm->ausgabe();
    EXPECT_TRUE(warten([&] { return darueber(*alarm, *zweites) && aktivesFenster() == *alarm; }, wartegrenze, 50ms))
        << "Stapel " << ::testing::PrintToString(stapel()) << ", Vollbild " << *zweites << ", Alarm " << *alarm
        << ", aktiv " << aktivesFenster();
    EXPECT_FALSE(wieEinFenster(*alarm));
    fensterFoto("root", std::string("alarm-ueber-vollbild-") + GetParam().name);

    // Escape keeps the window and the program.
    ASSERT_TRUE(tastenDruecken(*alarm, "Escape"));
    ASSERT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
    EXPECT_TRUE(programm->laeuft()) << programm->ausgabe();
    if (GetParam().download) {
        dateiSchreiben(daten + "/daten/weiter", "");
    }
    beenden();
}

INSTANTIATE_TEST_SUITE_P(Alarme, AlarmUeberVollbild,
                         ::testing::Values(Vollbildalarm{"Schliessfrage", "ctrl+w", false},
                                           Vollbildalarm{"DownloadsLaufenNoch", "ctrl+q", true}),
                         [](const auto& fall) { return std::string(fall.param.name); });

// ---- A window with a sheet -----------------------------------------------------------------------------------------

TEST_F(Systemtest, DieSchliessfrageSperrtAuchEinFensterMitBlatt) {
    ASSERT_NO_FATAL_FAILURE(starten());
    // The second window opens with its notice as a sheet.
    ASSERT_TRUE(sitzung.statusmenueKlicken(*status, zweitesFenster));
    ASSERT_TRUE(fensterAbwarten(programm->pid(), beamer, wartegrenze)) << programm->ausgabe();
    const auto blatt = neuerAlarm();
    ASSERT_TRUE(blatt) << programm->ausgabe();

    const auto frage = schliessenFragen({*blatt});
    ASSERT_TRUE(frage);
    // While the question waits, the sheet's "OK" does not answer.
    ASSERT_TRUE(tastenDruecken(*blatt, "Return"));
    ASSERT_TRUE(tastenDruecken(*blatt, "Escape"));
    // The question still takes its key: after it, both were seen in order.
    ASSERT_TRUE(tastenDruecken(*frage, "Escape"));
    ASSERT_TRUE(warten([&] { return !programm->laeuft() || fensterMitTitel(programm->pid(), alarmtitel).size() < 2; },
                       wartegrenze, 50ms));
    ASSERT_TRUE(programm->laeuft()) << programm->ausgabe();
    EXPECT_EQ(fensterMitTitel(programm->pid(), alarmtitel), std::vector<std::string>{*blatt});

    // Now the sheet answers.
    ASSERT_TRUE(tastenDruecken(*blatt, "Return"));
    EXPECT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
    beenden();
}

}  // namespace

}  // namespace wh::test
