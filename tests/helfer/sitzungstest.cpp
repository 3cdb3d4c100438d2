/*
 * Gives each test a ready desktop session and data folder, and afterwards checks the program's
 * output for faults.
 */
#include "helfer/sitzungstest.h"

#include <filesystem>

namespace wh::test {

void Sitzungstest::SetUp() {
    ASSERT_EQ(sitzung.fehler(), "");
    std::filesystem::create_directories(daten);
}

void Sitzungstest::TearDown() {
    // GoogleTest runs this even after a fatal failure in SetUp, which skips the test body, so no
    // program may exist.
    if (programm) {
        EXPECT_EQ(fehlerAusgaben(programm->ausgabe()), "") << programm->ausgabe();
    }
}

void Sitzungstest::seitenAnlegen(const std::string& startseite, const std::string& skript) const {
    std::filesystem::create_directories(daten + "/programm/admin");
    dateiSchreiben(daten + "/programm/admin/index.php", startseite);
    // Throws if the target exists: one call per script and data folder.
    std::filesystem::copy_file(std::string(WH_TEST_QUELLE) + "/tests/seiten/fixtures/" + skript,
                               daten + "/programm/" + skript);
}

void Sitzungstest::einstellungen(const std::string& text) const {
    dateiSchreiben(daten + "/einstellungen.ini", text);
}

std::string Sitzungstest::freierPort() {
    // The line break lets further settings follow.
    return "port=" + std::to_string(freiePorts(40)) + "\n";
}

}  // namespace wh::test
