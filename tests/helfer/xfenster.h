// What a system test reads of the X display as the window manager keeps it: a window's place with and without its
// frame, its properties, the active window and the windows of other programs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wh::test {

// A rectangle on the X screen, in its pixels.
struct Flaeche {
    long x = 0;
    long y = 0;
    long breite = 0;
    long hoehe = 0;
};

// "BREITExHOEHE+X+Y", as X geometries are written.
std::string text(const Flaeche& f);

// The value of an X property as xprop prints it, after the "="; `fenster` "root" names the root window.
std::string eigenschaft(const std::string& fenster, const std::string& name);

// The window without its frame, and with the frame the window manager gave it.
std::optional<Flaeche> ohneRahmen(const std::string& fenster);
std::optional<Flaeche> mitRahmen(const std::string& fenster);

// The work area of the screen that the window manager leaves to windows (_NET_WORKAREA); empty without one.
Flaeche arbeitsflaeche();

// The window that has the keyboard focus, as xdotool names it; empty when none has.
std::string aktivesFenster();

// The first visible window that xdotool's search finds with `merkmal` ("--class", "weston"), once there is one.
std::optional<std::string> sichtbaresFensterAbwarten(const std::vector<std::string>& merkmal);

}  // namespace wh::test
