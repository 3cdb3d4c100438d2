// Real browser windows under Xvfb, on the real PHP server: titles, links, pop-ups, downloads.
#include <algorithm>

#include "gui/gui_umgebung.h"

namespace wh::test {

namespace {

using Fenstertest = GuiTest;

TEST_F(Fenstertest, ZeigtDieSeiteMitIhremTitelUndDerVerlangtenGroesse) {
    Browserfenster& f = oeffnen("/admin/");
    plattform::gtk::GtkFenster& g = gtkFenster(f.fenster());
    // Loading runs in the main loop, so the title is waited for; the address is compared after
    // that.
    ASSERT_TRUE(pumpenBis([&] { return f.fenster().titel() == "Verwaltung – WettkampfHaus"; }));
    EXPECT_EQ(gtkFenster(f.fenster()).adresse(), "http://127.0.0.1:" + std::to_string(port()) + "/admin/");
    EXPECT_TRUE(f.fenster().sichtbar());
    // The web view is the window's content (under it only what floats over the page), and the content has the
    // size asked for.
    GtkWidget* inhalt = gtk_bin_get_child(GTK_BIN(g.fenster()));
    // The overlay is asserted first, since the next line treats it as a container with one child.
    ASSERT_TRUE(GTK_IS_OVERLAY(inhalt));
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(inhalt)), GTK_WIDGET(g.webansicht()));
    // The layout allocates the size some turns after opening. Width and height come in the same
    // allocation, so the height needs no wait of its own.
    ASSERT_TRUE(pumpenBis([&] { return gtk_widget_get_allocated_width(GTK_WIDGET(g.webansicht())) == 1320; }));
    EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(g.webansicht())), 880);
    int minBreite = 0;
    int minHoehe = 0;
    // The size request is the least size the view asks for, so the layout keeps at least 640 by
    // 480 for the page; it is separate from the opening size of 1320 by 880.
    gtk_widget_get_size_request(GTK_WIDGET(g.webansicht()), &minBreite, &minHoehe);
    EXPECT_EQ(minBreite, 640);
    EXPECT_EQ(minHoehe, 480);
    EXPECT_EQ(plattform().schluesselFenster(), &f.fenster());
    bildschirmfoto(g.fenster(), "verwaltung");
}

TEST_F(Fenstertest, FremdeAdressenGehenAnDasSystemUndDasFensterBleibt) {
    struct Fall {
        const char* id;
        const char* url;
    };
    const std::vector<Fall> faelle = {
        {"extern", "https://example.invalid/seite"},
        {"mail", "mailto:turnier@example.invalid"},
        {"tel", "tel:+49301234567"},
    };
    Browserfenster& f = oeffnen("/fixtures/popup.html");
    std::string seite = gtkFenster(f.fenster()).adresse();
    for (const Fall& fall : faelle) {
        // Taken before the click, so that only a newly handed-over address ends the wait and not
        // one from an earlier row.
        std::size_t vorher = plattform().arbeitsplatz().geoeffneteUrls.size();
        klicken(f, fall.id);
        ASSERT_TRUE(pumpenBis([&] { return plattform().arbeitsplatz().geoeffneteUrls.size() > vorher; })) << fall.id;
        EXPECT_EQ(plattform().arbeitsplatz().geoeffneteUrls.back(), fall.url);
        EXPECT_EQ(gtkFenster(f.fenster()).adresse(), seite) << fall.id;
    }
    // None of the three links may have led to a pop-up, which besitzer would be holding.
    EXPECT_TRUE(besitzer.fenster.empty());
    // A local link loads inside the window.
    klicken(f, "intern");
    EXPECT_TRUE(pumpenBis([&] { return gtkFenster(f.fenster()).adresse().ends_with("/turniere.php"); }));
}

TEST_F(Fenstertest, PopupsWerdenFensterDesBesitzersFremdeNicht) {
    struct Fall {
        const char* id;
        bool fenster;
        // A path on the local server where fenster is true, a complete address where it is false;
        // the loop puts scheme, host and port before the first kind.
        const char* pfadOderUrl;
    };
    const std::vector<Fall> faelle = {
        {"blank", true, "/turniere.php"},
        {"oeffnen", true, "/"},
        {"fremd", false, "https://example.invalid/"},  // window.open on a foreign host: the system browser
    };
    Browserfenster& f = oeffnen("/fixtures/popup.html");
    for (const Fall& fall : faelle) {
        std::size_t vorher = besitzer.fenster.size();
        std::size_t urls = plattform().arbeitsplatz().geoeffneteUrls.size();
        klicken(f, fall.id);
        if (fall.fenster) {
            ASSERT_TRUE(pumpenBis([&] { return besitzer.fenster.size() > vorher; })) << fall.id;
            plattform::Fenster& neu = besitzer.fenster.back()->fenster();
            std::string adresse = "http://127.0.0.1:" + std::to_string(port()) + fall.pfadOderUrl;
            // Address and title change separately while a page loads, so the wait asks for all at
            // the same moment: shown, at its address, and titled like the page.
            EXPECT_TRUE(pumpenBis([&] {
                return neu.sichtbar() && gtkFenster(neu).adresse() == adresse &&
                       neu.titel() == gtkFenster(neu).seitentitel();
            })) << fall.id;
            bildschirmfoto(gtkFenster(neu).fenster(), std::string("popup-") + fall.id);
        } else {
            ASSERT_TRUE(pumpenBis([&] { return plattform().arbeitsplatz().geoeffneteUrls.size() > urls; })) << fall.id;
            EXPECT_EQ(plattform().arbeitsplatz().geoeffneteUrls.back(), fall.pfadOderUrl);
            // Works off pending events, so that a window opened late would still show up in the
            // count.
            abarbeiten();
            EXPECT_EQ(besitzer.fenster.size(), vorher);
        }
    }
}

TEST_F(Fenstertest, EinGeschlossenesPopupKommtNachEinemAbsturzNichtWieder) {
    Browserfenster& f = oeffnen("/fixtures/popup.html");
    klicken(f, "blank");
    ASSERT_TRUE(pumpenBis([&] { return !besitzer.fenster.empty() && besitzer.fenster[0]->fenster().sichtbar(); }));
    Browserfenster& popup = *besitzer.fenster[0];
    // Closing hides the window within the call, while its release comes later in the main loop;
    // the test puts the crash into the gap between the two.
    popup.fenster().schliessen();
    EXPECT_FALSE(popup.fenster().sichtbar());
    std::size_t ladungen = anzahl("load");
    // The pop-up shares its opener's process; the crash comes before the closed pop-up is released.
    webkit_web_view_terminate_web_process(gtkFenster(popup.fenster()).webansicht());
    // The crash reloads the opener's page; the closed pop-up stays hidden.
    ASSERT_TRUE(pumpenBis([&] { return anzahl("load") > ladungen; }));
    abarbeiten();
    EXPECT_FALSE(popup.fenster().sichtbar());
    EXPECT_TRUE(popup.freigegeben());
}

TEST_F(Fenstertest, NachEinemAbsturzDesWebprozessesLaedtDieSeiteNeu) {
    Browserfenster& f = oeffnen("/admin/");
    std::size_t ladungen = anzahl("load");
    webkit_web_view_terminate_web_process(gtkFenster(f.fenster()).webansicht());
    ASSERT_TRUE(pumpenBis([&] { return anzahl("load") > ladungen; }));
    // The count of loads says that something was loaded; the title shows that it was the same page
    // again.
    EXPECT_TRUE(pumpenBis([&] { return gtkFenster(f.fenster()).seitentitel() == "Verwaltung – WettkampfHaus"; }));
}

TEST_F(Fenstertest, DownloadsLandenUnterIhremNamenImDownloadordner) {
    struct Fall {
        const char* id;
        const char* name;
    };
    // The order matters: the first row leaves bericht.pdf in the folder, so the third, with the
    // same link, has to get " (2)" before the extension.
    const std::vector<Fall> faelle = {
        {"anhang", "bericht.pdf"},       // Content-Disposition: attachment
        {"dl", "liste.txt"},             // a link with a download attribute names the file
        {"anhang", "bericht (2).pdf"},   // the name is taken: the counter
        {"unbekannt", "unbekannt.php"},  // a type no view can show
    };
    Browserfenster& f = oeffnen("/fixtures/download-link.html");
    for (const Fall& fall : faelle) {
        std::size_t vorher = plattform().arbeitsplatz().gezeigteDateien.size();
        klicken(f, fall.id);
        ASSERT_TRUE(pumpenBis([&] { return plattform().arbeitsplatz().gezeigteDateien.size() > vorher; })) << fall.id;
        EXPECT_EQ(plattform().arbeitsplatz().gezeigteDateien.back(), downloadsOrdner() + "/" + fall.name);
        EXPECT_TRUE(existiert(downloadsOrdner() + "/" + fall.name)) << fall.name;
        EXPECT_TRUE(f.downloadZiele().empty());
    }
    // rfind with position 0 looks for the text at the very start only; a file that cannot be read
    // becomes "" and yields npos, which fails the check.
    EXPECT_EQ(dateiLesen(downloadsOrdner() + "/liste.txt").value_or("").rfind("Teilnehmerliste", 0), 0u);
    // A click that starts a download must leave the window on its page.
    EXPECT_TRUE(gtkFenster(f.fenster()).adresse().ends_with("/fixtures/download-link.html"));
}

TEST_F(Fenstertest, EinFehlgeschlagenerDownloadMeldetSichMitSeinemFehler) {
    // A failure that WebKit itself reports, from the disk: the Downloads folder lies below a plain file, and the
    // file cannot be created.
    std::string userDirs = testHome() + "/.config/user-dirs.dirs";
    std::string alt = dateiLesen(userDirs).value_or("");
    dateiSchreiben(testHome() + "/keinordner", "");
    dateiSchreiben(userDirs, "XDG_DOWNLOAD_DIR=\"$HOME/keinordner/Downloads\"\n");
    // The destructor writes the old settings back however the test is left, also when an ASSERT
    // returns early; otherwise later tests in the same home would be given a Downloads folder that
    // cannot be created.
    struct Zurueck {
        std::string pfad, inhalt;
        ~Zurueck() { dateiSchreiben(pfad, inhalt); }
    } zurueck{userDirs, alt};
    Browserfenster& f = oeffnen("/fixtures/download-link.html");
    Knopfdruecker ok("OK");
    klicken(f, "anhang");
    ASSERT_TRUE(pumpenBis([&] { return ok.gedrueckt() > 0; }));
    const auto& texte = ok.texte();
    EXPECT_NE(std::find(texte.begin(), texte.end(), "Download fehlgeschlagen"), texte.end());
    // Gives a second alert the chance to come, so that the count of 1 means one report for one
    // failure.
    abarbeiten();
    EXPECT_EQ(ok.gedrueckt(), 1);
    EXPECT_TRUE(plattform().arbeitsplatz().gezeigteDateien.empty());
    EXPECT_TRUE(f.downloadZiele().empty());
    EXPECT_TRUE(f.fenster().sichtbar());
}

}  // namespace

}  // namespace wh::test
