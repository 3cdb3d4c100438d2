// Quitting the real program while a download runs, met as a user meets it: the download waits half-way on the
// program's own PHP server, and the user quits by the key, by the status menu or by the close question. The
// program asks first; once the user insists, it cancels the download, leaves no file of it in the Downloads
// folder and names it in the starter log.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "helfer/sitzungstest.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

// The main window's page starts the slow download as soon as it has loaded.
const char* const startseite =
    "<!doctype html><meta charset=utf-8><title>Verwaltung – WettkampfHaus</title>"
    "<script>addEventListener('load', () => setTimeout(() => { location.href = '/langsam.php'; }, 0));</script>"
    "<p>Download";

class Downloadende : public Sitzungstest {
protected:
    Downloadende() : Sitzungstest("wh-downloads") {}

    void SetUp() override {
        Sitzungstest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        seitenAnlegen(startseite, "langsam.php");
        einstellungen(freierPort());
    }

    std::vector<std::string> downloads() const {
        std::vector<std::string> namen;
        if (std::filesystem::is_directory(home.pfad() + "/Downloads")) {
            for (const auto& eintrag : std::filesystem::directory_iterator(home.pfad() + "/Downloads")) {
                namen.push_back(eintrag.path().filename().string());
            }
        }
        std::sort(namen.begin(), namen.end());
        return namen;
    }

    // Starts the program and waits until the download has written its first half.
    void starten() {
        programm = std::make_unique<Programm>(home.pfad());
        hauptfenster = fensterAbwarten(programm->pid(), verwaltung, wartegrenze);
        ASSERT_TRUE(hauptfenster) << programm->ausgabe();
        status = sitzung.beobachter().eintragAbwarten(wartegrenze);
        ASSERT_TRUE(status) << programm->ausgabe();
        ASSERT_TRUE(warten(
            [&] {
                for (const std::string& name : downloads()) {
                    if (std::filesystem::file_size(home.pfad() + "/Downloads/" + name) > 0) {
                        return true;
                    }
                }
                return !programm->laeuft();
            },
            wartegrenze, 50ms))
            << programm->ausgabe();
        ASSERT_TRUE(programm->laeuft()) << programm->ausgabe();
        helfer = programm->nachfahren();
    }

    // Once the program has ended, its WebKit processes and its server end too; only then is it certain that none
    // of them writes a file of the download any more.
    void helferEndeAbwarten() {
        EXPECT_TRUE(warten([&] { return std::none_of(helfer.begin(), helfer.end(), prozessLebt); }, 30s, 50ms));
    }

    // An alert other than `ausser`.
    std::optional<std::string> alarmAbwarten(const std::string& ausser = {}) {
        return neuesFensterAbwarten(*programm, alarmtitel, {ausser}, wartegrenze);
    }

    void alarmZuAbwarten() {
        ASSERT_TRUE(warten([&] { return !programm->laeuft() || fensterMitTitel(programm->pid(), alarmtitel).empty(); },
                           wartegrenze, 50ms));
    }

    std::string starterLog() const { return dateiLesen(daten + "/logs/starter.log").value_or(""); }

    // The program has ended on its own, and nothing of the download is left.
    void sauberBeendet() {
        EXPECT_TRUE(mitCodeNull(programm->endeAbwarten(30s))) << programm->ausgabe();
        helferEndeAbwarten();
        EXPECT_EQ(downloads(), std::vector<std::string>{});
        EXPECT_NE(starterLog().find("Download abgebrochen: " + home.pfad() + "/Downloads/langsam.bin"),
                  std::string::npos)
            << starterLog();
        EXPECT_FALSE(existiert(daten + "/port.txt"));
    }

    std::optional<std::string> hauptfenster;
    std::optional<Statuseintrag> status;
    std::vector<pid_t> helfer;  // the program's processes below it while the download runs
};

// The ways a user quits; each reaches the same question.
struct Beenden {
    const char* name;
    enum { Taste, Statusmenue, Schliessfrage } weg;
};

void PrintTo(const Beenden& beenden, std::ostream* aus) {
    *aus << beenden.name;
}

class BeendenImDownload : public Downloadende, public ::testing::WithParamInterface<Beenden> {
protected:
    // Answers the alert that stood before the question came, if one did.
    std::string beendenWollen() {
        switch (GetParam().weg) {
            case Beenden::Taste:
                EXPECT_TRUE(tastenDruecken(*hauptfenster, "ctrl+q"));
                break;
            case Beenden::Statusmenue:
                EXPECT_TRUE(sitzung.statusmenueKlicken(*status, "WettkampfHaus beenden"));
                break;
            case Beenden::Schliessfrage: {
                EXPECT_TRUE(tastenDruecken(*hauptfenster, "ctrl+w"));
                const auto frage = alarmAbwarten();
                EXPECT_TRUE(frage) << programm->ausgabe();
                // "Ganz beenden" is the default button; the next question follows before this one has gone.
                EXPECT_TRUE(frage && tastenDruecken(*frage, "Return"));
                return frage.value_or("");
            }
        }
        return {};
    }
};

TEST_P(BeendenImDownload, FragtZuerstUndLaesstDannKeineHalbeDateiZurueck) {
    ASSERT_NO_FATAL_FAILURE(starten());

    // "Abbrechen", the default button: the program and its download go on.
    auto frage = alarmAbwarten(beendenWollen());
    ASSERT_TRUE(frage) << "keine Frage vor dem Beenden\n" << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*frage, "Return"));
    ASSERT_NO_FATAL_FAILURE(alarmZuAbwarten());
    ASSERT_TRUE(programm->laeuft()) << programm->ausgabe();
    EXPECT_EQ(fensterMitTitel(programm->pid(), verwaltung).size(), 1u);
    EXPECT_EQ(starterLog().find("Download abgebrochen"), std::string::npos);

    // "Trotzdem beenden" stands left of it.
    frage = alarmAbwarten(beendenWollen());
    ASSERT_TRUE(frage) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*frage, "Left"));
    ASSERT_TRUE(tastenDruecken(*frage, "space"));
    sauberBeendet();
}

INSTANTIATE_TEST_SUITE_P(Wege, BeendenImDownload,
                         ::testing::Values(Beenden{"Taste", Beenden::Taste},
                                           Beenden{"Statusmenue", Beenden::Statusmenue},
                                           Beenden{"Schliessfrage", Beenden::Schliessfrage}),
                         [](const auto& fall) { return std::string(fall.param.name); });

// The session's end asks nobody, and leaves no half file either.
TEST_F(Downloadende, EinSignalBeendetOhneFrageUndOhneHalbeDatei) {
    ASSERT_NO_FATAL_FAILURE(starten());
    programm->signal(SIGTERM);
    sauberBeendet();
}

// The desktop session's end sends SIGTERM to every process of the session, WebKit's and PHP's too, in whatever
// order they hear of it: the program ends cleanly all the same, and no half file and no port file stay.
class Sitzungsende : public Downloadende, public ::testing::WithParamInterface<bool> {};

TEST_P(Sitzungsende, BeendetAlleProzesseOhneAbsturzUndOhneHalbeDatei) {
    ASSERT_NO_FATAL_FAILURE(starten());
    programm->sitzungBeenden(/*programmZuletzt=*/GetParam());
    EXPECT_TRUE(mitCodeNull(programm->endeAbwarten(30s))) << programm->ausgabe();
    helferEndeAbwarten();
    EXPECT_EQ(downloads(), std::vector<std::string>{});
    EXPECT_FALSE(existiert(daten + "/port.txt"));
    EXPECT_EQ(fehlerAusgaben(programm->ausgabe()), "") << programm->ausgabe();
}

INSTANTIATE_TEST_SUITE_P(Reihenfolgen, Sitzungsende, ::testing::Bool(),
                         [](const auto& fall) { return std::string(fall.param ? "ProgrammZuletzt" : "Zugleich"); });

}  // namespace

}  // namespace wh::test
