#include "gui/gui_umgebung.h"

#include <sstream>

#include "storage/pfade.h"

namespace wh::test {

namespace {

struct Suite {
    std::unique_ptr<TempOrdner> ordner;
    std::unique_ptr<Server> server;
    // Why the server did not start. A failure in SetUpTestSuite would show the suite's tests as skipped, and
    // ctest counts a skip as a pass; so each test fails with this instead.
    std::string startfehler;
};

Suite& suite() {
    static Suite s;
    return s;
}

// The server ends after the last test, while the shell's roots still exist, not among the static destructors.
class ServerUmgebung final : public ::testing::Environment {
public:
    void TearDown() override {
        suite().server.reset();
        suite().ordner.reset();
    }
};

[[maybe_unused]] const auto* registriert = ::testing::AddGlobalTestEnvironment(new ServerUmgebung);

std::string meldeDatei() {
    return Pfade::datenOrdner() + "/melden.log";
}

}  // namespace

void GuiTest::SetUpTestSuite() {
    guiPlattform();
    Suite& s = suite();
    if (!s.server) {
        s.ordner = std::make_unique<TempOrdner>("wh-gui-daten");
        Pfade::wurzelnSetzen(WH_TEST_RESSOURCEN, s.ordner->pfad() + "/daten");
        Pfade::anlegen();
        testseitenEinrichten(Pfade::programm());
        // Ports of this test process's own, so that no other test's server can take the one this server chose.
        dateiSchreiben(Pfade::einstellungen(), "port=" + std::to_string(freiePorts(40)) + "\n");
        s.server = std::make_unique<Server>();
        try {
            s.server->starten();
        } catch (const std::exception& fehler) {
            s.startfehler = fehler.what();
        }
    }
}

void GuiTest::TearDownTestSuite() {}

std::uint16_t GuiTest::port() {
    return suite().server->port();
}

void GuiTest::SetUp() {
    ASSERT_TRUE(suite().startfehler.empty()) << "Der Server der Fenstertests startete nicht: " << suite().startfehler;
    ASSERT_TRUE(suite().server && suite().server->laeuft());
    plattform().arbeitsplatz().geoeffneteUrls.clear();
    plattform().arbeitsplatz().gezeigteDateien.clear();
    gesehen = meldungen().size();
    basis = gesehen;
}

void GuiTest::TearDown() {
    // Dialogs still open belong to the windows; releasing these ends them.
    besitzer.fenster.clear();
    eigene.clear();
    abarbeiten();
}

Browserfenster& GuiTest::oeffnen(const std::string& pfad) {
    std::size_t vorher = anzahl("load");
    eigene.push_back(std::make_unique<Browserfenster>(umfeld, port(), pfad, "WettkampfHaus"));
    Browserfenster& f = *eigene.back();
    EXPECT_TRUE(pumpenBis([&] { return anzahl("load") > vorher && gtkFenster(f.fenster()).seitentitel() != ""; }))
        << pfad;
    gesehen = meldungen().size();
    return f;
}

std::vector<Meldung> GuiTest::meldungen() const {
    std::vector<Meldung> ergebnis;
    std::istringstream zeilen(dateiLesen(meldeDatei()).value_or(""));
    std::string zeile;
    while (std::getline(zeilen, zeile)) {
        Meldung m;
        std::istringstream teile(zeile);
        std::getline(teile, m.was, '\t');
        std::getline(teile, m.seite, '\t');
        std::getline(teile, m.wert);
        ergebnis.push_back(m);
    }
    return ergebnis;
}

std::size_t GuiTest::anzahl(const std::string& was) const {
    std::size_t n = 0;
    std::vector<Meldung> alle = meldungen();
    for (std::size_t i = basis; i < alle.size(); ++i) {
        n += alle[i].was == was ? 1 : 0;
    }
    return n;
}

std::optional<Meldung> GuiTest::meldungAbwarten(const std::string& was) {
    std::optional<Meldung> gefunden;
    pumpenBis([&] {
        std::vector<Meldung> alle = meldungen();
        for (std::size_t i = gesehen; i < alle.size(); ++i) {
            if (alle[i].was == was) {
                gefunden = alle[i];
                gesehen = i + 1;
                return true;
            }
        }
        return false;
    });
    return gefunden;
}

void GuiTest::klicken(Browserfenster& fenster, const std::string& id) {
    skript(fenster.fenster(), "document.getElementById('" + id + "').click()");
}

}  // namespace wh::test
