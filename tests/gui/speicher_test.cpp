// What a window costs and what a closed one gives back: the proportional set size of WebKit's web processes with a
// process per window, printed for a person and held to a bound; and that a closed window's web view and web
// process end, while its downloads and dialogs still get their end.
#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "gui/gui_umgebung.h"
#include "prozesse/einsperrung.h"
#include "storage/pfade.h"

namespace wh::test {

namespace {

struct Webprozesse {
    int anzahl = 0;
    long pssKb = 0;
    std::vector<pid_t> pids;
};

// The parent of a process, 0 when it cannot be read.
pid_t elternVon(pid_t pid) {
    const std::string stat = dateiLesen("/proc/" + std::to_string(pid) + "/stat").value_or("");
    const std::size_t klammer = stat.rfind(')');
    if (klammer == std::string::npos) {
        return 0;
    }
    std::istringstream rest(stat.substr(klammer + 2));
    std::string zustand;
    pid_t eltern = 0;
    rest >> zustand >> eltern;
    return eltern;
}

// The web processes among this process's descendants (WebKit's sandbox starts each through bubblewrap, whose two
// processes stand between), and their PSS summed.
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
        for (int stufe = 0; stufe < 3 && eltern > 1 && eltern != getpid(); ++stufe) {
            eltern = elternVon(eltern);
        }
        if (eltern != getpid() || zustand == "Z") {
            continue;
        }
        ++w.anzahl;
        w.pids.push_back(static_cast<pid_t>(std::stol(pid)));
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

// Counts the web views that live in this process. A release build of GObject keeps no count of its own, so the
// counter wraps the class's constructed and finalize; it counts the views made after its first call.
int webansichten() {
    struct Zaehler {
        void (*konstruiert)(GObject*) = nullptr;
        void (*beendet)(GObject*) = nullptr;
        std::set<GObject*> lebende;
    };
    static Zaehler* zaehler = [] {
        auto* z = new Zaehler;
        auto* klasse = G_OBJECT_CLASS(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW));
        z->konstruiert = klasse->constructed;
        z->beendet = klasse->finalize;
        klasse->constructed = [](GObject* ansicht) {
            zaehler->lebende.insert(ansicht);
            zaehler->konstruiert(ansicht);
        };
        klasse->finalize = [](GObject* ansicht) {
            zaehler->lebende.erase(ansicht);
            zaehler->beendet(ansicht);
        };
        return z;
    }();
    return static_cast<int>(zaehler->lebende.size());
}

using Speichertest = GuiTest;

TEST_F(Speichertest, EinWeiteresFensterKostetEinenWebprozessUndBleibtUnterSeinerGrenze) {
    constexpr int weitere = 3;
    // A further window costs one web process and, measured, about 30 MiB of PSS; the bound leaves room for a
    // loaded machine and another release of WebKit, and fails on a window that costs several processes' worth.
    constexpr long grenzeJeFensterKb = 80 * 1024;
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
    std::cout << "[ Speicher ] " << nachher.anzahl - vorher.anzahl << " neue Webprozesse, " << jeFenster / 1024
              << " MiB PSS je weiteres Fenster (Webprozesse zusammen " << vorher.pssKb / 1024 << " → "
              << nachher.pssKb / 1024 << " MiB)\n";
    RecordProperty("kib_je_fenster", std::to_string(jeFenster));
    EXPECT_EQ(nachher.anzahl - vorher.anzahl, weitere) << "one web process of its own per window";
    EXPECT_LT(jeFenster, grenzeJeFensterKb) << jeFenster / 1024 << " MiB PSS per further window";
}

using Freigabetest = GuiTest;

using Sandkasten = GuiTest;

// The web processes run in WebKit's sandbox: a mount namespace of their own, in which the home folder's files are
// not there.
TEST_F(Sandkasten, DerWebprozessSiehtDasHeimNicht) {
    if (const auto& grund = einsperrungUnmoeglich()) {
        GTEST_SKIP() << "kein Sandkasten hier: " << *grund;
    }
    const std::string marke = std::string(g_get_home_dir()) + "/.wh-sandkasten-" + std::to_string(getpid());
    dateiSchreiben(marke, "privat\n", 0600);
    oeffnen("/admin/");
    const Webprozesse w = webprozesse();
    std::string eigener = std::filesystem::read_symlink("/proc/self/ns/mnt").string();
    ASSERT_FALSE(w.pids.empty());
    for (const pid_t pid : w.pids) {
        std::error_code fehler;
        const std::string wurzel = "/proc/" + std::to_string(pid) + "/root";
        EXPECT_NE(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/mnt", fehler).string(), eigener);
        EXPECT_FALSE(existiert(wurzel + marke)) << "the web process " << pid << " sees " << marke;
        EXPECT_TRUE(existiert(wurzel + "/usr/lib")) << "the view is readable from here";
    }
    std::filesystem::remove(marke);
}

TEST_F(Freigabetest, DieVerborgeneStartansichtGehtMitDerErstenSeite) {
    ASSERT_EQ(webansichten(), 0);
    oeffnen("/admin/");
    // The first window's view is then the only one.
    EXPECT_TRUE(pumpenBis([&] { return webansichten() == 1; })) << webansichten() << " web views";
}

TEST_F(Freigabetest, EinGeschlossenesFensterBeendetSeinenWebprozessUndBleibtHarmlos) {
    ASSERT_EQ(webansichten(), 0);
    oeffnen("/admin/");
    ASSERT_TRUE(pumpenBis([&] { return webansichten() == 1; })) << webansichten() << " web views";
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
    EXPECT_EQ(g_list_length(gtk_application_get_windows(plattform().gtk().anwendung())), 1u);
    EXPECT_EQ(webansichten(), 1);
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
