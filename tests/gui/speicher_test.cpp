// What a window costs and what a closed one gives back: the proportional set size of WebKit's web processes, with
// a process per window (as the program runs) and with one process for all windows, printed for a person and held
// to a bound for the program's way; and that a closed window's web view and web process end, while its downloads
// and dialogs still get their end.
#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "gui/gui_umgebung.h"
#include "storage/pfade.h"

namespace wh::test {

namespace {

struct Webprozesse {
    int anzahl = 0;
    long pssKb = 0;
};

// The web processes among this process's children, and their PSS summed.
Webprozesse webprozesse() {
    Webprozesse w;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return w;
    }
    while (dirent* e = readdir(proc)) {
        std::string pid = e->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string stat = dateiLesen("/proc/" + pid + "/stat").value_or("");
        std::size_t klammer = stat.rfind(')');
        if (klammer == std::string::npos || stat.find("(WebKitWebProces") == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(klammer + 2));
        std::string zustand;
        pid_t eltern = 0;
        rest >> zustand >> eltern;
        if (eltern != getpid() || zustand == "Z") {
            continue;
        }
        ++w.anzahl;
        std::ifstream rollup("/proc/" + pid + "/smaps_rollup");
        std::string zeile;
        while (std::getline(rollup, zeile)) {
            if (zeile.rfind("Pss:", 0) == 0) {
                w.pssKb += std::stol(zeile.substr(4));
            }
        }
    }
    closedir(proc);
    return w;
}

using Speichertest = GuiTest;

TEST_F(Speichertest, EinWeiteresFensterKostetEinenWebprozessUndBleibtUnterSeinerGrenze) {
    constexpr int weitere = 3;
    struct Fall {
        const char* name;
        bool teilen;
    };
    // A further window of the program's own way costs one web process and, measured, about 30 MiB of PSS; the
    // bound leaves room for a loaded machine and another release of WebKit, and fails on a window that costs
    // several processes' worth. The program's way comes first, before the other way's process can end during its
    // count.
    constexpr long grenzeJeFensterKb = 80 * 1024;
    const std::vector<Fall> faelle = {
        {"ein Webprozess je Fenster", false},
        {"ein Webprozess für alle Fenster", true},
    };
    for (const Fall& fall : faelle) {
        plattform().gtk().webprozesseTeilen(fall.teilen);
        oeffnen("/admin/");
        // The first window's page settles before the count starts.
        abarbeiten();
        Webprozesse vorher = webprozesse();
        for (int i = 0; i < weitere; ++i) {
            oeffnen("/admin/");
        }
        abarbeiten();
        Webprozesse nachher = webprozesse();
        long jeFenster = (nachher.pssKb - vorher.pssKb) / weitere;
        std::cout << "[ Speicher ] " << fall.name << ": " << nachher.anzahl - vorher.anzahl << " neue Webprozesse, "
                  << jeFenster / 1024 << " MiB PSS je weiteres Fenster (Webprozesse zusammen " << vorher.pssKb / 1024
                  << " → " << nachher.pssKb / 1024 << " MiB)\n";
        RecordProperty(std::string(fall.teilen ? "geteilt" : "eigen") + "_kib_je_fenster", std::to_string(jeFenster));
        if (fall.teilen) {
            // Processes of windows closed before may end meanwhile; none is added.
            EXPECT_LE(nachher.anzahl, vorher.anzahl);
        } else {
            EXPECT_EQ(nachher.anzahl - vorher.anzahl, weitere) << "one web process of its own per window";
            EXPECT_LT(jeFenster, grenzeJeFensterKb) << jeFenster / 1024 << " MiB PSS per further window";
        }
        eigene.clear();
        abarbeiten();
    }
    plattform().gtk().webprozesseTeilen(false);
}

using Freigabetest = GuiTest;

TEST_F(Freigabetest, DieVerborgeneStartansichtGehtMitDerErstenSeite) {
    oeffnen("/admin/");
    EXPECT_TRUE(pumpenBis([&] { return !plattform().gtk().hatProzesswurzel(); }));
}

TEST_F(Freigabetest, EinGeschlossenesFensterBeendetSeinenWebprozessUndBleibtHarmlos) {
    oeffnen("/admin/");
    ASSERT_TRUE(pumpenBis([&] { return !plattform().gtk().hatProzesswurzel(); }));
    const int vorher = webprozesse().anzahl;
    Browserfenster& weiteres = oeffnen("/turniere.php");
    EXPECT_EQ(webprozesse().anzahl, vorher + 1) << "a further window has a web process of its own";
    ASSERT_TRUE(pumpenBis([&] { return weiteres.fenster().titel() == "Turniere – WettkampfHaus"; }));

    gtkFenster(weiteres.fenster()).schliessenAnfragen();
    ASSERT_TRUE(pumpenBis([&] { return !weiteres.fenster().sichtbar(); })) << "the page lets go";
    ASSERT_TRUE(pumpenBis([&] { return weiteres.freigegeben() && webprozesse().anzahl == vorher; }))
        << webprozesse().anzahl << " web processes";

    // Whatever is asked of the closed window later does nothing, and no process or window comes back.
    plattform::Fenster& zu = weiteres.fenster();
    EXPECT_EQ(plattform::gtk::alsGtk(zu), nullptr);
    zu.laden(startUrl(port(), "/"), 60);
    zu.neuLaden();
    zu.nachVorne();
    zu.titelSetzen("Anders");
    zu.schliessen();
    std::optional<bool> bestaetigt;
    weiteres.seitenBestaetigung("Noch da?", [&](bool ja) { bestaetigt = ja; });
    ASSERT_TRUE(pumpenBis([&] { return bestaetigt.has_value(); }));
    EXPECT_FALSE(*bestaetigt) << "a closed window's dialog is cancelled";
    abarbeiten();
    EXPECT_FALSE(zu.sichtbar());
    EXPECT_EQ(zu.titel(), "Turniere – WettkampfHaus") << "the title it had";
    EXPECT_TRUE(offeneDialoge().empty());
    EXPECT_EQ(webprozesse().anzahl, vorher);
    EXPECT_EQ(plattform().gtk().alleFenster().size(), 1u);
}

TEST_F(Freigabetest, EinDownloadLaeuftNachDemSchliessenZuEndeDanachEndetDerWebprozess) {
    const std::string zeichen = Pfade::datenOrdner() + "/weiter";
    std::filesystem::remove(zeichen);
    oeffnen("/admin/");
    const int vorher = webprozesse().anzahl;
    Browserfenster& weiteres = oeffnen("/fixtures/download-link.html");
    skript(weiteres.fenster(), "location.href = '/fixtures/langsam.php'");
    ASSERT_TRUE(pumpenBis([&] { return !weiteres.downloadZiele().empty(); }));
    const std::string ziel = weiteres.downloadZiele().begin()->second;

    gtkFenster(weiteres.fenster()).schliessenAnfragen();
    // The page stops at once; the view stays while the download runs.
    EXPECT_TRUE(pumpenBis([&] { return gtkFenster(weiteres.fenster()).adresse() == "about:blank"; }));
    abarbeiten();
    EXPECT_FALSE(weiteres.freigegeben());
    EXPECT_TRUE(plattform().arbeitsplatz().gezeigteDateien.empty());

    dateiSchreiben(zeichen, "");
    ASSERT_TRUE(pumpenBis([&] { return !plattform().arbeitsplatz().gezeigteDateien.empty(); }));
    std::filesystem::remove(zeichen);
    EXPECT_EQ(plattform().arbeitsplatz().gezeigteDateien.back(), ziel);
    EXPECT_EQ(dateiLesen(ziel).value_or("").size(), 2u * 512u * std::string("WettkampfHaus ").size());
    EXPECT_TRUE(pumpenBis([&] { return weiteres.freigegeben() && webprozesse().anzahl == vorher; }))
        << webprozesse().anzahl << " web processes";
}

}  // namespace

}  // namespace wh::test
