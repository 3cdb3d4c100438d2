// The mappings every backend makes alike: an answer from the code a toolkit ends a panel with, the absent values of a
// page's questions, a page's question answered once however carelessly its answerer calls, where a standard action
// goes, and when a window built ahead of need serves.
#include "plattform/zuordnung.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wh::plattform {
namespace {

TEST(Zuordnung, DerKnopfAusDemCodeDesToolkits) {
    struct Fall {
        int antwort;
        std::size_t knoepfe;
        int knopf;
    };
    const Fall faelle[] = {
        {ersterKnopf, 3, ersterKnopf},
        {ersterKnopf + 2, 3, ersterKnopf + 2},
        {ersterKnopf + 3, 3, abgebrochen},  // past the last button
        {ersterKnopf, 0, abgebrochen},      // an alert without buttons has none to answer
        {ersterKnopf - 1, 3, abgebrochen},
        {abgebrochen, 3, abgebrochen},
        {-4, 2, abgebrochen},  // GTK's "the window was closed" (GTK_RESPONSE_DELETE_EVENT)
        {-1, 2, abgebrochen},  // GTK's "no answer" (GTK_RESPONSE_NONE): the loop was ended from outside
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(knopfAntwort(f.antwort, f.knoepfe), f.knopf) << f.antwort << " of " << f.knoepfe;
    }
}

TEST(Zuordnung, LeereAntwortenSindKeine) {
    using Pfade = std::vector<std::string>;
    EXPECT_EQ(dateiwahl(true, Pfade{"/a", "/b"}), (Pfade{"/a", "/b"}));
    EXPECT_EQ(dateiwahl(true, {}), std::nullopt) << "chosen, yet nothing: the input stays without a choice";
    EXPECT_EQ(dateiwahl(false, Pfade{"/a"}), std::nullopt) << "cancelled with a file marked";

    EXPECT_EQ(textOderNichts(nullptr), std::nullopt);
    EXPECT_EQ(textOderNichts(""), std::nullopt);
    EXPECT_EQ(textOderNichts(" "), " ") << "a space is a text";
    EXPECT_EQ(textOderNichts("Die Adler"), "Die Adler");
}

// The one who answers a page's question at its most careless: twice, after a copy, never, or releasing the answer
// from inside itself. The page hears one answer each time.
TEST(Zuordnung, EineFrageWirdGenauEinmalBeantwortet) {
    std::vector<std::optional<std::string>> gehoert;
    auto frage = [&] {
        return einmal<std::optional<std::string>>([&](std::optional<std::string> a) { gehoert.push_back(a); },
                                                  std::nullopt);
    };

    auto zweimal = frage();
    zweimal("Die Adler");
    zweimal("Die Falken");
    auto kopie = zweimal;
    kopie("Die Eulen");
    zweimal = nullptr;
    kopie = nullptr;
    EXPECT_EQ(gehoert, (std::vector<std::optional<std::string>>{"Die Adler"})) << "the first answer alone";

    gehoert.clear();
    {
        auto nie = frage();
        auto kopie2 = nie;
        nie = nullptr;
        EXPECT_TRUE(gehoert.empty()) << "a copy still waits to answer";
    }
    EXPECT_EQ(gehoert, (std::vector<std::optional<std::string>>{std::nullopt})) << "released unanswered";

    // The answer releases the last copy of itself while it runs, as a sheet's end releases what held it.
    gehoert.clear();
    auto selbst = std::make_shared<std::function<void(bool)>>();
    int antworten = 0;
    *selbst = einmal<bool>(
        [&](bool) {
            ++antworten;
            *selbst = nullptr;
        },
        false);
    (*selbst)(true);
    EXPECT_EQ(antworten, 1);

    // A question without a value: alert().
    int geschlossen = 0;
    auto alarm = einmal([&] { ++geschlossen; });
    alarm();
    alarm();
    alarm = nullptr;
    EXPECT_EQ(geschlossen, 1);
    einmal([&] { ++geschlossen; });
    EXPECT_EQ(geschlossen, 2) << "never answered, it is closed as it goes";
}

TEST(Zuordnung, JedeStandardaktionHatIhrZiel) {
    using enum StandardAktion;
    struct Fall {
        StandardAktion aktion;
        Aktionsziel ziel;
    };
    const Fall faelle[] = {
        {Ueber, Aktionsziel::Anwendung},
        {Ausblenden, Aktionsziel::Anwendung},
        {Beenden, Aktionsziel::Beenden},
        {Widerrufen, Aktionsziel::Bearbeitung},
        {Wiederholen, Aktionsziel::Bearbeitung},
        {Ausschneiden, Aktionsziel::Bearbeitung},
        {Kopieren, Aktionsziel::Bearbeitung},
        {Einsetzen, Aktionsziel::Bearbeitung},
        {AllesAuswaehlen, Aktionsziel::Bearbeitung},
        {Vollbild, Aktionsziel::Schluesselfenster},
        {Miniaturisieren, Aktionsziel::Schluesselfenster},
        {Schliessen, Aktionsziel::Schluesselfenster},
        {Vergroessern, Aktionsziel::Schluesselfenster},
        {Verkleinern, Aktionsziel::Schluesselfenster},
        {Originalgroesse, Aktionsziel::Schluesselfenster},
        {Drucken, Aktionsziel::Schluesselfenster},
        {Suchen, Aktionsziel::Schluesselfenster},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(aktionsziel(f.aktion), f.ziel) << static_cast<int>(f.aktion);
    }
}

// A window built ahead of need serves only a request with its very parameters: its title, its size and whether it
// keeps anything on disk are fixed when it is built.
TEST(Zuordnung, GleicheParameterMachenDasGleicheFenster) {
    const FensterParameter vorbereitet{"Verwaltung – WettkampfHaus", {1320, 880}, false};
    struct Fall {
        const char* name;
        FensterParameter gewuenscht;
        bool gleich;
    };
    const Fall faelle[] = {
        {"dieselben", {"Verwaltung – WettkampfHaus", {1320, 880}, false}, true},
        {"anderer Titel", {"WettkampfHaus", {1320, 880}, false}, false},
        {"schmaler", {"Verwaltung – WettkampfHaus", {1280, 880}, false}, false},
        {"niedriger", {"Verwaltung – WettkampfHaus", {1320, 720}, false}, false},
        {"spurlos", {"Verwaltung – WettkampfHaus", {1320, 880}, true}, false},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(f.gewuenscht == vorbereitet, f.gleich) << f.name;
        EXPECT_EQ(vorbereitet == f.gewuenscht, f.gleich) << f.name;
    }
}

}  // namespace
}  // namespace wh::plattform
