// The small mappings of a toolkit's events onto the seam that every backend makes alike: the answer of a panel from
// the code its toolkit ended it with, the absent value of a page's question, a page's question answered exactly once,
// and where a standard action of the menus goes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plattform/plattform.h"

namespace wh::plattform {

// ---- Answers of panels and of a page's questions -----------------------------------------------------------

// The button of an alert with `knoepfe` buttons, each added with its code (ersterKnopf + its index), that its toolkit
// ended with `antwort`: that code, or abgebrochen for every other end (Escape, its window closed, a code of none
// of its buttons).
int knopfAntwort(int antwort, std::size_t knoepfe);

// What a file panel ended with: the chosen files when it ended by choosing (`gewaehlt`) and some were chosen, else
// nothing.
Dateiwahl dateiwahl(bool gewaehlt, std::vector<std::string> pfade);

// A text the web view gives or leaves out (nullptr), such as the default text of a page's prompt() or the address
// of a window that a page asks for: an empty one is none.
std::optional<std::string> textOderNichts(const char* text);

// The answer to a question that waits for exactly one (a page's alert(), confirm() and prompt(), its file input, its
// question before it is left), for the one who answers it: the function that `einmal` makes hands on the first of its
// calls to `antworten` and no other, however often it is called; when it and every copy of it are released without a
// call (the view or the shell went first, or its answer was never given), `antworten` hears `ohneAntwort`.
template <typename Wert>
std::function<void(Wert)> einmal(std::function<void(Wert)> antworten, Wert ohneAntwort) {
    class Offen {
    public:
        Offen(std::function<void(Wert)> a, Wert o) : antworten_(std::move(a)), ohneAntwort_(std::move(o)) {}
        Offen(const Offen&) = delete;
        Offen& operator=(const Offen&) = delete;
        ~Offen() { geben(std::move(ohneAntwort_)); }
        void geben(Wert wert) {
            // Taken out first: what the answer does may release the last copy, and with it this holder.
            if (std::function<void(Wert)> offen = std::exchange(antworten_, nullptr)) {
                offen(std::move(wert));
            }
        }

    private:
        std::function<void(Wert)> antworten_;
        Wert ohneAntwort_;
    };
    auto offen = std::make_shared<Offen>(std::move(antworten), std::move(ohneAntwort));
    return [offen](Wert wert) { offen->geben(std::move(wert)); };
}

// A question without a value to answer (a page's alert()): answered once, by its first call or by its release.
std::function<void()> einmal(std::function<void()> antworten);

// ---- The standard actions of the menus ---------------------------------------------------------------------

// What carries out a StandardAktion (Plattform::standardAusfuehren).
enum class Aktionsziel {
    Anwendung,          // the application itself: its About box, its windows put away (Ueber, Ausblenden)
    Beenden,            // the application's end, once the AppDelegate's sollBeenden agrees (Beenden)
    Bearbeitung,        // the text field of a dialog that has the focus, else the key window's page (the editing)
    Schluesselfenster,  // the key window (Plattform::schluesselFenster); without one, nothing happens
};

Aktionsziel aktionsziel(StandardAktion aktion);

}  // namespace wh::plattform
