// Commands while an application-modal alert waits: whatever alert it is, no row of the status menu or the main menu
// and no further launch runs inside it, and after its answer the shell carries on as if none had been tried. The
// clicks arrive as the desktop delivers them, from the event loop that the alert runs while it waits; so do the
// answers of a page's dialogs, which reach the page once and never inside the call that asked.
#include "flows/umgebung.h"

namespace wh::test {
namespace {

enum class Alarmart { Schliessfrage, Firewallfrage, Neustartfehler };

struct Modalfall {
    const char* name;
    Alarmart art;
};
void PrintTo(const Modalfall& fall, std::ostream* aus) {
    *aus << fall.name;
}

const Modalfall modalfaelle[] = {
    {"Schliessfrage", Alarmart::Schliessfrage},
    {"Firewallfrage", Alarmart::Firewallfrage},
    {"Neustartfehler", Alarmart::Neustartfehler},
};

class ImModalenAlarm : public Flow, public ::testing::WithParamInterface<Modalfall> {};

TEST_P(ImModalenAlarm, LaeuftKeinBefehl) {
    starten();
    auto haupt = hauptfensterProtokoll();
    ASSERT_NE(haupt, nullptr);
    std::unique_ptr<PortSperre> sperre;
    if (GetParam().art == Alarmart::Firewallfrage) {
        firewall(/*an=*/true, /*freigegeben=*/false);
        p.antworte(1);  // "Später"
    } else if (GetParam().art == Alarmart::Neustartfehler) {
        const std::uint16_t sperrStart = freierBereich();
        sperre = std::make_unique<PortSperre>(sperrStart);
        ASSERT_TRUE(sperre->vollstaendig());
        einstellen("port", std::to_string(sperrStart));
    } else {
        p.antworte(2);  // "Abbrechen"
    }

    int versuche = 0;
    int geprueft = 0;
    std::size_t fensterVorher = 0;
    p.beimAlarm = [&](const AlarmProtokoll& alarm) {
        if (!alarm.modal() || versuche > 0) {
            return;
        }
        fensterVorher = p.fenster.size();
        const int startsVorher = serverStarts();
        // Queued now, delivered by the alert's own loop before it is answered.
        for (const auto& punkt : p.statusSymbole.back()->punkte) {
            if (!punkt->zeile().trenner) {
                ++versuche;
                p.statusKlickSpaeter(punkt->zeile().titel, [titel = punkt->zeile().titel](bool gelaufen) {
                    EXPECT_FALSE(gelaufen) << titel;
                });
            }
        }
        for (const auto& menue : p.hauptmenues.back()) {
            for (const auto& zeile : menue.punkte) {
                if (!zeile.trenner) {
                    ++versuche;
                    p.spaeter([&, menue = menue.titel, titel = zeile.titel] {
                        EXPECT_FALSE(p.menueKlick(menue, titel)) << titel;
                    });
                }
            }
        }
        p.spaeter([&, startsVorher] {
            ++geprueft;
            EXPECT_TRUE(p.modalOffen());
            EXPECT_EQ(p.fenster.size(), fensterVorher);
            EXPECT_EQ(p.alarme.size(), 1u);
            EXPECT_EQ(serverStarts(), startsVorher);
            EXPECT_TRUE(p.standardAktionen.empty());
            EXPECT_EQ(p.beendenAufrufe, 0);
        });
    };

    switch (GetParam().art) {
        case Alarmart::Schliessfrage:
            schliessenAnfragen(haupt);
            break;
        case Alarmart::Firewallfrage:
        case Alarmart::Neustartfehler:
            starter().netzwerkUmschalten();
            break;
    }
    EXPECT_GT(versuche, 10);
    EXPECT_EQ(geprueft, 1) << "the alert's loop delivered what was queued before its answer";
    ASSERT_FALSE(p.alarme.empty());
    EXPECT_TRUE(p.alarme.front().modal());
    EXPECT_EQ(p.beendenAufrufe, 0);

    // Answered, the alert lets the commands through again.
    p.beimAlarm = nullptr;
    EXPECT_TRUE(p.menueKlick("Darstellung", "Neu laden"));
}

INSTANTIATE_TEST_SUITE_P(Faelle, ImModalenAlarm, ::testing::ValuesIn(modalfaelle),
                         [](const auto& fall) { return std::string(fall.param.name); });

// A page's dialogs answer from the event loop: never inside the call that asked, exactly once.
TEST_F(Flow, SeitendialogeAntwortenSpaeterUndEinmal) {
    starten();
    Browserfenster& haupt = *starter().hauptfenster();
    bool zurueck = false;
    std::vector<std::string> antworten;
    p.antworte(0);
    haupt.seitenBestaetigung("Sicher?", [&](bool ja) {
        EXPECT_TRUE(zurueck);
        antworten.push_back(ja ? "ja" : "nein");
    });
    p.antworte(0, false, "Text");
    haupt.seitenEingabe("Name?", "Vorgabe", [&](std::optional<std::string> text) {
        EXPECT_TRUE(zurueck);
        antworten.push_back(text.value_or("<keine>"));
    });
    p.dateiwahlen.push_back(std::vector<std::string>{"/tmp/a.txt"});
    haupt.seitenDateiauswahl(false, [&](plattform::Dateiwahl wahl) {
        EXPECT_TRUE(zurueck);
        antworten.push_back(wahl ? wahl->front() : "<abgebrochen>");
    });
    zurueck = true;
    EXPECT_TRUE(antworten.empty());
    p.spaeterAusfuehren();
    EXPECT_EQ(antworten, (std::vector<std::string>{"ja", "Text", "/tmp/a.txt"}));
    p.spaeterAusfuehren();
    EXPECT_EQ(antworten.size(), 3u);
}

// The page's answer may come while an application-modal alert waits (its loop delivers it); the page gets it
// there, once, and the alert still gets its own answer.
TEST_F(Flow, SeitenantwortImModalenAlarm) {
    einstellen("schliessen", "fragen");
    starten();
    auto haupt = hauptfensterProtokoll();
    int antworten = 0;
    p.antworte(0);  // the page's "OK"
    starter().hauptfenster()->seitenAlarm("Hallo", [&] {
        ++antworten;
        EXPECT_TRUE(p.modalOffen()) << "delivered by the close question's loop";
    });
    p.antworte(2);  // "Abbrechen" of the close question
    schliessenAnfragen(haupt);
    EXPECT_EQ(antworten, 1);
    EXPECT_TRUE(haupt->sichtbar) << "the close question was cancelled";
    ASSERT_EQ(p.alarme.size(), 2u);
    EXPECT_TRUE(p.alarme[1].modal());
    EXPECT_EQ(p.alarme[1].antwort->knopf, plattform::ersterKnopf + 2);
    p.spaeterAusfuehren();
    EXPECT_EQ(antworten, 1);
}

}  // namespace
}  // namespace wh::test
