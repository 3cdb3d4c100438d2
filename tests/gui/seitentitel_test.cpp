// Window titles from the pages that real windows load: small pages without sub-resources, pages without a title,
// titles that a script sets later, pop-ups; and the settings every window's view gets.
#include <filesystem>

#include "gui/gui_umgebung.h"
#include "storage/pfade.h"

namespace wh::test {

namespace {

using Seitentitel = GuiTest;

// A page of the web application's own folder, which the server prefers over the stand-in application.
void seite(const std::string& name, const std::string& html) {
    const std::string pfad = Pfade::programm() + name;
    std::filesystem::create_directories(std::filesystem::path(pfad).parent_path());
    dateiSchreiben(pfad, html);
}

// Counts the navigations of a view that have finished.
struct Ladeenden {
    WebKitWebView* ansicht;
    int anzahl = 0;
    explicit Ladeenden(WebKitWebView* a) : ansicht(a) {
        g_signal_connect(ansicht, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
                             if (e == WEBKIT_LOAD_FINISHED) {
                                 ++static_cast<Ladeenden*>(d)->anzahl;
                             }
                         }),
                         this);
    }
    ~Ladeenden() { g_signal_handlers_disconnect_by_data(ansicht, this); }
};

TEST_F(Seitentitel, DerTitelBeimEndeDerNavigationWirdDerFenstertitel) {
    seite("/titel/gross.html", "<!doctype html><title>Gross-Titel</title><link rel=stylesheet href=/stil.css><p>gross");
    // Without sub-resources WebKit reports the end of the load before the title has reached the view.
    seite("/titel/klein.html", "<!doctype html><title>Klein-Titel</title><p>klein");
    seite("/titel/ohne.html", "<!doctype html><p>ohne Titel");
    seite("/titel/zweiter.html", "<!doctype html><title>Zweiter Titel</title><p>noch eine");
    // Without a title at the end of its load; its script sets one afterwards.
    seite("/titel/spaet.html",
          "<!doctype html><p>spät<script>onload = () => setTimeout(() => document.title = 'Spät-Titel', 300)</script>");
    struct Schritt {
        const char* pfad;
        const char* fenstertitel;
        // What the view says once the page's script has set its title; nullptr: nothing is waited for.
        const char* spaeterSeitentitel = nullptr;
    };
    const std::vector<Schritt> schritte = {
        {"/titel/gross.html", "Gross-Titel"},
        {"/titel/klein.html", "Klein-Titel"},
        {"/titel/ohne.html", "Klein-Titel"},  // a page without a title leaves the previous one
        // a title set by script after the load's end is not followed, on a page without one either
        {"/titel/spaet.html", "Klein-Titel", "Spät-Titel"},
        {"/titel/zweiter.html", "Zweiter Titel"},
    };
    eigene.push_back(std::make_unique<Browserfenster>(umfeld, port(), "/titel/leer", "WettkampfHaus"));
    plattform::Fenster& f = eigene.back()->fenster();
    Ladeenden enden(gtkFenster(f).webansicht());
    // The window's own first load ends before the steps begin, so that none of them races with it.
    ASSERT_TRUE(pumpenBis([&] { return enden.anzahl > 0; }));
    for (const Schritt& schritt : schritte) {
        SCOPED_TRACE(schritt.pfad);
        int vorher = enden.anzahl;
        f.laden("http://127.0.0.1:" + std::to_string(port()) + schritt.pfad, 60.0);
        ASSERT_TRUE(
            pumpenBis([&] { return enden.anzahl > vorher && gtkFenster(f).adresse().ends_with(schritt.pfad); }));
        if (schritt.spaeterSeitentitel != nullptr) {
            ASSERT_TRUE(pumpenBis([&] { return gtkFenster(f).seitentitel() == schritt.spaeterSeitentitel; }));
        }
        // The page answers scripts in order: once this one is back, so is every question asked at the load's end.
        ASSERT_TRUE(skriptErgebnis(f, "document.title"));
        EXPECT_EQ(f.titel(), schritt.fenstertitel);
    }

    // A title that a script sets later is not followed until the next navigation has finished.
    skript(f, "document.title = 'Später gesetzt'");
    ASSERT_TRUE(pumpenBis([&] { return gtkFenster(f).seitentitel() == "Später gesetzt"; }));
    ASSERT_TRUE(skriptErgebnis(f, "document.title"));
    EXPECT_EQ(f.titel(), "Zweiter Titel");
}

TEST_F(Seitentitel, EinPopupTraegtDenTitelSeinerSeite) {
    seite("/titel/oeffner.html",
          "<!doctype html><title>Öffner</title><link rel=stylesheet href=/stil.css>"
          "<button id=auf type=button onclick=\"window.open('/titel/popup.php')\">auf</button>");
    seite("/titel/popup.php", "<!doctype html><title>Pop-up-Titel</title><p>Pop-up");
    eigene.push_back(std::make_unique<Browserfenster>(umfeld, port(), "/titel/oeffner.html", "WettkampfHaus"));
    Browserfenster& oeffner = *eigene.back();
    ASSERT_TRUE(pumpenBis([&] { return oeffner.fenster().titel() == "Öffner"; }));
    klicken(oeffner, "auf");
    ASSERT_TRUE(pumpenBis([&] { return !besitzer.fenster.empty(); }));
    plattform::Fenster& popup = besitzer.fenster.back()->fenster();
    EXPECT_TRUE(pumpenBis([&] { return popup.sichtbar() && popup.titel() == "Pop-up-Titel"; })) << popup.titel();
}

TEST_F(Seitentitel, VorUndZurueckGehenAuchMitWischgesten) {
    Browserfenster& f = oeffnen("/fixtures/popup.html");
    klicken(f, "blank");
    ASSERT_TRUE(pumpenBis([&] { return !besitzer.fenster.empty(); }));
    for (plattform::Fenster* fenster : {&f.fenster(), &besitzer.fenster.back()->fenster()}) {
        WebKitSettings* einstellungen = webkit_web_view_get_settings(gtkFenster(*fenster).webansicht());
        EXPECT_TRUE(webkit_settings_get_enable_back_forward_navigation_gestures(einstellungen));
    }
}

}  // namespace

}  // namespace wh::test
