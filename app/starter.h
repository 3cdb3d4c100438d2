// The application shell: the one application delegate that starts and stops everything, owns every window,
// builds both menus and carries the commands behind them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/menues.h"
#include "browser/browserfenster.h"
#include "firewall/firewall.h"
#include "plattform/plattform.h"
#include "server/netzwerk.h"
#include "server/server.h"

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

public:
    Server server;
    std::unique_ptr<Browserfenster> hauptfenster;
    // Every further window of the run; entries are never removed, so each object lives as long as the shell. A
    // closed window releases its platform window and web view by itself.
    std::vector<std::unique_ptr<Browserfenster>> weitereFenster;
    std::unique_ptr<plattform::StatusSymbol> statusItem;
    plattform::Menuepunkt* netzMenue = nullptr;
    plattform::Menuepunkt* fragenMenue = nullptr;

    // ---- plattform::AppDelegate. Closing the last window never ends the application: the backend keeps it.
    void fertigGestartet() override;
    void wiedereroeffnet(bool sichtbareFenster) override;
    void wirdBeendet() override;

    // ---- Fensterbesitzer: a window that a page opened.
    void aufnehmen(std::unique_ptr<Browserfenster> fenster) override;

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

private:
    void weiteresFenster(const std::string& pfad, const std::string& titel, plattform::Rahmen rahmen);

    // Main windows that a newer one replaced. They are held like every window, so that a close under way or a
    // download that runs in one keeps its window; once released each is only its small object.
    std::vector<std::unique_ptr<Browserfenster>> fruehereHauptfenster_;

    // Expires with this object, before its windows are released: the main window's close hook holds it
    // weakly and answers "may close" once the Starter is gone.
    std::shared_ptr<bool> lebt_ = std::make_shared<bool>(true);
};

}  // namespace wh
