// A scriptable in-memory platform for flow tests.
//
// It records everything the shell asks of the desktop (windows, alerts, menus, deferred tasks, URLs handed to
// the system, the end of the application) and answers the questions a user would answer from a queue that the
// test fills beforehand. It answers as a desktop does: a sheet or a file panel from the event loop, after the
// call that opened it has returned; an application-modal alert after a loop of its own, which runs the deferred
// tasks (and the clicks a test queued among them) while the alert waits. Records outlive the objects they
// describe: a window that the shell releases keeps its record, so a test can still see what it showed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helfer/macworte.h"

#include "helfer/testarbeitsplatz.h"
#include "plattform/plattform.h"

namespace wh::test {

class TestPlattform;

// What happened to one window made through fensterErzeugen.
struct FensterProtokoll {
    plattform::FensterParameter parameter;
    plattform::FensterDelegate* delegate = nullptr;
    plattform::WebKonfig* konfig = nullptr;
    struct Laden {
        std::string url;
        double zeitlimit = 0;
    };
    std::vector<Laden> geladen;
    std::string titel;
    std::map<plattform::DownloadKennung, plattform::Downloadzeile> downloadZeilen;  // the rows shown now
    std::vector<plattform::DownloadKennung> abgebrochen;                            // cancelled, in order
    bool sichtbar = false;
    bool geschlossen = false;  // hidden by a close, direct or asked for
    bool reagiert = true;      // what the view says of its web process
    int nachVorneZahl = 0;     // how often it was shown and brought to the front
    int neuLadenZahl = 0;
    int prozessBeendetZahl = 0;             // web processes ended through the window
    int schliessenAbgelehnt = 0;            // close requests that the delegate refused
    bool freigegeben = false;               // the shell released the window object
    plattform::Fenster* fenster = nullptr;  // the live window; nullptr once released

    // The address of the last load, or "" when nothing was loaded.
    std::string adresse() const { return geladen.empty() ? std::string() : geladen.back().url; }

    // ---- What the live window's web view tells by itself, through the seam's reports ---------------------

    // Ready to be shown: a window made for a page's request appears only then.
    void bereit() const;
    // The page stopped answering (again, when the user acts on it while it still does not).
    void webProzessHaengt() const;
    // The web process ended; the view answers again.
    void webProzessEndet() const;
    // A download begins; it has no file until the view asks where to write it. Answers its number.
    plattform::DownloadKennung downloadBeginnt() const;
    // The view asks where to write the download, with the name the response suggests; answers the file.
    std::string downloadZielFragen(plattform::DownloadKennung download, const std::string& vorschlag) const;
    void downloadFortschritt(plattform::DownloadKennung download, std::uint64_t erhalten, std::uint64_t gesamt) const;
    // The view tells the download's end.
    void downloadEndet(plattform::DownloadKennung download, const plattform::Downloadschluss& schluss) const;
};

// One alert: application-modal (fenster empty) or a sheet on a window.
struct AlarmProtokoll {
    plattform::Alarm alarm;
    std::shared_ptr<FensterProtokoll> fenster;       // the sheet's window; empty for a modal alert
    std::optional<plattform::AlarmAntwort> antwort;  // empty while a held sheet is open
    std::function<void(plattform::AlarmAntwort)> fertig;

    bool modal() const { return !fenster; }
    bool offen() const { return !antwort.has_value(); }
};

// A row of a built status menu with the check mark it shows.
class TestHakenzeile final : public plattform::Hakenzeile {
public:
    explicit TestHakenzeile(plattform::Menuezeile zeile)
        : Hakenzeile(zeile.zustand.value_or(false)), zeile_(std::move(zeile)), gezeigt_(zustand()) {}
    // Whether the row shows its check mark.
    bool gezeigt() const { return gezeigt_; }
    const plattform::Menuezeile& zeile() const { return zeile_; }

private:
    void zustandZeigen() override { gezeigt_ = zustand(); }

    plattform::Menuezeile zeile_;
    bool gezeigt_;
};

struct StatusProtokoll {
    plattform::StatusSymbolParameter parameter;
    plattform::Menue menue;
    std::vector<std::shared_ptr<TestHakenzeile>> punkte;  // one per row, separators included
    bool freigegeben = false;
    bool angezeigt = true;  // what angezeigt() answers: a host shows the item
};

class TestPlattform final : public plattform::Plattform {
public:
    TestPlattform();
    ~TestPlattform() override;
    TestPlattform(const TestPlattform&) = delete;
    TestPlattform& operator=(const TestPlattform&) = delete;

    // ---- Scripting -------------------------------------------------------------------------------------

    // Answers for the next alerts (modal and sheets alike), in the order the alerts open. With an empty queue an
    // alert is answered with the first button.
    std::deque<plattform::AlarmAntwort> antworten;
    void antworte(int knopfIndex, bool unterdrueckt = false, std::string text = {});

    // Sheets stay open until blattBeenden; unset, each is answered from the event loop. Modal alerts are always
    // answered once their loop has run.
    bool blaetterHalten = false;
    // Ends the open sheet `index` (into `alarme`) with `antwort`; false when it is not an open sheet.
    bool blattBeenden(std::size_t index, plattform::AlarmAntwort antwort);

    // Answers of file panels, in the order the panels open, each given from the event loop; an empty queue
    // answers "cancelled".
    std::deque<plattform::Dateiwahl> dateiwahlen;

    // The clock that jetzt answers; it moves only when a test moves it.
    std::chrono::steady_clock::time_point uhr{std::chrono::hours(1)};

    // What worte() answers.
    plattform::Worte woerter = macWorte();
    // Images that bildSuchen finds, by name.
    std::map<std::string, std::string> bilder;
    // Runs when an alert is shown, before it is answered and, for a modal alert, before its loop runs the
    // deferred tasks (for a test that acts while a dialog is up).
    std::function<void(const AlarmProtokoll&)> beimAlarm;
    // Runs when the shell asks for a window to be built ahead of need.
    std::function<void(const plattform::FensterParameter&)> beimVorbereiten;

    // ---- Acting as the user and the event loop ---------------------------------------------------------

    // Runs the deferred tasks, including those that they queue, until none is left. Returns how many ran.
    std::size_t spaeterAusfuehren();
    // Waits, at most `grenze`, until a watched descriptor is readable, runs the tasks of all that are, and then the
    // deferred tasks. Returns whether one was.
    bool beobachtungenAbwarten(std::chrono::milliseconds grenze);
    // One beat of every repeated task, as if its interval had passed, then the deferred tasks.
    void taktAusloesen();
    // How many descriptor watches and repeated tasks are live.
    std::size_t beobachtungen() const;
    // Queues a click on the status-menu row with this title, as the event loop would deliver it; `gelaufen`
    // (may be empty) hears whether its command ran.
    void statusKlickSpaeter(std::string titel, std::function<void(bool gelaufen)> gelaufen = {});
    // Clicks a row of the status menu by its title; false when there is no such row or nothing ran (the row has no
    // command, or an application-modal alert holds the commands back).
    bool statusKlick(const std::string& titel);
    // Clicks a row of the main menu, found by menu title and row title.
    bool menueKlick(const std::string& menue, const std::string& titel);
    // Closes a window of this platform as the user does with its close button: its delegate is asked first.
    void schliessenKlicken(plattform::Fenster& ziel);
    // The status-menu row with this title, or nullptr.
    TestHakenzeile* statusPunkt(const std::string& titel);

    // ---- Records ---------------------------------------------------------------------------------------

    std::vector<std::shared_ptr<FensterProtokoll>> fenster;
    std::vector<AlarmProtokoll> alarme;
    std::vector<std::vector<plattform::Menue>> hauptmenues;
    std::vector<std::shared_ptr<StatusProtokoll>> statusSymbole;
    std::vector<plattform::StandardAktion> standardAktionen;  // standard rows clicked through the helpers
    std::vector<plattform::FensterParameter> vorbereitet;     // windows asked to be built ahead of need
    std::vector<plattform::Mitteilung> mitteilungen;          // notifications shown, oldest first
    int aktivierungen = 0;
    int beendenAufrufe = 0;
    int beendenAbgelehnt = 0;  // quit rows clicked that the delegate refused
    int endstatus = 0;         // what ausfuehren answers
    int wirdBeendetZahl = 0;   // how often the delegate heard wirdBeendet

    // The record of a live window, or nullptr.
    std::shared_ptr<FensterProtokoll> protokoll(const plattform::Fenster* fenster) const;
    // Windows with this title, in the order they were made.
    std::vector<std::shared_ptr<FensterProtokoll>> fensterMitTitel(const std::string& titel) const;
    std::vector<std::shared_ptr<FensterProtokoll>> sichtbareFenster() const;

    // ---- plattform::Plattform --------------------------------------------------------------------------

    // Installs the delegate and runs fertigGestartet, as the event loop does first. The delegate stays
    // installed, so a later beenden() reaches its wirdBeendet.
    void starten(plattform::AppDelegate& delegate);
    // starten, then the deferred tasks until the application ends or nothing is left to do.
    int ausfuehren(plattform::AppDelegate& delegate) override;
    // Counts the call and keeps the first status other than 0; the first call tells the delegate (when
    // ausfuehren installed one) wirdBeendet.
    void beenden(int status = 0) override;
    void aktivieren() override { ++aktivierungen; }
    void spaeter(std::function<void()> aufgabe) override { aufgaben_.push_back(std::move(aufgabe)); }
    std::chrono::steady_clock::time_point jetzt() const override { return uhr; }
    std::unique_ptr<plattform::Beobachtung> lesbarBeobachten(int fd, std::function<void()> aufgabe) override;
    std::unique_ptr<plattform::Beobachtung> wiederholen(std::chrono::milliseconds takt,
                                                        std::function<void()> aufgabe) override;
    // The words the shell's texts were first written with (macWorte); a test may change them.
    plattform::Worte worte() const override { return woerter; }
    void hauptmenueSetzen(std::vector<plattform::Menue> menues) override;
    std::unique_ptr<plattform::StatusSymbol> statusSymbolErzeugen(const plattform::StatusSymbolParameter& parameter,
                                                                  plattform::Menue menue) override;
    std::optional<std::string> bildSuchen(const std::string& name) override;
    void mitteilen(const plattform::Mitteilung& mitteilung) override { mitteilungen.push_back(mitteilung); }
    // Scripted and read through its own members (urlOeffnenGelingt, geoeffneteUrls, gezeigteDateien).
    TestArbeitsplatz& arbeitsplatz() override { return arbeitsplatz_; }
    std::unique_ptr<plattform::Fenster> fensterErzeugen(const plattform::FensterParameter& parameter,
                                                        plattform::FensterDelegate& delegate,
                                                        plattform::WebKonfig* konfig) override;
    void fensterVorbereiten(const plattform::FensterParameter& parameter) override;

    // The quit row as the platform runs it: the delegate is asked first.
    void beendenAnfragen();

    // Called by the test windows.
    void nachVorneGebracht(plattform::Fenster& ziel) { fensterVorne(ziel); }
    void freigegeben(plattform::Fenster& ziel) { fensterAbgemeldet(ziel); }
    // Ends the open sheets of the window as cancelled.
    void blaetterAbbrechen(const FensterProtokoll& protokoll);
    plattform::DownloadKennung naechsteDownloadKennung() { return ++downloads_; }

private:
    // Records the action; the quit row is run as the platform runs it (beendenAnfragen).
    void standardAusfuehren(plattform::StandardAktion aktion) override;
    plattform::AlarmAntwort modalZeigen(const plattform::Alarm& alarm) override;
    void blattZeigen(plattform::Fenster& fenster, const plattform::Alarm& alarm,
                     std::function<void(plattform::AlarmAntwort)> fertig) override;
    void dateiauswahlZeigen(plattform::Fenster& fenster, bool mehrere,
                            std::function<void(plattform::Dateiwahl)> fertig) override;
    plattform::AlarmAntwort naechsteAntwort();

    struct Wache {
        int fd = -1;  // -1: a repeated task
        std::function<void()> aufgabe;
    };
    TestArbeitsplatz arbeitsplatz_;
    std::deque<std::function<void()>> aufgaben_;
    // Every watch the shell made; the shell's Beobachtung holds it, and a released one has expired here.
    std::vector<std::weak_ptr<Wache>> wachen_;
    plattform::AppDelegate* delegate_ = nullptr;
    bool beendet_ = false;
    plattform::DownloadKennung downloads_ = 0;
};

}  // namespace wh::test
