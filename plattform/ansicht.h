// Rules of a window's view that every backend keeps alike: the zoom levels a page steps through, how the find bar
// tells the number of matches, and how a close the user asks for passes the page.
#pragma once

#include <string>

namespace wh::plattform {

enum class Zoomschritt { Groesser, Kleiner, Original };

// The zoom levels of a window, smallest first; 1 is the page's own size.
inline constexpr double zoomstufen[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};

// The level after one step from `aktuell`: the next level up or down, also from a value between two levels;
// at the ends the level stays. Original is always 1.
double zoomstufe(double aktuell, Zoomschritt schritt);

// Control with the wheel zooms the page: a wheel's step up one level larger, down one smaller. A touchpad scrolls in
// fractions of a step, which count once they add up to whole ones. `rest` is what has not yet added up to a step
// (0 at first), `delta` the touchpad's movement in a wheel's steps, downwards positive; the answer holds the levels to
// go (more than 0 larger, less than 0 smaller) and the rest to keep for the next movement.
struct Rollzoom {
    int stufen = 0;
    double rest = 0;
};
Rollzoom rollzoom(double rest, double delta);

// The matches the find bar counts at most; more are told as "more than" that (see trefferText).
inline constexpr unsigned hoechsteTreffer = 1000;

// What the find bar shows for `anzahl` matches of a non-empty search, when the page was searched for at most
// `hoechstens` of them (more than that: anzahl > hoechstens).
std::string trefferText(unsigned anzahl, unsigned hoechstens);

// A close that the user asks for (the close button, the standard action) goes to the page first: the view runs its
// beforeunload handler, which may ask through FensterDelegate::seitenVerlassen whether to leave it, and once the
// page lets go, FensterDelegate::sollSchliessen decides. A view tells the end of that and a page's own
// window.close() by the same report, so the window keeps whether a close of the user's is on its way through the
// page (`unterwegs`). A backend reports what its view tells and does what the step answers.
enum class Schliessereignis {
    Gewuenscht,             // the user asks to close, and the page's web process answers
    GewuenschtOhneAntwort,  // the user asks, and the web process does not answer: it would never let go
    SeiteLaesstLos,         // the view tells that its page lets go of the window
    Verlassen,              // the page's question was answered: leave the page
    Bleiben,                // answered: stay on the page
    Unbeantwortet,          // the question went unanswered (the window or the shell went first)
    ProzessEnde,            // the web process ended: the page that a close was put to will not answer
};

enum class Schliessfolge {
    Keine,
    SeiteFragen,     // put the close to the page
    Schliessen,      // the page let go: ask the delegate's sollSchliessen, and close on its yes
    SeiteSchliesst,  // the page closes the window itself: the delegate hears seiteSchliesst
    SeiteVerlassen,  // answer the page's question with "leave"
    SeiteBleibt,     // answer it with "stay"
};

struct Schliessschritt {
    bool unterwegs = false;
    Schliessfolge folge = Schliessfolge::Keine;
};

// What follows the event, and whether a close of the user's is on its way afterwards. A page with a hung web
// process has nothing to save that could still reach the server, so its close does not wait for it; a page that
// stays, or whose question nobody answered, ends the close.
Schliessschritt schliessSchritt(bool unterwegs, Schliessereignis ereignis);

}  // namespace wh::plattform
