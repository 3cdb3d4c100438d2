// Commands while an application-modal alert waits: whatever alert it is, no row of the status menu or the main menu
// and no further launch runs inside it, and after its answer the shell carries on as if none had been tried.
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
    std::size_t fensterVorher = 0;
    p.beimAlarm = [&](const AlarmProtokoll& alarm) {
        if (!alarm.modal() || versuche > 0) {
            return;
        }
        fensterVorher = p.fenster.size();
        const int startsVorher = serverStarts();
        for (const auto& punkt : p.statusSymbole.back()->punkte) {
            if (!punkt->zeile().trenner) {
                ++versuche;
                EXPECT_FALSE(p.statusKlick(punkt->zeile().titel)) << punkt->zeile().titel;
            }
        }
        for (const auto& menue : p.hauptmenues.back()) {
            for (const auto& zeile : menue.punkte) {
                if (!zeile.trenner) {
                    ++versuche;
                    EXPECT_FALSE(p.menueKlick(menue.titel, zeile.titel)) << zeile.titel;
                }
            }
        }
        EXPECT_EQ(p.fenster.size(), fensterVorher);
        EXPECT_EQ(p.alarme.size(), 1u);
        EXPECT_EQ(serverStarts(), startsVorher);
        EXPECT_TRUE(p.standardAktionen.empty());
        EXPECT_EQ(p.beendenAufrufe, 0);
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
    ASSERT_FALSE(p.alarme.empty());
    EXPECT_TRUE(p.alarme.front().modal());
    EXPECT_EQ(p.beendenAufrufe, 0);

    // Answered, the alert lets the commands through again.
    p.beimAlarm = nullptr;
    EXPECT_TRUE(p.menueKlick("Darstellung", "Neu laden"));
}

INSTANTIATE_TEST_SUITE_P(Faelle, ImModalenAlarm, ::testing::ValuesIn(modalfaelle),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wh::test
