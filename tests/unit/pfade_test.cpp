/*
 * Checks where the program keeps its data and how the folders for it come into being. datenFuer
 * and nebenDemProgramm work out paths from their arguments, while the other places derive from the
 * roots that wurzelnSetzen stores for the whole process. The tests on those places therefore set
 * the roots to a temporary folder before they ask for a path or call anlegen. The later tests
 * cover the folder modes and the cases where a file lies in a folder's place.
 */
#include "storage/pfade.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    // The sources are tried from left to right, and the first usable one wins. A trailing slash is
    // not doubled: a home of "/" gives "/.local/share/WettkampfHaus", with one slash at the front.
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
    // The temporary folder may itself lie behind a link, so the expected paths start from its
    // resolved form.
    const std::string echt = std::filesystem::canonical(ordner.pfad()).string();
    EXPECT_EQ(Pfade::nebenDemProgramm(ordner / "bin/wettkampfhaus", "../share/wettkampfhaus"),
              echt + "/share/wettkampfhaus");
    EXPECT_EQ(Pfade::nebenDemProgramm(ordner / "verweis/wettkampfhaus", "../share/wettkampfhaus"),
              echt + "/share/wettkampfhaus");
    EXPECT_EQ(Pfade::nebenDemProgramm("/opt/wh/bin/wettkampfhaus", "../share/wettkampfhaus"),
              "/opt/wh/share/wettkampfhaus")
        << "a missing folder still gives a clean path";
    // The relative part counts from the program's folder and not from the program file: from
    // /usr/bin, one step up is /usr, and lib follows below it.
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
    // A second call meets folders that exist already and has to leave the same four, neither
    // failing nor adding to them.
    Pfade::anlegen();
    EXPECT_EQ(test::eintraege(Pfade::daten()), erwartet);
    // Only the data folder is closed to others; what lies above and inside gets the umask's modes.
    const mode_t maske = ::umask(0);
    ::umask(maske);
    struct Fall {
        std::string ordner;
        mode_t modus;
    };
    // With a umask of 022, for example, the open folders are expected at 0755, while the data
    // folder stays at 0700 whatever the umask is.
    const std::vector<Fall> faelle = {
        {Pfade::daten(), 0700},
        {ordner / "share", 0777 & ~maske},
        {Pfade::logs(), 0777 & ~maske},
        {Pfade::datenOrdner(), 0777 & ~maske},
    };
    for (const Fall& fall : faelle) {
        struct stat angaben {};
        ASSERT_EQ(::stat(fall.ordner.c_str(), &angaben), 0) << fall.ordner;
        // st_mode also holds the file type; the mask 07777 leaves the permissions and the special
        // bits.
        EXPECT_EQ(angaben.st_mode & 07777, fall.modus) << fall.ordner;
    }
}

TEST(Pfade, EinOffenerDatenordnerWirdGeschlossen) {
    test::TempOrdner ordner;
    Pfade::wurzelnSetzen(ordner / "res", ordner / "d");
    std::filesystem::create_directories(Pfade::logs());
    test::dateiSchreiben(Pfade::starterLog(), "alt", 0644);
    // chmod ignores the umask, so the folder really gets these modes.
    for (const mode_t vorher : {0755, 0775, 0777, 02750, 0500}) {
        ::chmod(Pfade::daten().c_str(), vorher);
        Pfade::anlegen();
        struct stat angaben {};
        ASSERT_EQ(::stat(Pfade::daten().c_str(), &angaben), 0);
        // The mask 07700 clears what group and others may do and keeps the rest: 0775 becomes
        // 0700, 02750 becomes 02700 with its setgid bit, and 0500 stays 0500, so the owner gains
        // no right that was missing.
        EXPECT_EQ(angaben.st_mode & 07777, vorher & 07700) << std::oct << vorher;
        ASSERT_EQ(::stat(Pfade::starterLog().c_str(), &angaben), 0);
        EXPECT_EQ(angaben.st_mode & 07777, 0644u) << "the files inside stay as they were made";
    }
}

TEST(Pfade, UnbeschreibbarNenntWasImWegSteht) {
    test::TempOrdner ordner;
    const std::string d = ordner / "share/WettkampfHaus";
    Pfade::wurzelnSetzen(ordner / "res", d);
    Pfade::anlegen();
    EXPECT_EQ(Pfade::unbeschreibbar(), std::nullopt);
    EXPECT_EQ(test::eintraege(d), (std::vector<std::string>{"daten", "logs", "programm", "tmp"}))
        << "the check leaves nothing behind";

    // The parent folder gives way to a file of the same name, so the data folder cannot be
    // created. anlegen has to survive that, and unbeschreibbar then names the file in the way and
    // not just the data folder.
    std::filesystem::remove_all(ordner / "share");
    test::dateiSchreiben(ordner / "share", "im Weg");
    Pfade::anlegen();
    EXPECT_EQ(Pfade::unbeschreibbar(),
              "Der Datenordner " + d + " kann nicht angelegt werden, weil " + ordner / "share" + " kein Ordner ist.");
}

TEST(Pfade, DateiStattLogsOrdner) {
    test::TempOrdner ordner;
    Pfade::wurzelnSetzen(ordner / "res", ordner / "d");
    std::filesystem::create_directories(Pfade::daten());
    test::dateiSchreiben(Pfade::logs(), "im Weg");
    Pfade::anlegen();
    // The entry "logs" in this list is the file; the other three were created although it blocks
    // the fourth.
    EXPECT_EQ(test::eintraege(Pfade::daten()), (std::vector<std::string>{"daten", "logs", "programm", "tmp"}));
    log("verloren");
    // A log line has nowhere to go here, and the file in the way must not receive it.
    EXPECT_EQ(test::dateiLesen(Pfade::logs()), "im Weg");
}

}  // namespace
}  // namespace wh
