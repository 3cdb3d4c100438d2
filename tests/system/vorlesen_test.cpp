// A screen reader still reads the pages although their web processes run in WebKit's sandbox: the page's text is
// found in the desktop's accessibility tree, below the program's window.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzungstest.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

class Vorlesen : public Sitzungstest {
protected:
    Vorlesen() : Sitzungstest("wh-vorlesen") {}
};

TEST_F(Vorlesen, DerBildschirmleserFindetDenTextDerSeite) {
    seitenAnlegen(
        "<!doctype html><meta charset=utf-8><title>Verwaltung – WettkampfHaus</title>"
        "<h1>Turnierleitung</h1><p>Die Auslosung der dritten Runde steht bereit.",
        "melden.php");
    einstellungen(freierPort());
    // The screen reader runs before the program, as on a desktop where one is in use: the accessibility bus is up
    // when the program and its web processes look for it.
    const auto bereit = befehl({WH_VORLESER, "", "20"}, 40s);
    ASSERT_TRUE(gelungen(bereit)) << "no accessibility bus";
    programm = std::make_unique<Programm>(home.pfad());
    ASSERT_TRUE(fensterAbwarten(programm->pid(), verwaltung, wartegrenze)) << programm->ausgabe();
    const auto gelesen = befehl({WH_VORLESER, "Die Auslosung der dritten Runde steht bereit.", "40"}, 60s);
    ASSERT_TRUE(gelesen);
    EXPECT_TRUE(gelungen(gelesen)) << "the page's text is not in the accessibility tree\n" << programm->ausgabe();
    // The page's document, which the web process serves on the accessibility bus, below the program's window.
    EXPECT_NE(gelesen->ausgabe.find("frame > "), std::string::npos) << gelesen->ausgabe;
    EXPECT_NE(gelesen->ausgabe.find("document web"), std::string::npos) << gelesen->ausgabe;
    programm->signal(SIGTERM);
    EXPECT_TRUE(mitCodeNull(programm->endeAbwarten(30s)));
}

}  // namespace
}  // namespace wh::test
