// What every system test names the program by, as the desktop shows it (its id, its windows' titles, the menu rows
// the tests choose), how long it waits for what the program shows, and how it reads a process's end.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>

#include "helfer/programm.h"

namespace wh::test {

// The application id: the D-Bus name, the desktop entry.
inline const std::string anwendung = "de.wettkampfhaus.WettkampfHaus";
// The main window's title once the administration page has loaded.
inline const std::string verwaltung = "Verwaltung – WettkampfHaus";
// Alerts and sheets carry the application's name as their title.
inline const std::string alarmtitel = "WettkampfHaus";
// A further window's title once the public tournament page has loaded.
inline const std::string beamer = "Turniere – WettkampfHaus";
// The rows of the status menu and the menu bar that open a further window and share the server on the network.
inline const std::string zweitesFenster = "Zweites Fenster (Beamer/Fernseher)";
inline const std::string netzZeile = "Im Netzwerk freigeben (Tablets & Handys)";
// How long a system test waits for a window, a file or an answer: a generous bound on a busy machine.
inline constexpr std::chrono::seconds wartegrenze{60};

// Whether a process ended by exiting with status 0.
inline bool mitCodeNull(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Whether a command ran and exited with status 0.
inline bool gelungen(const std::optional<Befehlsergebnis>& ergebnis) {
    return ergebnis && mitCodeNull(ergebnis->status);
}

}  // namespace wh::test
