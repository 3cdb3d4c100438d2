// The page's script dialogs as alerts, and how the end of an alert becomes the page's answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "plattform/plattform.h"

namespace wh {

plattform::Alarm seitenAlarmDialog(const std::string& text);
plattform::Alarm seitenBestaetigungsDialog(const std::string& text);
plattform::Alarm seitenEingabeDialog(const std::string& text, const std::optional<std::string>& vorgabe);
// The question before a page with unsaved input is left; its answer is read as a confirmation's ("Verlassen").
plattform::Alarm seiteVerlassenDialog(const std::string& seitentitel);

// True exactly when the first button ended the confirmation.
bool bestaetigungAntwort(const plattform::AlarmAntwort& antwort);
// The field's text, unchanged, when the first button ended the prompt; else nothing (the page gets null).
std::optional<std::string> eingabeAntwort(const plattform::AlarmAntwort& antwort);

// The question about a page whose web process no longer answers: "Warten" (the default) leaves it, "Neu laden"
// ends the process and loads the page again.
plattform::Alarm reagiertNichtDialog();
// True exactly when "Neu laden" ended the question.
bool reagiertNichtNeuLaden(const plattform::AlarmAntwort& antwort);

// How long a page is left alone after "Warten": when it still does not answer after that and the user acts on it,
// it is asked about again, as a browser does.
inline constexpr std::chrono::seconds reagiertNichtGeduld{10};
// Whether the question about a page that does not answer is put at `jetzt`: not while it is open (`offen`), and
// after "Warten" (answered at `gewartet`) only once reagiertNichtGeduld has passed.
bool reagiertNichtFragen(bool offen, std::optional<std::chrono::steady_clock::time_point> gewartet,
                         std::chrono::steady_clock::time_point jetzt);

}  // namespace wh
