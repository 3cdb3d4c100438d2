// What every system test names the program by, as the desktop shows it, and how long it waits for what the
// program shows.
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
// How long a system test waits for a window, a file or an answer: a generous bound on a busy machine.
inline constexpr std::chrono::seconds wartegrenze{60};

// Whether a command ran and exited with status 0.
inline bool gelungen(const std::optional<Befehlsergebnis>& ergebnis) {
    return ergebnis && WIFEXITED(ergebnis->status) && WEXITSTATUS(ergebnis->status) == 0;
}

}  // namespace wh::test
