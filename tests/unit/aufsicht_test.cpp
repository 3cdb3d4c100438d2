/*
 * Checks the bookkeeping around a PHP server that ends or stops answering: how long to wait before
 * a restart, which ends belong to one episode, when a silent server counts as hanging, and what
 * the user and the log are told. These rules are plain functions that get their time points and
 * flags as arguments, so the tests neither sleep nor start a server. The parser of the server's
 * output is tested here too: it yields the address of the connection accepted last and still open,
 * the kind of value the message and the log line take. State is carried between calls in two
 * places, the episode value handed back into the next count and the parser object fed piece by
 * piece.
 */
#include "app/aufsicht.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/serverausgabe.h"

namespace wh {
namespace {

using namespace std::chrono_literals;

TEST(Aufsicht, DiePausenWachsenBisZehnSekundenUndEndenNie) {
    // The count starts at 1 for the first end. From the sixth on the pause stays at 10s, and the
    // row with 1000 guards against running past the end of the steps.
    const struct {
        std::size_t anzahl;
        std::chrono::milliseconds pause;
    } faelle[] = {{1, 200ms}, {2, 500ms}, {3, 1s}, {4, 2s}, {5, 5s}, {6, 10s}, {7, 10s}, {1000, 10s}};
    for (const auto& fall : faelle) {
        EXPECT_EQ(neustartPause(fall.anzahl), fall.pause) << fall.anzahl;
    }
}

// The ends at these offsets (from the first) form episodes; each row: the count and the episode's first end after
// the last of them.
TEST(Aufsicht, EineRuhigeMinuteBeginntEineNeueFolge) {
    const Zeitpunkt null{};
    const struct {
        std::vector<std::chrono::seconds> enden;
        std::size_t anzahl;
        std::chrono::seconds beginn;
    } faelle[] = {
        {{0s}, 1, 0s},
        {{0s, 3s, 6s, 9s}, 4, 0s},
        {{0s, 59s}, 2, 0s},
        {{0s, 60s}, 1, 60s},
        {{0s, 10s, 20s, 30s, 40s, 50s, 60s, 70s, 80s, 90s, 100s, 110s, 120s}, 13, 0s},
        {{0s, 10s, 100s, 101s}, 2, 100s},
    };
    for (const auto& fall : faelle) {
        // A default episode stands for no end so far; the first end counted must give 1 and set
        // the beginning.
        Ausfallfolge folge;
        for (const auto ende : fall.enden) {
            folge = ausfallZaehlen(folge, null + ende);
        }
        EXPECT_EQ(folge.anzahl, fall.anzahl) << fall.enden.size();
        EXPECT_EQ(folge.beginn, null + fall.beginn) << fall.enden.size();
    }
}

TEST(Aufsicht, EinServerHaengtNachSechsSekundenOhneAntwortMitAllenDeskriptoren) {
    const Zeitpunkt null{};
    EXPECT_EQ(antwortGrenze, 6s);
    const struct {
        std::chrono::milliseconds still;
        bool erschoepft;
        bool haengt;
    } faelle[] = {{5999ms, true, false}, {6s, true, true}, {9s, true, true}, {60s, false, false}};
    for (const auto& fall : faelle) {
        EXPECT_EQ(haengt(null, null + fall.still, fall.erschoepft), fall.haengt) << fall.still.count();
    }
}

TEST(Aufsicht, DieNachrichtNenntDasGeraetNurAusDemNetzwerk) {
    EXPECT_EQ(ausfallNachricht(false, "192.0.2.77"),
              "Anfragen aus dem Netzwerk beenden den PHP-Server immer wieder, zuletzt eine Anfrage von 192.0.2.77. "
              "WettkampfHaus startet ihn jedes Mal von selbst neu; Tablets und Handys verbinden sich danach wieder.");
    // A loopback address comes from this computer, so the text names neither the network nor an
    // address.
    EXPECT_EQ(ausfallNachricht(false, "127.0.0.1"),
              "Der PHP-Server beendet sich immer wieder. WettkampfHaus startet ihn jedes Mal von selbst neu; Tablets "
              "und Handys verbinden sich danach wieder.");
    EXPECT_EQ(ausfallNachricht(true, std::nullopt),
              "Der PHP-Server hat nicht mehr geantwortet, weil zu viele Verbindungen gleichzeitig offen waren. "
              "WettkampfHaus startet ihn jedes Mal von selbst neu; Tablets und Handys verbinden sich danach wieder.");
    EXPECT_EQ(ausfallNachricht(true, "10.0.0.5"),
              "Der PHP-Server hat nicht mehr geantwortet, weil zu viele Verbindungen aus dem Netzwerk gleichzeitig "
              "offen waren (zuletzt von 10.0.0.5). WettkampfHaus startet ihn jedes Mal von selbst neu; Tablets und "
              "Handys verbinden sich danach wieder.");
    EXPECT_EQ(ausfallZeile("Code 1", "192.0.2.77"),
              "PHP hat sich beendet (Code 1), zuletzt angenommene Verbindung von 192.0.2.77.");
    // Without a known connection the whole clause about it is dropped, not left with a gap.
    EXPECT_EQ(ausfallZeile("Signal 9", std::nullopt), "PHP hat sich beendet (Signal 9).");
}

// What PHP 8.2's built-in server writes, cut into pieces anywhere.
TEST(Serverausgabe, DieZuletztAngenommeneOffeneVerbindungUndDasLauschen) {
    const std::string text =
        "[Mon Jan  4 23:21:58 2027] PHP 8.2.37 Development Server (http://0.0.0.0:8765) started\n"
        "[Mon Jan  4 23:21:58 2027] 127.0.0.1:52872 Accepted\n"
        "[Mon Jan  4 23:21:58 2027] 127.0.0.1:52872 Invalid request (Malformed HTTP request)\n"
        "[Mon Jan  4 23:21:58 2027] 192.0.2.77:52880 Accepted\n"
        "[Mon Jan  4 23:21:59 2027] 10.0.0.9:52882 Accepted\n"
        "[Mon Jan  4 23:21:58 2027] 127.0.0.1:52872 Closing\n"
        "[Mon Jan  4 23:21:59 2027] 10.0.0.9:52882 [200]: GET /\n"
        "[Mon Jan  4 23:21:59 2027] 10.0.0.9:52882 Closing\n"
        "Out of memory\n";
    // Pieces of 1 and 7 bytes split lines in mid-word, so the parser must keep an unfinished line
    // until its rest arrives; the last size feeds everything at once.
    for (const std::size_t stueck : {std::size_t{1}, std::size_t{7}, text.size()}) {
        Serverausgabe ausgabe;
        EXPECT_FALSE(ausgabe.gelauscht());
        EXPECT_EQ(ausgabe.letzteVerbindung(), std::nullopt);
        for (std::size_t i = 0; i < text.size(); i += stueck) {
            ausgabe.aufnehmen(std::string_view(text).substr(i, stueck));
        }
        EXPECT_TRUE(ausgabe.gelauscht()) << stueck;
        EXPECT_EQ(ausgabe.letzteVerbindung(), "192.0.2.77") << stueck;
    }
    // A failed bind says no "started"; a script's output that looks like a line of the server's is no listening.
    Serverausgabe ohne;
    ohne.aufnehmen("[Mon Jan  4 23:21:58 2027] Failed to listen on 0.0.0.0:8765 (reason: Address already in use)\n");
    ohne.aufnehmen("Development Server (x) started\n");
    EXPECT_FALSE(ohne.gelauscht());
    Serverausgabe bar;
    // The start line must also be recognised without a timestamp in front.
    bar.aufnehmen("PHP 7.4.33 Development Server (http://127.0.0.1:8765) started\n");
    EXPECT_TRUE(bar.gelauscht());
}

}  // namespace
}  // namespace wh
