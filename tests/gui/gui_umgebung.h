// The fixture of the window tests: the real PHP server with the stand-in application, an owner for the windows
// that pages open, and the reports that pages send to melden.php of the test pages in the data folder's programm.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/browserfenster.h"
#include "helfer/gtk_helfer.h"
#include "helfer/helfer.h"
#include "server/server.h"

namespace wh::test {

// Keeps the windows that pages open, as the application shell does.
struct Besitzer final : Fensterbesitzer {
    std::vector<std::unique_ptr<Browserfenster>> fenster;
    void aufnehmen(std::unique_ptr<Browserfenster> f) override { fenster.push_back(std::move(f)); }
};

// One report of a fixture page: what happened, on which page, with which value.
struct Meldung {
    std::string was;
    std::string seite;
    std::string wert;
};

class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::uint16_t port();
    AufzeichnendePlattform& plattform() { return guiPlattform(); }

    // A window on a page of the server, once the page has loaded and reported itself.
    Browserfenster& oeffnen(const std::string& pfad);
    std::vector<Meldung> meldungen() const;
    // Waits for a report of `was` beyond those already seen; answers it.
    std::optional<Meldung> meldungAbwarten(const std::string& was);
    std::size_t anzahl(const std::string& was) const;
    void klicken(Browserfenster& fenster, const std::string& id);

    Besitzer besitzer;
    std::shared_ptr<Fensterumfeld> umfeld = std::make_shared<Fensterumfeld>(guiPlattform(), &besitzer);
    std::vector<std::unique_ptr<Browserfenster>> eigene;
    std::size_t gesehen = 0;
    std::size_t basis = 0;  // reports before this test
};

}  // namespace wh::test
