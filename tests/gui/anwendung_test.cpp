// The application's life in a process of its own: first start, a second launch reaching the running instance,
// and the end by a signal. Each case runs in a fresh child of the test program (gtest's thread-safe death-test
// style re-executes the program), because an application runs its loop only once per process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "app/identitaet.h"
#include "app/texte.h"
#include "helfer/helfer.h"
#include "plattform/gtk/gtk_plattform.h"

namespace wh::test {

namespace {

constexpr const char* zweiteKennung = "WH_GUI_ZWEITER_START";

struct Protokoll final : plattform::AppDelegate {
    std::function<void()> beimStart;
    std::function<void()> beiWiederkehr;
    int gestartet = 0;
    int wieder = 0;
    int beendet = 0;
    void fertigGestartet() override {
        ++gestartet;
        if (beimStart) {
            beimStart();
        }
    }
    void wiedereroeffnet(bool) override {
        ++wieder;
        if (beiWiederkehr) {
            beiWiederkehr();
        }
    }
    void wirdBeendet() override { ++beendet; }
};

plattform::gtk::Optionen optionen(const std::string& kennung) {
    plattform::gtk::Optionen o;
    o.identitaet = programmIdentitaet();
    o.beschriftungen = texte::beschriftungen();
    o.identitaet.anwendungsId = kennung;
    o.ressourcen = WH_TEST_RESSOURCEN;
    o.proxy = "http://127.0.0.1:9";
    return o;
}

// The first instance: the second launch is announced as a reopening; SIGTERM then ends it, with wirdBeendet once.
int ersteInstanz(const std::string& kennung) {
    TempOrdner home("wh-gui-leben");
    setenv("HOME", home.pfad().c_str(), 1);
    std::unique_ptr<plattform::Plattform> p = plattform::gtk::erzeugen(optionen(kennung));
    Protokoll protokoll;
    protokoll.beimStart = [&] {
        std::string programm = "/proc/" + std::to_string(getpid()) + "/exe";
        pid_t kind = fork();
        if (kind == 0) {
            setenv(zweiteKennung, kennung.c_str(), 1);
            execl(programm.c_str(), programm.c_str(), "--gtest_filter=Anwendung.ZweiterStart", nullptr);
            _exit(127);
        }
    };
    protokoll.beiWiederkehr = [] { kill(getpid(), SIGTERM); };
    int status = p->ausfuehren(protokoll);
    bool richtig = status == 0 && protokoll.gestartet == 1 && protokoll.wieder == 1 && protokoll.beendet == 1;
    return richtig ? 0 : 10 + protokoll.gestartet * 100 + protokoll.wieder * 10 + protokoll.beendet;
}

TEST(Anwendung, EinZweiterStartErreichtDieLaufendeUndEinSignalBeendetSie) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string kennung = "de.wettkampfhaus.Lebenszyklus" + std::to_string(getpid());
    EXPECT_EXIT(std::exit(ersteInstanz(kennung)), ::testing::ExitedWithCode(0), "");
}

// Runs only as the second launch of the case above: it reaches the first instance and ends without starting.
TEST(Anwendung, ZweiterStart) {
    const char* kennung = std::getenv(zweiteKennung);
    if (kennung == nullptr) {
        GTEST_SKIP() << "nur als zweiter Start";
    }
    std::unique_ptr<plattform::Plattform> p = plattform::gtk::erzeugen(optionen(kennung));
    Protokoll protokoll;
    EXPECT_EQ(p->ausfuehren(protokoll), 0);
    EXPECT_EQ(protokoll.gestartet, 0);
}

TEST(Anwendung, BeendenAusDemStartEndetDieSchleifeMitEinemWirdBeendet) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto lauf = [] {
        TempOrdner home("wh-gui-leben");
        setenv("HOME", home.pfad().c_str(), 1);
        plattform::gtk::Optionen o = optionen("de.wettkampfhaus.Beenden" + std::to_string(getpid()));
        o.einzigeInstanz = false;
        std::unique_ptr<plattform::Plattform> p = plattform::gtk::erzeugen(o);
        Protokoll protokoll;
        // As after a failed server start: an application-modal alert is open when the end comes.
        protokoll.beimStart = [&] {
            p->spaeter([&] { p->beenden(); });
            plattform::Alarm alarm;
            alarm.nachricht = "WettkampfHaus konnte nicht gestartet werden";
            alarm.knoepfe = {"OK"};
            plattform::AlarmAntwort antwort = p->alarmModal(alarm);
            p->beenden();
            if (antwort.knopf != plattform::abgebrochen) {
                std::exit(2);
            }
        };
        int status = p->ausfuehren(protokoll);
        return status == 0 && protokoll.beendet == 1 ? 0 : 1;
    };
    EXPECT_EXIT(std::exit(lauf()), ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace wh::test
