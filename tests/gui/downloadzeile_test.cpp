// The row that a window shows below its page while one of its downloads runs: the file's name with what has
// arrived of how much, and a button that cancels the download. It goes when the download ends, however it ends.
#include <filesystem>
#include <string>
#include <vector>

#include "gui/gui_umgebung.h"
#include "storage/pfade.h"

namespace wh::test {

namespace {

using Downloadzeile = GuiTest;

std::vector<GtkWidget*> kinder(GtkWidget* behaelter) {
    std::vector<GtkWidget*> liste;
    GList* alle = gtk_container_get_children(GTK_CONTAINER(behaelter));
    for (GList* k = alle; k != nullptr; k = k->next) {
        liste.push_back(GTK_WIDGET(k->data));
    }
    g_list_free(alle);
    return liste;
}

// The texts of the rows that show on the screen, and their buttons.
struct Zeile {
    std::string text;
    GtkWidget* knopf = nullptr;
};

std::vector<Zeile> zeilen(plattform::gtk::GtkFenster& fenster) {
    std::vector<Zeile> liste;
    for (GtkWidget* zeile : kinder(fenster.downloadleiste())) {
        Zeile z;
        for (GtkWidget* teil : kinder(zeile)) {
            if (GTK_IS_LABEL(teil)) {
                z.text = gtk_label_get_text(GTK_LABEL(teil));
            } else if (GTK_IS_BUTTON(teil)) {
                z.knopf = teil;
            }
        }
        if (aufDemBildschirm(zeile) && (z.knopf == nullptr || aufDemBildschirm(z.knopf))) {
            liste.push_back(z);
        }
    }
    return liste;
}

TEST_F(Downloadzeile, ZeigtDenFortschrittBisZumEndeUndBrichtAb) {
    const std::string zeichen = Pfade::datenOrdner() + "/weiter";
    std::filesystem::remove(zeichen);
    Browserfenster& f = oeffnen("/fixtures/download-link.html");
    plattform::gtk::GtkFenster& g = gtkFenster(f.fenster());
    EXPECT_TRUE(zeilen(g).empty());

    // The first half has arrived; the server holds the rest back.
    skript(f.fenster(), "location.href = '/fixtures/langsam.php'");
    ASSERT_TRUE(pumpenBis([&] {
        auto z = zeilen(g);
        return z.size() == 1 && z[0].text == "langsam.bin – 7 kB von 14 kB";
    })) << (zeilen(g).empty() ? std::string("keine Zeile") : zeilen(g)[0].text);
    ASSERT_NE(zeilen(g)[0].knopf, nullptr);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(zeilen(g)[0].knopf)), "Abbrechen");
    const std::string ziel = f.downloadZiele().begin()->second;

    // The rest arrives: the row goes and the file is shown.
    dateiSchreiben(zeichen, "");
    ASSERT_TRUE(pumpenBis([&] { return !plattform().arbeitsplatz().gezeigteDateien.empty(); }));
    EXPECT_TRUE(pumpenBis([&] { return zeilen(g).empty(); }));
    std::filesystem::remove(ziel);
    std::filesystem::remove(zeichen);

    // Cancelled by its button: the row goes, no alert comes, and nothing of the file is left.
    Knopfdruecker ok("OK");
    skript(f.fenster(), "location.href = '/fixtures/langsam.php'");
    ASSERT_TRUE(pumpenBis([&] { return zeilen(g).size() == 1 && std::filesystem::exists(ziel + ".wkdownload"); }));
    gtk_button_clicked(GTK_BUTTON(zeilen(g)[0].knopf));
    ASSERT_TRUE(pumpenBis([&] { return f.downloadZiele().empty() && f.laufendeDownloads() == 0; }));
    EXPECT_TRUE(zeilen(g).empty());
    std::vector<std::string> uebrig;
    for (const auto& eintrag : std::filesystem::directory_iterator(downloadsOrdner())) {
        uebrig.push_back(eintrag.path().filename().string());
    }
    EXPECT_EQ(uebrig, std::vector<std::string>{});
    EXPECT_EQ(ok.gedrueckt(), 0);
    EXPECT_EQ(plattform().arbeitsplatz().gezeigteDateien.size(), 1u);
    // The server's request ends too, so that it serves the next test.
    dateiSchreiben(zeichen, "");
}

}  // namespace

}  // namespace wh::test
