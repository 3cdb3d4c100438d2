// The zoom levels a window steps through, by keys and by the wheel, the find bar's count of matches, and the way of a
// user's close through the page.
#include "plattform/ansicht.h"

#include <gtest/gtest.h>

#include <vector>

namespace wh::plattform {
namespace {

TEST(Zoom, EinSchrittFuehrtZurNaechstenStufe) {
    struct Fall {
        double aktuell;
        Zoomschritt schritt;
        double erwartet;
    };
    const Fall faelle[] = {
        {1.0, Zoomschritt::Groesser, 1.1},
        {1.0, Zoomschritt::Kleiner, 0.9},
        {1.1, Zoomschritt::Kleiner, 1.0},
        {2.4, Zoomschritt::Original, 1.0},
        {0.3, Zoomschritt::Original, 1.0},
        {1.05, Zoomschritt::Groesser, 1.1},       // between two levels: the next one up
        {1.05, Zoomschritt::Kleiner, 1.0},        // and the next one down
        {1.3300001, Zoomschritt::Groesser, 1.5},  // as the view reports 1.33 back
        {1.3299999, Zoomschritt::Kleiner, 1.2},
        {3.0, Zoomschritt::Groesser, 3.0},  // the ends stay
        {0.3, Zoomschritt::Kleiner, 0.3},
        {5.0, Zoomschritt::Groesser, 5.0},  // beyond the table (set by another way): no step makes it larger
        {5.0, Zoomschritt::Kleiner, 3.0},
        {0.1, Zoomschritt::Kleiner, 0.1},
        {0.1, Zoomschritt::Groesser, 0.3},
    };
    for (const Fall& f : faelle) {
        EXPECT_DOUBLE_EQ(zoomstufe(f.aktuell, f.schritt), f.erwartet)
            << f.aktuell << " step " << static_cast<int>(f.schritt);
    }
}

TEST(Zoom, VonOriginalgroesseUndZurueckInGleichVielenSchritten) {
    double z = 1.0;
    for (int i = 0; i < 3; ++i) {
        z = zoomstufe(z, Zoomschritt::Groesser);
    }
    EXPECT_DOUBLE_EQ(z, 1.33);
    for (int i = 0; i < 3; ++i) {
        z = zoomstufe(z, Zoomschritt::Kleiner);
    }
    EXPECT_DOUBLE_EQ(z, 1.0);
}

// A touchpad's movements, one after the other, in a wheel's steps (downwards positive): what each adds up to.
TEST(Zoom, DieBewegungenEinesTouchpadsZaehlenAlsGanzeSchritte) {
    struct Schritt {
        double delta;
        int stufen;
        double rest;
    };
    struct Fall {
        const char* name;
        std::vector<Schritt> schritte;
    };
    const Fall faelle[] = {
        {"ein Rad", {{1, -1, 0}, {-1, 1, 0}}},
        {"kleine Schritte summieren sich", {{0.25, 0, 0.25}, {0.5, 0, 0.75}, {0.5, -1, 0.25}}},
        {"nach oben ebenso", {{-0.75, 0, -0.75}, {-0.5, 1, -0.25}}},
        {"eine Umkehr hebt auf", {{0.5, 0, 0.5}, {-0.5, 0, 0}, {-0.5, 0, -0.5}}},
        {"mehrere auf einmal", {{2.5, -2, 0.5}, {-3.5, 3, 0}}},
        // More than the levels there are would change nothing; what is over is dropped, not kept.
        {"gekappt", {{40.25, -14, 0.25}, {-1000, 14, -0.75}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        double rest = 0;
        for (const Schritt& s : f.schritte) {
            const Rollzoom zoom = rollzoom(rest, s.delta);
            EXPECT_EQ(zoom.stufen, s.stufen) << s.delta;
            EXPECT_DOUBLE_EQ(zoom.rest, s.rest) << s.delta;
            rest = zoom.rest;
        }
    }
}

TEST(Treffer, DieZahlDerTrefferAlsText) {
    struct Fall {
        unsigned anzahl;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {0, "Keine Treffer"},
        {1, "1 Treffer"},
        {7, "7 Treffer"},
        {1000, "1000 Treffer"},
        {1001, "Mehr als 1000 Treffer"},
        {4294967295U, "Mehr als 1000 Treffer"},  // WebKit's G_MAXUINT for "more than asked for"
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(trefferText(f.anzahl, hoechsteTreffer), f.erwartet) << f.anzahl;
    }
}

TEST(Schliessschritt, DerSchlussDesBenutzersGehtUeberDieSeite) {
    using enum Schliessereignis;
    using enum Schliessfolge;
    struct Fall {
        bool unterwegs;
        Schliessereignis ereignis;
        bool danach;
        Schliessfolge folge;
    };
    const Fall faelle[] = {
        {false, Gewuenscht, true, SeiteFragen},
        {true, Gewuenscht, true, SeiteFragen},
        // A hung page is not asked: it would keep the window open for good.
        {false, GewuenschtOhneAntwort, false, Schliessen},
        {true, GewuenschtOhneAntwort, false, Schliessen},
        // The same report of the view: the end of the user's close, or the page's own window.close().
        {true, SeiteLaesstLos, false, Schliessen},
        {false, SeiteLaesstLos, false, SeiteSchliesst},
        {true, Verlassen, true, SeiteVerlassen},
        {false, Verlassen, false, SeiteVerlassen},
        {true, Bleiben, false, SeiteBleibt},
        {false, Bleiben, false, SeiteBleibt},
        // Nobody answered: the page stays, nothing of it is lost.
        {true, Unbeantwortet, false, SeiteBleibt},
        {false, Unbeantwortet, false, SeiteBleibt},
        // The page that was asked is gone; a later window.close() of the next one is its own.
        {true, ProzessEnde, false, Keine},
        {false, ProzessEnde, false, Keine},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.unterwegs << " " << static_cast<int>(f.ereignis));
        const Schliessschritt schritt = schliessSchritt(f.unterwegs, f.ereignis);
        EXPECT_EQ(schritt.unterwegs, f.danach);
        EXPECT_EQ(schritt.folge, f.folge);
    }
}

}  // namespace
}  // namespace wh::plattform
