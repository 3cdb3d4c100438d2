// The application shell: the one application delegate that starts and stops everything, owns every window,
// builds both menus and carries the commands behind them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/aufsicht.h"
#include "app/menues.h"
#include "browser/browserfenster.h"
#include "firewall/firewall.h"
#include "plattform/plattform.h"
#include "server/lebenszeichen.h"
#include "server/netzwerk.h"
#include "server/server.h"
#include "storage/deskriptor.h"

namespace wh {

class Starter final : public plattform::AppDelegate, public Fensterbesitzer {
public:
    // Makes the server (which reads the setting "netzwerk"); every window it makes, and every window that their
    // pages open, comes from `plattform` and is owned by this object. The firewall, its own questions and the
    // server's alike, is reached through `firewall` (the process entry passes the machine's; an empty one is no
    // firewall); `adressenLesen` gives the LAN addresses that the network notice names. The process entry makes
    // exactly one; each test makes its own.
    explicit Starter(plattform::Plattform& plattform, Firewall::Zugang firewall = {},
                     std::function<std::vector<std::string>()> adressenLesen = netzwerkAdressen);
    // Gives up the ownership of the windows that pages open; the windows are released before the platform that
    // made them.
    ~Starter() override;
    Starter(const Starter&) = delete;
    Starter& operator=(const Starter&) = delete;

private:
    // Declared first: the windows below hold it, and a window that outlives this object keeps it.
    plattform::Plattform& plattform_;
    std::shared_ptr<Fensterumfeld> umfeld_;
    Firewall::Zugang firewall_;
    std::function<std::vector<std::string>()> adressenLesen_;

    Server server_;
    std::unique_ptr<Browserfenster> hauptfenster_;
    // Every further window of the run; entries are never removed, so each object lives as long as the shell. A
    // closed window releases its platform window and web view by itself.
    std::vector<std::unique_ptr<Browserfenster>> weitereFenster_;
    std::unique_ptr<plattform::StatusSymbol> statusItem_;
    plattform::Hakenzeile* netzMenue_ = nullptr;
    plattform::Hakenzeile* fragenMenue_ = nullptr;

public:
    // ---- What the tests look at: the server of the run, its windows and the status menu's rows with a check mark.
    // The server and the rows are only read; the windows are the Starter's to keep and a test's to act on.
    const Server& server() const { return server_; }
    // The main window; none before the first oeffnen, and none after the network switch closed it.
    Browserfenster* hauptfenster() { return hauptfenster_.get(); }
    // Hands the main window out of this object, which then has none; the window may then outlive it.
    std::unique_ptr<Browserfenster> hauptfensterAbgeben() { return std::move(hauptfenster_); }
    const std::vector<std::unique_ptr<Browserfenster>>& weitereFenster() { return weitereFenster_; }
    // Nothing before statusSymbol().
    const plattform::Hakenzeile* netzMenue() const { return netzMenue_; }
    const plattform::Hakenzeile* fragenMenue() const { return fragenMenue_; }

    // ---- plattform::AppDelegate. Closing the last window never ends the application: the backend keeps it.
    void fertigGestartet() override;
    void wiedereroeffnet(bool sichtbareFenster) override;
    // While downloads run, asks whether to quit all the same.
    bool sollBeenden() override;
    // Cancels the running downloads (the starter log names them), then stops the server.
    void wirdBeendet() override;

    // ---- Fensterbesitzer: a window that a page opened.
    void aufnehmen(std::unique_ptr<Browserfenster> fenster) override;
    // When it was the last window that showed and the application runs on, the user is told (weiterlaufenMelden).
    void fensterGeschlossen() override;

    // ---- Building the menus, once at launch.
    void menueLeiste();
    void statusSymbol();
    Befehle befehle();

    // ---- Window commands.
    void oeffnen();
    void oeffentlich();
    void zweitesFenster();
    void imBrowser();
    void adressen();
    void datenordner();
    void neuLaden();
    // A notice with one "OK": a sheet on the key window when there is one, else application-modal.
    void hinweis(const std::string& titel, const std::string& nachricht);

    // ---- Close policy of the main window.
    // True when the main window may close; may queue the end of the application.
    bool schliessenFragen();
    void fragenUmschalten();

    // ---- Network sharing, firewall, password reset.
    void netzwerkUmschalten();
    // True when the interpreter may receive connections afterwards. `vonHand`: the user asked from the menu,
    // so an existing or fresh release is reported too.
    bool firewallEinrichten(bool vonHand);
    void firewallMenue();
    void passwortZuruecksetzen();

    // ---- Supervision of the server: how often it is looked at (each look asks it for a sign of life, so that a
    // server that answers nothing is noticed after antwortGrenze, within two beats of a flood's start), and the
    // clock it goes by is the platform's.
    static constexpr std::chrono::milliseconds pruefTakt{3000};
    // Looks at the server as the event loop calls it: restarts one that ended by itself or that accepts no more
    // connections, after the pause that its episode has reached.
    void pruefen();

private:
    void weiteresFenster(const std::string& pfad, const std::string& titel, plattform::Rahmen rahmen);
    // A start that failed: the starter log gets the message, the user the alert, and the program ends with status 1.
    void startfehler(const std::string& nachricht);
    // After a window closed while the application runs on: when nothing of the application shows any more (no
    // window, and no panel shows the status item), a notification says that it runs on and leads back to the main
    // window.
    void weiterlaufenMelden();
    // Where the status item's menu is now, in the desktop's words: the item while a panel shows it, else the place
    // the platform carries its menu.
    plattform::Worte::Statusort statusort();
    // Every window of the run, the replaced main windows included.
    std::vector<Browserfenster*> alleFenster();
    // After every start that succeeded: the windows follow the server, and its end and its answers are watched.
    void ueberwachen();
    // A server that had listened has ended (or, `haengend`, holds all its descriptors): counted, told once per
    // episode, and started again after the episode's pause.
    void ausgefallen(bool haengend);
    // For a failed start: when the interpreter had listened before it ended, that is an end like any later one
    // (logged and restarted; true), and not the start's failure.
    bool endeNachDemLauschen(const std::exception& fehler);
    void neuStarten();
    // A server that ended before it ever listened is not started again by itself: the alert offers the restart.
    void aufgeben(const std::string& grund);
    // An episode's notice: a sheet on the key window, else a notification; neither holds the supervision up.
    void ausfallMelden(bool haengend);

    // The run of the server that is watched; a run whose start failed is not.
    std::uint64_t ueberwachterLauf_ = 0;
    bool neuLadenNachStart_ = false;
    // The application is ending: it does not run on.
    bool endet_ = false;
    Deskriptor endeMelder_;
    std::unique_ptr<plattform::Beobachtung> ende_;
    std::unique_ptr<plattform::Beobachtung> takt_;
    // The restart that waits for its pause; while it waits, the ended run is not looked at.
    std::unique_ptr<plattform::Beobachtung> neustart_;
    std::optional<Lebenszeichen> lebenszeichen_;
    Zeitpunkt gefragt_{};          // when lebenszeichen_ was asked
    Zeitpunkt zuletztLebendig_{};  // when the latest sign of life that was answered was asked
    Ausfallfolge ausfaelle_;
    std::optional<Zeitpunkt> gemeldeteFolge_;
    // Whether the user has heard this run that the data folder cannot be written.
    bool schreibfehlerGemeldet_ = false;  // the beginning of the episode that the user was told of

    // Main windows that a newer one replaced. They are held like every window, so that a close under way or a
    // download that runs in one keeps its window; once released each is only its small object.
    std::vector<std::unique_ptr<Browserfenster>> fruehereHauptfenster_;

    // Expires with this object, before its windows are released: the main window's close hook holds it
    // weakly and answers "may close" once the Starter is gone.
    std::shared_ptr<bool> lebt_ = std::make_shared<bool>(true);
};

}  // namespace wh
