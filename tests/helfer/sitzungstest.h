// The frame of a test that runs the real program on a desktop session of its own: the session, a fresh home with
// the program's data folder in it, and at the end the check that the program's standard error tells of no fault.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"

namespace wh::test {

class Sitzungstest : public ::testing::Test {
protected:
    // `ordner`: the prefix of the home folder's name.
    explicit Sitzungstest(const std::string& ordner) : home(ordner) {}

    // The session is ready and the data folder is there.
    void SetUp() override;
    // The program's standard error holds no critical and no sanitizer report.
    void TearDown() override;

    // The program's pages: `startseite` as the main window's page, and the script `skript` of the page fixtures
    // beside it.
    void seitenAnlegen(const std::string& startseite, const std::string& skript) const;
    void einstellungen(const std::string& text) const;
    // The settings line that gives the program a range of free ports of its own.
    static std::string freierPort();

    // Made first, ended last: the program ends before its session does.
    Sitzung sitzung;
    TempOrdner home;
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    std::unique_ptr<Programm> programm;
};

}  // namespace wh::test
