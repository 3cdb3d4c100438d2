// The shell's decisions and texts as pure functions of plain values: what the stored close choice means, the
// close dialog and its answer, the message after switching on network sharing, the folder URL for the file
// manager and the content of the password-token file.
// A text that names the desktop comes from app/texte.h, with the platform's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plattform/plattform.h"

namespace wh {

// What closing the main window does, by the setting "schliessen".
enum class Schliessen { Fragen, Beenden, Leiste };

// "fragen" and "beenden" exactly as written; every other text, other capitalisations included, keeps running.
Schliessen schliessenDeuten(const std::string& wert);
// The text stored for a remembered answer.
std::string schliessenWert(Schliessen wahl);

// The close question; its text depends on whether the server is shared on the network, and names the desktop with
// `worte` and the status item's place `ort`.
plattform::Alarm schliessenDialog(bool netzwerk, const plattform::Worte& worte, const plattform::Worte::Statusort& ort);
// The choice behind an answer of the close question; nullopt keeps the window open.
std::optional<Schliessen> schliessenAntwort(const plattform::AlarmAntwort& antwort);

// The question before quitting while `laufend` downloads run (at least one); its answer quits when true.
plattform::Alarm beendenDialog(std::size_t laufend);
bool beendenAntwort(const plattform::AlarmAntwort& antwort);

// The notification when the application keeps running with nothing of it on the screen.
plattform::Mitteilung weiterlaufenMitteilung();

// The notice after sharing was switched on: the first LAN address with the port, or that there is none.
std::string freigabeNachricht(const std::vector<std::string>& adressen, std::uint16_t port, bool freigegeben,
                              const plattform::Worte& worte, const plattform::Worte::Statusort& ort);

// A file URL for an absolute path: "file://" and the path with every byte outside the unreserved characters
// and "/" percent-encoded, so spaces, umlauts, "#" and "?" in folder names reach the file manager intact.
std::string dateiUrl(const std::string& pfad);

// Why a file could not be written, by the errno of the failure, as the user reads it.
std::string schreibgrund(int fehler);
// The notice after a start that could not write the port file or the starter log (`pfad`, errno), naming each file,
// why, and what does not work without it.
std::string schreibfehlerNachricht(const std::vector<std::pair<std::string, int>>& dateien,
                                   const std::string& portDatei);

// {"token":"…","zeit":N} without any space or line break.
std::string tokenInhalt(const std::string& token, std::int64_t zeit);

}  // namespace wh
