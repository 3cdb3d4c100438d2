/*
 * Builds the alerts a page can cause and turns the way an alert ended into a result. Builders and
 * readers are tied together only by button position: the order of the labels decides which answer
 * counts as agreement, so a builder's list and the test in its reader have to change together.
 */
#include "browser/seitendialoge.h"

namespace wh {

plattform::Alarm seitenAlarmDialog(const std::string& text) {
    plattform::Alarm alarm;
    alarm.nachricht = text;
    alarm.knoepfe = {"OK"};
    return alarm;
}

plattform::Alarm seitenBestaetigungsDialog(const std::string& text) {
    plattform::Alarm alarm;
    alarm.nachricht = text;
    alarm.knoepfe = {"OK", "Abbrechen"};
    return alarm;
}

plattform::Alarm seitenEingabeDialog(const std::string& text, const std::optional<std::string>& vorgabe) {
    plattform::Alarm alarm = seitenBestaetigungsDialog(text);
    // A missing default and an empty one both start with an empty field.
    alarm.textfeld = plattform::Textfeld{vorgabe.value_or(""), 280, 24};
    return alarm;
}

plattform::Alarm seiteVerlassenDialog(const std::string& seitentitel) {
    plattform::Alarm alarm;
    alarm.nachricht = "Diese Seite verlassen?";
    // The page says only that it has something to lose, not what; its title tells the user which page it is.
    const std::string seite = seitentitel.empty() ? "Diese Seite" : "Die Seite „" + seitentitel + "“";
    alarm.information = seite + " hat Eingaben, die noch nicht gespeichert sind. Beim Verlassen gehen sie verloren.";
    alarm.knoepfe = {"Verlassen", "Bleiben"};
    return alarm;
}

bool bestaetigungAntwort(const plattform::AlarmAntwort& antwort) {
    return antwort.knopf == plattform::ersterKnopf;
}

std::optional<std::string> eingabeAntwort(const plattform::AlarmAntwort& antwort) {
    if (antwort.knopf != plattform::ersterKnopf) {
        // Cancelling stays distinct from confirming an empty field, which returns an empty text.
        return std::nullopt;
    }
    return antwort.text;
}

plattform::Alarm reagiertNichtDialog() {
    plattform::Alarm alarm;
    alarm.nachricht = "Die Seite reagiert nicht.";
    alarm.knoepfe = {"Warten", "Neu laden"};
    return alarm;
}

bool reagiertNichtNeuLaden(const plattform::AlarmAntwort& antwort) {
    // "Neu laden" is second in the dialog's list, hence one past the first button.
    return antwort.knopf == plattform::ersterKnopf + 1;
}

bool reagiertNichtFragen(bool offen, std::optional<std::chrono::steady_clock::time_point> gewartet,
                         std::chrono::steady_clock::time_point jetzt) {
    // Without an earlier "Warten" the question is due at once. After one at second 100 it is held
    // back at 109 and put again at 110.
    return !offen && (!gewartet || jetzt - *gewartet >= reagiertNichtGeduld);
}

}  // namespace wh
