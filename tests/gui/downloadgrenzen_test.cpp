// Downloads at the limits: a body that the server cuts short, a suggested name longer than the file system
// takes; and alerts whose texts are longer than the screen is wide.
#include <algorithm>
#include <filesystem>

#include "gui/gui_umgebung.h"
#include "storage/pfade.h"

namespace wh::test {

namespace {

using Downloadgrenzen = GuiTest;

// n counts copies, not bytes: mal("ä", 150) is 300 bytes long, because the character takes two in
// UTF-8. The string constructor that repeats takes a single char and cannot do this.
std::string mal(const std::string& zeichen, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text += zeichen;
    }
    return text;
}

// Names without their folder, in no particular order, so callers search the list and don't rely on
// positions.
std::vector<std::string> imDownloadordner() {
    std::vector<std::string> namen;
    for (const auto& eintrag : std::filesystem::directory_iterator(downloadsOrdner())) {
        namen.push_back(eintrag.path().filename().string());
    }
    return namen;
}

TEST_F(Downloadgrenzen, EinVomServerAbgebrochenerDownloadIstFehlgeschlagen) {
    // The response promises 100000 bytes and ends after a few hundred.
    Browserfenster& f = oeffnen("/fixtures/download-link.html");
    Knopfdruecker ok("OK");
    klicken(f, "abbruch");
    // Waits for either outcome, so a download wrongly taken for complete fails at once in the next
    // check, with the files it showed, instead of running out the wait.
    ASSERT_TRUE(pumpenBis([&] { return ok.gedrueckt() > 0 || !plattform().arbeitsplatz().gezeigteDateien.empty(); }));
    ASSERT_EQ(ok.gedrueckt(), 1) << "als fertig gemeldet: "
                                 << ::testing::PrintToString(plattform().arbeitsplatz().gezeigteDateien);
    const auto& texte = ok.texte();
    EXPECT_NE(std::find(texte.begin(), texte.end(), "Download fehlgeschlagen"), texte.end());
    EXPECT_TRUE(std::any_of(texte.begin(), texte.end(), [](const std::string& t) {
        return t.find("100000") != std::string::npos;
    })) << ::testing::PrintToString(texte);
    // Lets a late second alert or a late success arrive before the checks that rule them out.
    abarbeiten();
    EXPECT_EQ(ok.gedrueckt(), 1);
    EXPECT_TRUE(plattform().arbeitsplatz().gezeigteDateien.empty());
    EXPECT_TRUE(f.downloadZiele().empty());
    const auto namen = imDownloadordner();
    // Compares the beginning only, which also finds a partial file with something appended, such
    // as ".wkdownload".
    EXPECT_TRUE(std::none_of(namen.begin(), namen.end(), [](const std::string& n) { return n.starts_with("abbruch"); }))
        << ::testing::PrintToString(namen);
}

TEST_F(Downloadgrenzen, EinZuLangerNameWirdGekuerztUndDerDownloadGelingt) {
    // 150 two-byte characters and the extension: 304 bytes, where the file system takes 255 and WebKit's
    // temporary file needs some of them.
    const std::string lang = mal("ä", 150) + ".txt";
    const std::size_t grenze = plattform().downloadNamensgrenze(downloadsOrdner());
    // With a limit of 304 bytes or more nothing would have to be shortened and the test would
    // prove nothing.
    ASSERT_LT(grenze, lang.size());
    std::filesystem::create_directories(Pfade::programm() + "/grenzen");
    dateiSchreiben(Pfade::programm() + "/grenzen/daten.txt", "Teilnehmerliste mit langem Namen\n");
    dateiSchreiben(Pfade::programm() + "/grenzen/lang.html",
                   "<!doctype html><meta charset=utf-8><title>Langer Name</title><a id=lang href=/grenzen/daten.txt "
                   "download=\"" +
                       lang + "\">laden</a>");
    eigene.push_back(std::make_unique<Browserfenster>(umfeld, port(), "/grenzen/lang.html", "WettkampfHaus"));
    Browserfenster& f = *eigene.back();
    ASSERT_TRUE(pumpenBis([&] { return f.fenster().titel() == "Langer Name"; }));
    // The expected names fill the limit in bytes. ".txt" takes 4 and " (2).txt" takes 8; the rest
    // is halved because "ä" has two bytes, rounding down so that no character is cut. A limit of
    // 244 gives 120 and 118 characters, 243 gives 119 and 117. The second pass clicks the same
    // link while the first file is still there, hence the counter.
    for (const std::string& erwartet : {mal("ä", (grenze - 4) / 2) + ".txt", mal("ä", (grenze - 8) / 2) + " (2).txt"}) {
        Knopfdruecker ok("OK");
        std::size_t vorher = plattform().arbeitsplatz().gezeigteDateien.size();
        klicken(f, "lang");
        ASSERT_TRUE(pumpenBis(
            [&] { return plattform().arbeitsplatz().gezeigteDateien.size() > vorher || ok.gedrueckt() > 0; }));
        ASSERT_EQ(ok.gedrueckt(), 0) << ::testing::PrintToString(ok.texte());
        EXPECT_EQ(plattform().arbeitsplatz().gezeigteDateien.back(), downloadsOrdner() + "/" + erwartet);
        EXPECT_EQ(dateiLesen(downloadsOrdner() + "/" + erwartet), "Teilnehmerliste mit langem Namen\n");
    }
}

// Answers "OK" on the alert as soon as it shows, and notes how wide it was then.
class Vermesser {
public:
    Vermesser() {
        quelle_ = g_timeout_add(
            20,
            [](gpointer selbst) -> gboolean {
                GtkWindow* dialog = nullptr;
                GtkButton* knopf = knopfFinden("OK", &dialog);
                // Until the dialog is mapped, its allocated width need not be the one on the
                // screen. The width is noted before the press, which ends the alert.
                if (knopf != nullptr && gtk_widget_get_mapped(GTK_WIDGET(dialog))) {
                    static_cast<Vermesser*>(selbst)->breite = gtk_widget_get_allocated_width(GTK_WIDGET(dialog));
                    gtk_button_clicked(knopf);
                }
                return G_SOURCE_CONTINUE;
            },
            this);
    }
    // A copy would remove the same timer a second time, and the timer keeps the address of this
    // one object.
    Vermesser(const Vermesser&) = delete;
    Vermesser& operator=(const Vermesser&) = delete;
    ~Vermesser() { g_source_remove(quelle_); }
    int breite = 0;

private:
    guint quelle_ = 0;
};

TEST_F(Downloadgrenzen, EinAlarmBleibtMitLangenTextenSoBreitWieDerBildschirm) {
    // 327 characters without a space, so breaking lines between words alone cannot make it fit.
    const std::string wort = "/home/nutzer/Downloads/" + std::string(300, 'x') + ".txt";
    struct Fall {
        std::string titel;
        std::string text;
    };
    const std::vector<Fall> faelle = {
        {"Download fehlgeschlagen", "Error opening file " + wort + ": File name too long"},
        {wort, "kurz"},
        {"Download fehlgeschlagen", mal("Ein langer Satz mit vielen Wörtern. ", 60)},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.titel);
        Vermesser vermesser;
        meldung(plattform(), fall.titel, fall.text);
        GdkRectangle flaeche{};
        gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &flaeche);
        // A width of 0 means that no alert was measured, and it would pass the upper bound by
        // itself.
        EXPECT_GT(vermesser.breite, 0);
        EXPECT_LE(vermesser.breite, flaeche.width);
    }
}

}  // namespace

}  // namespace wh::test
