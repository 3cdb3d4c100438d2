// What pages ask of their windows beyond loading: to close them, to stay after their navigation left for the system
// browser, and what becomes of a page whose web process no longer answers.
#include "flows/umgebung.h"

namespace wh::test {
namespace {

plattform::AlarmAntwort knopf(int index) {
    plattform::AlarmAntwort a;
    a.knopf = plattform::ersterKnopf + index;
    return a;
}

// What WebKit hands over with a page's request for a window; the shell passes it on unopened.
class Anfragekonfig final : public plattform::WebKonfig {};

class Seitenwuensche : public Flow {
protected:
    void SetUp() override {
        Flow::SetUp();
        starten();
        haupt = hauptfensterProtokoll();
    }

    // A pop-up that the main window's page opens, `url` as WebKit reports the request, once its view is ready.
    std::shared_ptr<FensterProtokoll> popup(const std::optional<std::string>& url) {
        const std::size_t vorher = p.fenster.size();
        EXPECT_NE(haupt->delegate->neuesFenster(konfig, url), nullptr);
        EXPECT_EQ(p.fenster.size(), vorher + 1);
        auto neues = p.fenster.back();
        EXPECT_FALSE(neues->sichtbar) << "not before its view is ready";
        neues->bereit();
        EXPECT_TRUE(neues->sichtbar);
        return neues;
    }

    Anfragekonfig konfig;
    std::shared_ptr<FensterProtokoll> haupt;
};

TEST_F(Seitenwuensche, NurEinFensterEinerSeiteSchliesstSichFuerSeineSeite) {
    haupt->delegate->seiteSchliesst();
    EXPECT_TRUE(haupt->sichtbar) << "the main window stays";
    ASSERT_TRUE(p.statusKlick("Öffentliche Seite ansehen"));
    auto website = p.fenster.back();
    website->delegate->seiteSchliesst();
    EXPECT_TRUE(website->sichtbar) << "a window of the shell stays";

    auto neues = popup(startUrl(starter().server().port(), "/medien.php"));
    neues->delegate->seiteSchliesst();
    EXPECT_TRUE(neues->geschlossen);
    EXPECT_TRUE(haupt->sichtbar);
}

TEST_F(Seitenwuensche, EinLeeresPopupGehtWennSeineNavigationAnsSystemGing) {
    auto leer = popup(std::nullopt);
    EXPECT_EQ(leer->delegate->navigationEntscheiden({"about:blank", false}),
              plattform::Navigationsentscheidung::Erlauben);
    EXPECT_EQ(leer->delegate->navigationEntscheiden({"https://example.invalid/ziel", false}),
              plattform::Navigationsentscheidung::Abbrechen);
    EXPECT_TRUE(leer->geschlossen);
    EXPECT_EQ(p.arbeitsplatz().geoeffneteUrls.back(), "https://example.invalid/ziel");

    // One that shows a page of its own stays when a link on it leads to another host.
    auto mitSeite = popup(std::nullopt);
    const std::string seite = startUrl(starter().server().port(), "/medien.php");
    EXPECT_EQ(mitSeite->delegate->navigationEntscheiden({seite, false}), plattform::Navigationsentscheidung::Erlauben);
    EXPECT_EQ(mitSeite->delegate->navigationEntscheiden({"https://example.invalid/", false}),
              plattform::Navigationsentscheidung::Abbrechen);
    EXPECT_FALSE(mitSeite->geschlossen);

    // The main window is never closed for that.
    EXPECT_EQ(haupt->delegate->navigationEntscheiden({"https://example.invalid/", false}),
              plattform::Navigationsentscheidung::Abbrechen);
    EXPECT_TRUE(haupt->sichtbar);
}

TEST_F(Seitenwuensche, AbgeworfenWirdNurEineAdresseDesServersGeladen) {
    auto abgeworfen = [](std::string url) {
        plattform::Navigationsaktion a;
        a.url = std::move(url);
        a.abgeworfen = true;
        return a;
    };
    const auto datei = abgeworfen("file:///home/anna/Teilnehmer.csv");
    EXPECT_EQ(haupt->delegate->navigationEntscheiden(datei), plattform::Navigationsentscheidung::Abbrechen);
    const auto fremd = abgeworfen("https://example.invalid/");
    EXPECT_EQ(haupt->delegate->navigationEntscheiden(fremd), plattform::Navigationsentscheidung::Abbrechen);
    EXPECT_TRUE(p.arbeitsplatz().geoeffneteUrls.empty()) << "a drop hands nothing to the system browser";
    const auto lokal = abgeworfen(startUrl(starter().server().port(), "/turniere.php"));
    EXPECT_EQ(haupt->delegate->navigationEntscheiden(lokal), plattform::Navigationsentscheidung::Erlauben);
}

TEST_F(Seitenwuensche, EineHaengendeSeiteWirdEinmalGefragtUndAufWunschNeuGeladen) {
    p.blaetterHalten = true;
    const std::size_t vorher = p.alarme.size();
    haupt->webProzessHaengt();
    haupt->webProzessHaengt();
    ASSERT_EQ(p.alarme.size(), vorher + 1) << "one question while it waits";
    const AlarmProtokoll& frage = p.alarme.back();
    EXPECT_EQ(frage.fenster, haupt);
    EXPECT_EQ(frage.alarm.nachricht, "Die Seite reagiert nicht.");
    EXPECT_EQ(frage.alarm.knoepfe, (std::vector<std::string>{"Warten", "Neu laden"}));

    ASSERT_TRUE(p.blattBeenden(p.alarme.size() - 1, knopf(0)));
    p.spaeterAusfuehren();
    EXPECT_EQ(haupt->prozessBeendetZahl, 0) << "\"Warten\" leaves the page alone";

    // The user acts on the page that still does not answer: soon after "Warten" nothing is asked, after a further
    // while it is asked again.
    p.uhr += std::chrono::seconds(9);
    haupt->webProzessHaengt();
    EXPECT_EQ(p.alarme.size(), vorher + 1) << "asked again right after \"Warten\"";
    p.uhr += std::chrono::seconds(1);
    haupt->webProzessHaengt();
    ASSERT_EQ(p.alarme.size(), vorher + 2) << "not asked again after a further while";
    ASSERT_TRUE(p.blattBeenden(p.alarme.size() - 1, knopf(1)));
    p.spaeterAusfuehren();
    EXPECT_EQ(haupt->prozessBeendetZahl, 1);
    const int geladen = haupt->neuLadenZahl;
    haupt->webProzessEndet();
    EXPECT_EQ(haupt->neuLadenZahl, geladen + 1) << "the end the user asked for reloads at once";

    // After the reload, a page that hangs again is asked about at once.
    haupt->webProzessHaengt();
    EXPECT_EQ(p.alarme.size(), vorher + 3);
}

// "Neu laden" on a page that hangs ends its web process, whose end then reloads the page in a new one.
TEST_F(Seitenwuensche, NeuLadenEinerHaengendenSeiteBeendetIhrenWebprozess) {
    p.blaetterHalten = true;
    haupt->webProzessHaengt();
    const int geladen = haupt->neuLadenZahl;
    ASSERT_TRUE(p.menueKlick("Darstellung", "Neu laden"));
    EXPECT_EQ(haupt->prozessBeendetZahl, 1);
    EXPECT_EQ(haupt->neuLadenZahl, geladen);
    haupt->webProzessEndet();
    p.taktAusloesen();
    EXPECT_EQ(haupt->neuLadenZahl, geladen + 1);
    ASSERT_TRUE(p.menueKlick("Darstellung", "Neu laden"));
    EXPECT_EQ(haupt->neuLadenZahl, geladen + 2) << "a page that answers reloads";
    EXPECT_EQ(haupt->prozessBeendetZahl, 1);
}

// A web process that ends by itself (a crash, or the session's end reaching WebKit's processes before the shell)
// is loaded anew only after a pause, so that no new web process starts while the session ends.
TEST_F(Seitenwuensche, EinSelbstBeendeterWebprozessWirdNachEinerPauseNeuGeladen) {
    const int geladen = haupt->neuLadenZahl;
    haupt->webProzessEndet();
    p.spaeterAusfuehren();
    EXPECT_EQ(haupt->neuLadenZahl, geladen) << "not at once";
    p.taktAusloesen();
    EXPECT_EQ(haupt->neuLadenZahl, geladen + 1);
    p.taktAusloesen();
    EXPECT_EQ(haupt->neuLadenZahl, geladen + 1) << "once";
}

// A page that answered again (a load finished) and hangs anew within the while is asked about at once.
TEST_F(Seitenwuensche, EineWiederHaengendeSeiteWirdSofortGefragt) {
    p.blaetterHalten = true;
    const std::size_t vorher = p.alarme.size();
    haupt->webProzessHaengt();
    ASSERT_TRUE(p.blattBeenden(p.alarme.size() - 1, knopf(0)));
    p.spaeterAusfuehren();
    haupt->delegate->navigationBeendet("Turniere");
    p.uhr += std::chrono::seconds(1);
    haupt->webProzessHaengt();
    EXPECT_EQ(p.alarme.size(), vorher + 2);
}

}  // namespace
}  // namespace wh::test
