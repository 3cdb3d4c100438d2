#include "storage/pfade.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "helfer/helfer.h"
#include "storage/log.h"

namespace wh {
namespace {

TEST(Pfade, Datenwurzel) {
    using O = std::optional<std::string>;
    struct Fall {
        O xdg, home, benutzer;
        std::string erwartet;
    };
    const std::vector<Fall> faelle = {
        {"/x/data", "/home/a", "/home/b", "/x/data/WettkampfHaus"},
        {"/x/data/", "/home/a", "/home/b", "/x/data/WettkampfHaus"},
        {"", "/home/a", "/home/b", "/home/a/.local/share/WettkampfHaus"},          // empty counts as unset
        {"rel/data", "/home/a", "/home/b", "/home/a/.local/share/WettkampfHaus"},  // relative is ignored
        {std::nullopt, "/home/a/", "/home/b", "/home/a/.local/share/WettkampfHaus"},
        {std::nullopt, std::nullopt, "/home/b", "/home/b/.local/share/WettkampfHaus"},
        {std::nullopt, "", "/home/b", "/home/b/.local/share/WettkampfHaus"},
        {std::nullopt, "/", "/home/b", "/.local/share/WettkampfHaus"},
        {"/", "/home/a", "/home/b", "/WettkampfHaus"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Pfade::datenFuer(f.xdg, f.home, f.benutzer), f.erwartet)
            << f.xdg.value_or("<unset>") << " " << f.home.value_or("<unset>");
    }
}

TEST(Pfade, NebenDemProgramm) {
    test::TempOrdner ordner;
    std::filesystem::create_directories(ordner / "bin");
    std::filesystem::create_directories(ordner / "share/wettkampfhaus");
    std::filesystem::create_symlink(ordner / "bin", ordner / "verweis");
    const std::string echt = std::filesystem::canonical(ordner.pfad()).string();
    EXPECT_EQ(Pfade::nebenDemProgramm(ordner / "bin/wettkampfhaus", "../share/wettkampfhaus"),
              echt + "/share/wettkampfhaus");
    EXPECT_EQ(Pfade::nebenDemProgramm(ordner / "verweis/wettkampfhaus", "../share/wettkampfhaus"),
              echt + "/share/wettkampfhaus");
    EXPECT_EQ(Pfade::nebenDemProgramm("/opt/wh/bin/wettkampfhaus", "../share/wettkampfhaus"),
              "/opt/wh/share/wettkampfhaus")
        << "a missing folder still gives a clean path";
    EXPECT_EQ(Pfade::nebenDemProgramm("/usr/bin/wettkampfhaus", "../lib/wettkampfhaus/waechter"),
              "/usr/lib/wettkampfhaus/waechter");
    EXPECT_EQ(Pfade::nebenDemProgramm("/usr/games/wettkampfhaus", "../../usr/libexec/wettkampfhaus/waechter"),
              "/usr/libexec/wettkampfhaus/waechter");
}

TEST(Pfade, AbgeleiteteOrte) {
    test::TempOrdner ordner;
    Pfade::wurzelnSetzen(ordner / "res", ordner / "d");
    EXPECT_EQ(Pfade::programm(), ordner / "d/programm");
    EXPECT_EQ(Pfade::datenOrdner(), ordner / "d/daten");
    EXPECT_EQ(Pfade::tmp(), ordner / "d/tmp");
    EXPECT_EQ(Pfade::logs(), ordner / "d/logs");
    EXPECT_EQ(Pfade::portDatei(), ordner / "d/port.txt");
    EXPECT_EQ(Pfade::einstellungen(), ordner / "d/einstellungen.ini");
    EXPECT_EQ(Pfade::starterLog(), ordner / "d/logs/starter.log");
    EXPECT_FALSE(test::existiert(ordner / "d")) << "naming a place never touches the disk";
}

TEST(Pfade, AnlegenAufSauberemKonto) {
    test::TempOrdner ordner;
    // The parent of the data folder is missing too and is created on the way.
    Pfade::wurzelnSetzen(ordner / "res", ordner / "share/WettkampfHaus");
    Pfade::anlegen();
    const std::vector<std::string> erwartet{"daten", "logs", "programm", "tmp"};
    EXPECT_EQ(test::eintraege(Pfade::daten()), erwartet);
    for (const std::string& name : erwartet) {
        EXPECT_TRUE(test::eintraege(Pfade::daten() + "/" + name).empty()) << name;
    }
    Pfade::anlegen();
    EXPECT_EQ(test::eintraege(Pfade::daten()), erwartet);
}

TEST(Pfade, DateiStattLogsOrdner) {
    test::TempOrdner ordner;
    Pfade::wurzelnSetzen(ordner / "res", ordner / "d");
    std::filesystem::create_directories(Pfade::daten());
    test::dateiSchreiben(Pfade::logs(), "im Weg");
    Pfade::anlegen();
    EXPECT_EQ(test::eintraege(Pfade::daten()), (std::vector<std::string>{"daten", "logs", "programm", "tmp"}));
    log("verloren");
    EXPECT_EQ(test::dateiLesen(Pfade::logs()), "im Weg");
}

}  // namespace
}  // namespace wh
