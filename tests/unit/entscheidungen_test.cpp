/*
 * Tables of inputs and expected answers pin the browser's decision functions: where a navigation,
 * a response, a pop-up or a dropped address goes, when a window may close, which text is a valid
 * URL and when to ask about a page that hangs. The functions are called directly with plain
 * values, without a window or a server, so the rows do not depend on each other or on their order.
 * The checks are EXPECTs, so a failing row does not hide the ones after it, and a trace or a
 * streamed text names the row in most tables.
 */
#include "browser/entscheidungen.h"

#include <gtest/gtest.h>

#include "browser/seitendialoge.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wh {
namespace {

using plattform::Antwortentscheidung;
using plattform::Navigationsentscheidung;

// A missing URL (nullopt) and an empty one are separate inputs with rows of their own. In the
// table, anSystem is set exactly where the navigation is cancelled: such an address is handed to
// the system instead of being loaded.
struct NavigationsFall {
    std::optional<std::string> url;
    bool herunterladen;
    Navigationsentscheidung erwartet;
    bool anSystem;
};

TEST(Navigationsentscheidung, FolgtDerErstenPassendenRegel) {
    const std::vector<NavigationsFall> faelle = {
        {"https://example.invalid/seite", false, Navigationsentscheidung::Abbrechen, true},
        {"http://example.invalid/", true, Navigationsentscheidung::Abbrechen, true},  // rule 1 before download
        {"http://127.0.0.1:8765/admin/", false, Navigationsentscheidung::Erlauben, false},
        {"http://localhost:9999/x", false, Navigationsentscheidung::Erlauben, false},      // any port is local
        {"http://192.168.1.20:8765/", false, Navigationsentscheidung::Abbrechen, true},    // own LAN address is foreign
        {"http://[::1]:8765/", false, Navigationsentscheidung::Abbrechen, true},           // only the two texts count
        {"ftp://example.invalid/datei", false, Navigationsentscheidung::Erlauben, false},  // not a web scheme
        {"mailto:turnier@example.invalid", false, Navigationsentscheidung::Abbrechen, true},
        {"tel:+49301234567", false, Navigationsentscheidung::Abbrechen, true},
        {"mailto://localhost/x", false, Navigationsentscheidung::Abbrechen, true},  // mailto whatever its host
        {"http://127.0.0.1:8765/liste.txt", true, Navigationsentscheidung::Herunterladen, false},
        {"about:blank", false, Navigationsentscheidung::Erlauben, false},
        {"data:text/plain,hallo", false, Navigationsentscheidung::Erlauben, false},
        {"file:///etc/hosts", false, Navigationsentscheidung::Erlauben, false},  // no host
        {"http://user:pw@example.invalid:80/", false, Navigationsentscheidung::Abbrechen, true},
        {"http://user@127.0.0.1/", false, Navigationsentscheidung::Erlauben, false},
        {std::nullopt, false, Navigationsentscheidung::Erlauben, false},
        {std::nullopt, true, Navigationsentscheidung::Herunterladen, false},
        {"", false, Navigationsentscheidung::Erlauben, false},
    };
    for (const auto& fall : faelle) {
        // The missing URL gets a text of its own, because the row with the empty URL leaves the
        // trace blank.
        SCOPED_TRACE(fall.url.value_or("<keine URL>"));
        Navigationsurteil urteil = navigationEntscheiden(fall.url, fall.herunterladen);
        EXPECT_EQ(urteil.entscheidung, fall.erwartet);
        // Checked apart from the decision: a cancelled navigation without the hand-over would be a
        // link that does nothing.
        EXPECT_EQ(urteil.anSystem, fall.anSystem);
    }
}

// The rows fill plattform::Antwort by position: whether it came over HTTP, the disposition header
// if there is one, and whether the view can show the type. Swapping the two bools in that struct
// would still compile and change what the rows mean.
struct AntwortFall {
    plattform::Antwort antwort;
    Antwortentscheidung erwartet;
    const char* warum;
};

// The header counts only for an HTTP response. The word is looked for anywhere in the lower-cased
// header, so an inline response whose file name contains "attachment" is downloaded as well.
TEST(Antwortentscheidung, AnhangOderNichtZeigbarWirdDownload) {
    const std::vector<AntwortFall> faelle = {
        {{true, "attachment; filename=\"bericht.pdf\"", true}, Antwortentscheidung::Herunterladen, "attachment"},
        {{true, "ATTACHMENT", true}, Antwortentscheidung::Herunterladen, "lower-cased first"},
        {{true, "inline; filename=\"attachment.txt\"", true}, Antwortentscheidung::Herunterladen, "substring test"},
        {{true, "inline", true}, Antwortentscheidung::Erlauben, "inline and showable"},
        {{true, std::nullopt, true}, Antwortentscheidung::Erlauben, "no header, showable"},
        {{true, std::nullopt, false}, Antwortentscheidung::Herunterladen, "type cannot be shown"},
        {{false, "attachment", true}, Antwortentscheidung::Erlauben, "not HTTP: the flag alone"},
        {{false, std::nullopt, false}, Antwortentscheidung::Herunterladen, "not HTTP, not showable"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.warum);
        EXPECT_EQ(antwortEntscheiden(fall.antwort), fall.erwartet);
    }
}

// In each row exactly one of the two flags is set: the address gets a window or goes to the
// system.
struct PopupFall {
    std::optional<std::string> url;
    bool fensterMachen;
    bool anSystem;
};

TEST(Popupentscheidung, NurLokaleOderHostloseAdressenBekommenEinFenster) {
    const std::vector<PopupFall> faelle = {
        {"https://example.invalid/", false, true},
        {"ftp://example.invalid/", false, true},  // the scheme is not looked at
        {"http://127.0.0.1:8765/", true, false},
        {"http://localhost/", true, false},
        {"about:blank", true, false},
        {"mailto:turnier@example.invalid", true, false},  // no host: a window, whose navigation hands it on
        {"", true, false},
        {std::nullopt, true, false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.url.value_or("<keine URL>"));
        Popupurteil urteil = popupEntscheiden(fall.url);
        EXPECT_EQ(urteil.fensterMachen, fall.fensterMachen);
        EXPECT_EQ(urteil.anSystem, fall.anSystem);
    }
}

// The path must begin with /_wh/, whatever query follows; /x/_wh/ contains the same text further
// in and does not count. The first row carries a password in its query.
TEST(Spurlos, NurDieRuecksetzseiteHinterlaesstNichtsAufDerPlatte) {
    const struct {
        const char* pfad;
        bool spurlos;
    } faelle[] = {
        {"/_wh/?passwort=0123456789abcdef", true},
        {"/_wh/", true},
        {"/admin/", false},
        {"/", false},
        {"/turniere.php", false},
        {"/admin/desktop.php", false},
        {"/x/_wh/", false},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(spurlos(fall.pfad), fall.spurlos) << fall.pfad;
    }
}

TEST(Schliessen, NurEinFensterDasEineSeiteOeffneteGehtFuerSeineSeite) {
    EXPECT_TRUE(seiteDarfSchliessen(Herkunft::Seite));
    // The main window and the windows of the shell's commands stay: the application would be gone with them.
    EXPECT_FALSE(seiteDarfSchliessen(Herkunft::Shell));
}

// The window closes only if a page opened it and it has not been allowed a page of its own.
// about:blank and the empty address do not count as one, a data: page does.
TEST(Schliessen, EinLeeresPopupGehtWennSeineNavigationAnsSystemGing) {
    struct Fall {
        const char* name;
        Herkunft herkunft;
        std::optional<std::string> erlaubt;  // the page the window was allowed to load before, if any
        bool schliesst;
    };
    const Fall faelle[] = {
        {"leer", Herkunft::Seite, std::nullopt, true},
        {"nur about:blank", Herkunft::Seite, "about:blank", true},
        {"leere Adresse", Herkunft::Seite, "", true},
        // A pop-up that shows a page of its own stays when a link on it leads away.
        {"mit Seite", Herkunft::Seite, "http://127.0.0.1:8765/medien.php", false},
        {"data-Seite", Herkunft::Seite, "data:text/html,<p>x", false},
        {"Hauptfenster", Herkunft::Shell, std::nullopt, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // eigeneSeite is asked only when something was allowed; a window that loaded nothing
        // counts as having no page.
        EXPECT_EQ(leerZurueckgelassen(f.herkunft, f.erlaubt.has_value() && eigeneSeite(f.erlaubt)), f.schliesst);
    }
}

TEST(Abwurf, NurEineAdresseDesLokalenServersWirdGeladen) {
    struct Fall {
        const char* url;
        bool laden;
    };
    const Fall faelle[] = {
        {"http://127.0.0.1:8765/admin/", true},
        {"http://localhost:9000/", true},
        {"https://127.0.0.1/x", true},
        // A file from the file manager would replace the application.
        {"file:///home/anna/Teilnehmer.csv", false},
        {"https://example.invalid/", false},
        {"http://192.0.2.77:8765/admin/", false},
        {"data:text/plain,Hallo", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(abwurfLaden(f.url), f.laden) << f.url;
    }
}

TEST(GueltigeUrl, NurZeichenDieEineUrlSoTragenDarf) {
    struct Fall {
        // A view rather than a C string, so that a row can hold a NUL and can end in the middle of
        // a literal. Without the sv suffix the NUL row would shrink to a valid URL ending in "a".
        std::string_view text;
        bool gueltig;
    };
    using namespace std::string_view_literals;
    // The substr rows count from the 22 characters up to and including the slash after the port:
    // 23 characters end at the percent sign, 24 after the "4", and 25 take in the whole %41.
    const Fall faelle[] = {
        {"http://127.0.0.1:8765/admin/", true},
        {"http://127.0.0.1:8765/_wh/passwort?t=a1B2-c3_d4.e5~f6", true},
        {"http://127.0.0.1:8765/suche?name=M%C3%BCller&x=(1)*2;y=[3]!'@$,+#oben", true},
        {"%2f%2F", true},
        {"", true},
        // A space, a quote, angle brackets and a backslash are no characters of a URL.
        {"http://127.0.0.1:8765/zwei Worte", false},
        {"http://127.0.0.1:8765/\"x\"", false},
        {"http://127.0.0.1:8765/<script>", false},
        {"http://127.0.0.1:8765/a\\b", false},
        {"http://127.0.0.1:8765/{a}|b^c`d", false},
        // Control characters, a NUL among them, and bytes beyond ASCII as they stand.
        {"http://127.0.0.1:8765/\nHost: x", false},
        {"http://127.0.0.1:8765/a\0b"sv, false},
        {"http://127.0.0.1:8765/M\xc3\xbcller", false},
        // A percent sign only before two hex digits.
        {"http://127.0.0.1:8765/%", false},
        {"http://127.0.0.1:8765/%4", false},
        {"http://127.0.0.1:8765/%4g", false},
        {"http://127.0.0.1:8765/%zz", false},
        // The text ends where its view ends, even where hex digits follow in memory.
        {"http://127.0.0.1:8765/%41"sv.substr(0, 24), false},
        {"http://127.0.0.1:8765/%41"sv.substr(0, 23), false},
        {"http://127.0.0.1:8765/%41"sv.substr(0, 25), true},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(gueltigeUrl(f.text), f.gueltig) << f.text;
    }
}

// An open question blocks another one, however long ago the wait was. Otherwise the answer is yes
// if nobody has waited yet or at least 10 s have passed: 9 s is too early, exactly 10 s is enough.
TEST(ReagiertNicht, NachDemWartenErstNachEinerWeileWiederGefragt) {
    using namespace std::chrono_literals;
    // A fixed moment instead of the real clock, so the 10 s limit is hit exactly. One hour after
    // the clock's zero, t - 1h does not go below it.
    const std::chrono::steady_clock::time_point t{1h};
    struct Fall {
        const char* name;
        bool offen;
        std::optional<std::chrono::steady_clock::time_point> gewartet;
        bool fragen;
    };
    const std::vector<Fall> faelle = {
        {"zum ersten Mal", false, std::nullopt, true},
        {"die Frage steht noch", true, std::nullopt, false},
        {"eben gewartet", false, t, false},
        {"vor 9 s gewartet", false, t - 9s, false},
        {"vor 10 s gewartet", false, t - 10s, true},
        {"vor einer Stunde gewartet", false, t - 1h, true},
        {"die Frage steht noch, lange nach dem Warten", true, t - 1h, false},
    };
    for (const Fall& fall : faelle) {
        EXPECT_EQ(reagiertNichtFragen(fall.offen, fall.gewartet, t), fall.fragen) << fall.name;
    }
}

}  // namespace
}  // namespace wh
