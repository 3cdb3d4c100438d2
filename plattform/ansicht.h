// Rules of a window's view that every backend keeps alike: the zoom levels a page steps through, and how the
// find bar tells the number of matches.
#pragma once

#include <string>

namespace wh::plattform {

enum class Zoomschritt { Groesser, Kleiner, Original };

// The zoom levels of a window, smallest first; 1 is the page's own size.
inline constexpr double zoomstufen[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};

// The level after one step from `aktuell`: the next level up or down, also from a value between two levels;
// at the ends the level stays. Original is always 1.
double zoomstufe(double aktuell, Zoomschritt schritt);

// What the find bar shows for `anzahl` matches of a non-empty search, when the page was searched for at most
// `hoechstens` of them (more than that: anzahl > hoechstens).
std::string trefferText(unsigned anzahl, unsigned hoechstens);

}  // namespace wh::plattform
