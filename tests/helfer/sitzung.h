// A desktop session of its own for a test that drives the real program from outside, as a user's desktop does: an
// X server (Xvfb) with the openbox window manager, a private session bus with a stand-in status-notifier watcher on
// it, and the program's menus as that bus exports them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helfer/helfer.h"

namespace wh::test {

// A status item as it registered with the watcher: the sender's unique bus name and the item's object path.
struct Statuseintrag {
    std::string busname;
    std::string pfad;
};

// Stands in for the desktop's status-notifier watcher (org.kde.StatusNotifierWatcher) on a session bus, on a
// connection and a thread of its own, so that it answers while the test waits: it accepts every item and host and
// says whether a host is registered; with one, a status item exports its menu. It never shows anything. Its end
// closes its connection: the watcher is gone from the bus, as when a panel ends.
class Statusbeobachter {
public:
    // `host`: whether a host (a panel with a tray) is registered from the start.
    explicit Statusbeobachter(const std::string& busAdresse, bool host = true);
    Statusbeobachter(const Statusbeobachter&) = delete;
    Statusbeobachter& operator=(const Statusbeobachter&) = delete;
    ~Statusbeobachter();

    // Whether it owns the watcher's name on the bus.
    bool bereit() const;
    // The items registered so far, oldest first.
    std::vector<Statuseintrag> eintraege() const;
    std::optional<Statuseintrag> eintragAbwarten(std::chrono::milliseconds grenze = std::chrono::seconds(60)) const;
    // How often a client read whether a host is registered.
    int hostFragen() const;
    // A host registers: the property turns true, and the watcher says so with its signal and the property change.
    void hostMelden();

private:
    struct Zustand;
    std::shared_ptr<Zustand> zustand_;
};

// A child process of the session (the X server, the window manager, the bus), killed with its group at the end.
class Dienst {
public:
    // `meldeFd`: the number under which the child finds the write end of a pipe, on which it reports one line (its
    // display number, its bus address); -1 for none. `protokoll`: a file for its standard error; empty: none.
    Dienst(std::vector<std::string> argumente, int meldeFd = -1, const std::string& protokoll = {});
    Dienst(const Dienst&) = delete;
    Dienst& operator=(const Dienst&) = delete;
    ~Dienst();

    bool laeuft() const;
    // The first line the child reported, without its line break; nullopt when none came within `grenze`.
    std::optional<std::string> meldung(std::chrono::milliseconds grenze = std::chrono::seconds(30));

private:
    pid_t pid_ = -1;
    int lesen_ = -1;
};

class Sitzung {
public:
    // Starts the X server, the window manager, the bus and (with `mitBeobachter`) the watcher, and points the test
    // process's DISPLAY and DBUS_SESSION_BUS_ADDRESS at them for the life of the object, so that Programm, befehl() and
    // xdotool work in this session. Without the watcher, a test starts its own when it needs one (Statusbeobachter on
    // busAdresse()). `bildschirm`: the X screen's width, height and depth, as Xvfb takes them.
    explicit Sitzung(bool mitBeobachter = true, const std::string& bildschirm = "1600x1200x24");
    Sitzung(const Sitzung&) = delete;
    Sitzung& operator=(const Sitzung&) = delete;
    ~Sitzung();

    // Empty when the session is ready; else what failed.
    const std::string& fehler() const { return fehler_; }
    const std::string& anzeige() const { return anzeige_; }
    const std::string& busAdresse() const { return bus_; }
    // The session's watcher; only in a session started with it.
    Statusbeobachter& beobachter() { return *beobachter_; }

    // The labels of the rows of the status item's menu as its dbusmenu exports it (GetLayout), separators
    // left out.
    std::vector<std::string> statusmenue(const Statuseintrag& eintrag);
    // Clicks the row of the status item's menu with this label (GetLayout, then Event "clicked"), as a desktop's
    // tray does; false when the row was not found or the call failed.
    bool statusmenueKlicken(const Statuseintrag& eintrag, const std::string& zeile);
    // Activates the row `zeile` of the menu `menue` of the application's menu bar as a desktop shell does: the
    // menu from org.gtk.Menus, its action through org.gtk.Actions. `anwendung`: the application's bus name; its
    // object path is made from it.
    bool menueleisteKlicken(const std::string& anwendung, const std::string& menue, const std::string& zeile);

private:
    // Why a service failed, for the message: whether it still runs, and what it wrote.
    std::string befund(const Dienst& dienst, const std::string& protokoll) const;

    TempOrdner protokolle_{"wh-sitzung"};
    std::string fehler_;
    std::string anzeige_;
    std::string bus_;
    std::unique_ptr<Dienst> x_;
    std::unique_ptr<Dienst> busDienst_;
    std::unique_ptr<Dienst> fensterverwaltung_;
    std::unique_ptr<Umgebung> anzeigeVariable_;
    std::unique_ptr<Umgebung> busVariable_;
    std::unique_ptr<Statusbeobachter> beobachter_;
};

// The lines of a program's standard error that tell of a fault: GLib and GTK criticals, sanitizer reports. Empty
// when there is none.
std::string fehlerAusgaben(const std::string& ausgabe);

}  // namespace wh::test
