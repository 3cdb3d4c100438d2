// What a window does with a navigation, a response and a page's request for a new window. Pure functions of the
// URL text, the response header and the platform's flags.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plattform/plattform.h"

namespace wh {

// The scheme and host of a URL text, as far as the shell looks at them.
struct UrlTeile {
    // Both as written: the lists they are compared with hold lower-case texts and are compared exactly, as the
    // web view hands over normalised URLs.
    std::string schema;               // empty when the text has none
    std::optional<std::string> host;  // absent for URLs without authority (about:, data:, mailto:)
};
UrlTeile urlZerlegen(const std::string& url);

struct Navigationsurteil {
    plattform::Navigationsentscheidung entscheidung;
    bool anSystem;  // hand the URL to the user's default application
};
Navigationsurteil navigationEntscheiden(const std::optional<std::string>& url, bool herunterladen);

plattform::Antwortentscheidung antwortEntscheiden(const plattform::Antwort& antwort);

struct Popupurteil {
    bool fensterMachen;
    bool anSystem;
};
Popupurteil popupEntscheiden(const std::optional<std::string>& url);

// Who opened a window: the shell (the main window, the windows of its commands) or a page of another window.
enum class Herkunft { Shell, Seite };

// Whether a page's script may close its window, as browsers allow: only a window that a page opened.
bool seiteDarfSchliessen(Herkunft herkunft);
// Whether a navigation that a window allowed gives it a page of its own; about:blank, which a pop-up shows
// before its first page, does not.
bool eigeneSeite(const std::optional<std::string>& url);
// Whether a window closes once a navigation of it went to the system: a window that a page opened and that has
// shown no page of its own would stay behind empty.
bool leerZurueckgelassen(Herkunft herkunft, bool eigeneSeiteGezeigt);
// Whether something dropped onto a window's page that the page itself does not take (a file, a link from another
// program) is loaded into the window: only an address of the local server, which keeps the window in the web
// application.
bool abwurfLaden(const std::string& url);

// Whether a window on `pfad` must leave nothing on disk. The password reset page carries its one-time token in its
// address, and WebKit keeps the addresses of the pages it loaded in the records of its disk cache (those that it
// uses to load a page's resources ahead the next time), even of a page sent with "Cache-Control: no-store".
bool spurlos(const std::string& pfad);

// Whether a text is a URL that a window may load as it stands: only the characters RFC 3986 allows, and a percent
// sign only before two hex digits. Anything else, a space for one, makes the text no URL.
bool gueltigeUrl(std::string_view text);

}  // namespace wh
