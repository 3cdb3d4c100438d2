// The find bar over a window's page and the question before a page with unsaved input is left or its window
// closed, in real windows: what the bar shows, where its match is, what the question says and when it comes.
#include <algorithm>
#include <sstream>

#include "gui/gui_umgebung.h"
#include "helfer/programm.h"

// After the tests' headers: X11's macros (None) would clash with them.
#include <gdk/gdkx.h>

namespace wh::test {

namespace {

using Suchleistentest = GuiTest;

// A key pressed and let go on the window of `ziel`, which goes to its focus widget as a user's key does; `ziel`
// gets the focus first.
void taste(GtkWidget* ziel, guint taste, GdkModifierType mods = {}) {
    gtk_widget_grab_focus(ziel);
    GdkDisplay* anzeige = gtk_widget_get_display(ziel);
    GdkKeymapKey* tasten = nullptr;
    gint n = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(anzeige), taste, &tasten, &n);
    for (GdkEventType typ : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* ereignis = gdk_event_new(typ);
        ereignis->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(gtk_widget_get_toplevel(ziel))));
        ereignis->key.time = GDK_CURRENT_TIME;
        ereignis->key.state = mods;
        ereignis->key.keyval = taste;
        ereignis->key.hardware_keycode = n > 0 ? static_cast<guint16>(tasten[0].keycode) : 0;
        gdk_event_set_device(ereignis, gdk_seat_get_keyboard(gdk_display_get_default_seat(anzeige)));
        gtk_main_do_event(ereignis);
        gdk_event_free(ereignis);
    }
    g_free(tasten);
}

// Counts the find controller's answers to its steps, found or not, while it lives.
struct Antworten {
    explicit Antworten(WebKitFindController* steuerung)
        : suche(steuerung),
          gefunden(g_signal_connect(steuerung, "found-text", G_CALLBACK(+[](WebKitFindController*, guint, gpointer a) {
                                        ++static_cast<Antworten*>(a)->anzahl;
                                    }),
                                    this)),
          nicht(g_signal_connect(
              steuerung, "failed-to-find-text",
              G_CALLBACK(+[](WebKitFindController*, gpointer a) { ++static_cast<Antworten*>(a)->anzahl; }), this)) {}
    ~Antworten() {
        g_signal_handler_disconnect(suche, gefunden);
        g_signal_handler_disconnect(suche, nicht);
    }
    Antworten(const Antworten&) = delete;
    Antworten& operator=(const Antworten&) = delete;

    WebKitFindController* suche;
    unsigned anzahl = 0;
    gulong gefunden;
    gulong nicht;
};

TEST_F(Suchleistentest, ZeigtDieTrefferUndGehtVorUndZurueck) {
    Browserfenster& f = oeffnen("/fixtures/suche.html");
    plattform::gtk::GtkFenster& g = gtkFenster(f.fenster());
    ASSERT_EQ(plattform().schluesselFenster(), &f.fenster());
    plattform().gtk().zeileAusloesen(plattform::StandardAktion::Suchen);
    GtkWidget* feld = gtk_window_get_focus(g.fenster());
    ASSERT_TRUE(GTK_IS_SEARCH_ENTRY(feld));
    // The field and the close button, as a screen reader names them and their tool tips say.
    GtkWidget* zu = widgetFinden(gtk_widget_get_parent(feld), GTK_TYPE_BUTTON);
    ASSERT_NE(zu, nullptr);
    for (const auto& [teil, name] : {std::pair{feld, "Suchen"}, std::pair{zu, "Suchleiste schließen"}}) {
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(teil)), name);
        plattform::gtk::Text tipp(gtk_widget_get_tooltip_text(teil));
        EXPECT_STREQ(tipp.get(), name);
    }

    gtk_entry_set_text(GTK_ENTRY(feld), "apfel");
    ASSERT_TRUE(pumpenBis([&] { return g.trefferanzeige() == "3 Treffer"; })) << g.trefferanzeige();
    // Where the match is now: the page's latest report (a step may report more than once on its way).
    auto auswahl = [&] {
        std::string wo;
        for (const Meldung& m : meldungen()) {
            wo = m.was == "auswahl" ? m.wert : wo;
        }
        return wo;
    };
    ASSERT_TRUE(pumpenBis([&] { return auswahl() == "a"; })) << auswahl();

    struct Schritt {
        guint taste;
        GdkModifierType mods;
        const char* element;
    };
    const Schritt schritte[] = {
        {GDK_KEY_Return, GdkModifierType{}, "b"}, {GDK_KEY_Return, GdkModifierType{}, "c"},
        {GDK_KEY_Return, GDK_SHIFT_MASK, "b"},    {GDK_KEY_Return, GDK_SHIFT_MASK, "a"},
        {GDK_KEY_Return, GDK_SHIFT_MASK, "c"},     // from the first match round to the last
        {GDK_KEY_Return, GdkModifierType{}, "a"},  // and forward from the last to the first
    };
    // A step ends with the find controller's answer; the page's own find may move the selection on the way, so
    // where the match is counts only after that answer.
    Antworten antworten(webkit_web_view_get_find_controller(g.webansicht()));
    for (const Schritt& s : schritte) {
        const unsigned vorher = antworten.anzahl;
        taste(feld, s.taste, s.mods);
        EXPECT_TRUE(pumpenBis([&] { return antworten.anzahl > vorher; }));
        EXPECT_EQ(skriptErgebnis(f.fenster(), "getSelection().anchorNode.parentElement.id"), s.element)
            << (s.mods != 0 ? "Shift+Return" : "Return");
    }

    gtk_entry_set_text(GTK_ENTRY(feld), "Pflaume");
    ASSERT_TRUE(pumpenBis([&] { return g.trefferanzeige() == "Keine Treffer"; })) << g.trefferanzeige();

    // Escape closes the bar and gives the page its keys back.
    taste(feld, GDK_KEY_Escape);
    ASSERT_TRUE(pumpenBis([&] { return !gtk_widget_get_visible(gtk_widget_get_ancestor(feld, GTK_TYPE_FRAME)); }));
    EXPECT_EQ(g.trefferanzeige(), "");
    EXPECT_EQ(gtk_window_get_focus(g.fenster()), GTK_WIDGET(g.webansicht()));

    // Opened again, it searches for what it held.
    gtk_entry_set_text(GTK_ENTRY(feld), "birne");
    plattform().gtk().zeileAusloesen(plattform::StandardAktion::Suchen);
    ASSERT_TRUE(pumpenBis([&] { return g.trefferanzeige() == "1 Treffer"; })) << g.trefferanzeige();
    bildschirmfoto(g.fenster(), "suchleiste");
}

// Whether a pixel is of a clear colour, not grey: what a highlighted match looks like, as against the faint grey of
// a selection that the page shows while it has no focus.
bool farbig(const guchar* p) {
    const int hoechster = std::max({p[0], p[1], p[2]});
    const int kleinster = std::min({p[0], p[1], p[2]});
    return hoechster - kleinster >= 80;
}

// The current match stands out clearly while the user types in the find bar's field, which has the focus: on the
// screen, the match's own pixels are of the highlight's colour.
TEST_F(Suchleistentest, DerTrefferLeuchtetWaehrendDasFeldDenFokusHat) {
    Browserfenster& f = oeffnen("/fixtures/suche.html");
    plattform::gtk::GtkFenster& g = gtkFenster(f.fenster());
    plattform().gtk().zeileAusloesen(plattform::StandardAktion::Suchen);
    GtkWidget* feld = gtk_window_get_focus(g.fenster());
    ASSERT_TRUE(GTK_IS_SEARCH_ENTRY(feld));
    gtk_entry_set_text(GTK_ENTRY(feld), "Kirsche");
    ASSERT_TRUE(pumpenBis([&] { return g.trefferanzeige() == "1 Treffer"; })) << g.trefferanzeige();
    ASSERT_EQ(gtk_window_get_focus(g.fenster()), feld);
    // Where the match is on the page, in the window's pixels.
    const auto rechteck = skriptErgebnis(f.fenster(),
                                         "(() => { const r = getSelection().getRangeAt(0).getBoundingClientRect();"
                                         " return [r.left, r.top, r.width, r.height].map(Math.round).join(' '); })()");
    ASSERT_TRUE(rechteck);
    std::istringstream zahlen(*rechteck);
    int x = 0;
    int y = 0;
    int breite = 0;
    int hoehe = 0;
    zahlen >> x >> y >> breite >> hoehe;
    ASSERT_GT(breite, 0);
    int ox = 0;
    int oy = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(GTK_WIDGET(g.webansicht()), GTK_WIDGET(g.fenster()), x, y, &ox, &oy));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(g.fenster()));
    double anteil = 0;
    const bool leuchtet = pumpenBis(
        [&] {
            GdkPixbuf* bild = gdk_pixbuf_get_from_window(gdk, ox, oy, breite, hoehe);
            if (bild == nullptr) {
                return false;
            }
            const guchar* p = gdk_pixbuf_read_pixels(bild);
            const int n = gdk_pixbuf_get_n_channels(bild);
            const int zeile = gdk_pixbuf_get_rowstride(bild);
            int bunt = 0;
            for (int j = 0; j < hoehe; ++j) {
                for (int i = 0; i < breite; ++i) {
                    bunt += farbig(p + j * zeile + i * n) ? 1 : 0;
                }
            }
            g_object_unref(bild);
            anteil = static_cast<double>(bunt) / (breite * hoehe);
            return anteil >= 0.5;
        },
        std::chrono::seconds(10));
    bildschirmfoto(g.fenster(), "suchtreffer");
    EXPECT_TRUE(leuchtet) << "farbig: " << anteil;
}

// Types "x" into the field of the page verlassen.html, which then asks before it is left. A key from the X server:
// a page may ask only once the user has done something on it.
void eingeben(Browserfenster& f) {
    GtkWindow* fenster = gtkFenster(f.fenster()).fenster();
    gtk_widget_grab_focus(GTK_WIDGET(gtkFenster(f.fenster()).webansicht()));
    ASSERT_EQ(skriptErgebnis(f.fenster(), "document.getElementById('feld').focus(); document.activeElement.id"),
              "feld");
    ASSERT_TRUE(
        tastenDruecken(std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(fenster)))), "x"));
    ASSERT_TRUE(pumpenBis([&] { return skriptErgebnis(f.fenster(), "document.getElementById('feld').value") == "x"; }));
}

TEST_F(Suchleistentest, DieFrageVorDemVerlassenNenntDieSeite) {
    Browserfenster& f = oeffnen("/fixtures/verlassen.html");
    GtkWindow* fenster = gtkFenster(f.fenster()).fenster();
    ASSERT_NO_FATAL_FAILURE(eingeben(f));

    f.fenster().neuLaden();
    GtkWindow* frage = nullptr;
    ASSERT_TRUE(pumpenBis([&] { return (frage = dialogMitText("Diese Seite verlassen?")) != nullptr; }));
    EXPECT_EQ(gtk_window_get_transient_for(frage), fenster);
    EXPECT_EQ(dialogMitText("Die Seite „Spielbericht – WettkampfHaus“ hat Eingaben, die noch nicht gespeichert sind. "
                            "Beim Verlassen gehen sie verloren."),
              frage);
    const std::size_t ladungen = anzahl("load");
    GtkButton* bleiben = knopfFinden("Bleiben");
    ASSERT_NE(bleiben, nullptr);
    gtk_button_clicked(bleiben);
    ASSERT_TRUE(pumpenBis([&] { return dialogMitText("Diese Seite verlassen?") == nullptr; }));
    EXPECT_EQ(skriptErgebnis(f.fenster(), "document.getElementById('feld').value"), "x");

    // "Verlassen" lets the page go: it loads again.
    f.fenster().neuLaden();
    GtkButton* verlassen = nullptr;
    ASSERT_TRUE(pumpenBis([&] { return (verlassen = knopfFinden("Verlassen")) != nullptr; }));
    gtk_button_clicked(verlassen);
    ASSERT_TRUE(pumpenBis([&] { return anzahl("load") > ladungen; }));
    EXPECT_EQ(anzahl("load"), ladungen + 1);
}

// Closing a window as the user does asks its page first; only once the page lets go does the window's own close
// question (the main window's) come, and either may keep the window with what was typed.
TEST_F(Suchleistentest, DasSchliessenFragtDieSeiteVorDemFenster) {
    Browserfenster& f = oeffnen("/fixtures/verlassen.html");
    GtkWindow* fenster = gtkFenster(f.fenster()).fenster();
    ASSERT_NO_FATAL_FAILURE(eingeben(f));
    int fensterfragen = 0;
    bool fensterErlaubt = false;
    f.fragtVorDemSchliessen([&] {
        ++fensterfragen;
        return fensterErlaubt;
    });
    struct Fall {
        const char* seite;  // the button of the page's question
        bool fenster;       // the window's question lets it close
        int fensterfragen;  // how often the window's question has been asked by then
        bool offen;         // the window is open afterwards
    };
    const Fall faelle[] = {
        {"Bleiben", true, 0, true},     // the page keeps the window; the window is not asked
        {"Verlassen", false, 1, true},  // the page lets go, the window's question keeps it
        {"Verlassen", true, 2, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.seite) + (fall.fenster ? ", the window may close" : ", the window stays"));
        fensterErlaubt = fall.fenster;
        ASSERT_EQ(plattform().schluesselFenster(), &f.fenster());
        const int vorher = fensterfragen;
        plattform().gtk().zeileAusloesen(plattform::StandardAktion::Schliessen);
        GtkWindow* frage = nullptr;
        ASSERT_TRUE(pumpenBis([&] { return (frage = dialogMitText("Diese Seite verlassen?")) != nullptr; }));
        EXPECT_EQ(gtk_window_get_transient_for(frage), fenster);
        EXPECT_TRUE(f.fenster().sichtbar());
        EXPECT_EQ(fensterfragen, vorher) << "the page is asked first";
        GtkButton* knopf = knopfFinden(fall.seite);
        ASSERT_NE(knopf, nullptr);
        gtk_button_clicked(knopf);
        ASSERT_TRUE(pumpenBis([&] {
            return fensterfragen == fall.fensterfragen && f.fenster().sichtbar() == fall.offen;
        })) << fensterfragen
            << (f.fenster().sichtbar() ? " open" : " closed");
        abarbeiten();
        EXPECT_EQ(f.fenster().sichtbar(), fall.offen);
        EXPECT_EQ(fensterfragen, fall.fensterfragen);
        if (fall.offen) {
            EXPECT_EQ(skriptErgebnis(f.fenster(), "document.getElementById('feld').value"), "x");
        }
    }
}

// A page's own window.close() is told apart from a close that the user asked for: a window that the shell opened
// stays, also after the user kept it with "Bleiben" from closing.
TEST_F(Suchleistentest, NachBleibenSchliesstDieSeiteIhrFensterNicht) {
    Browserfenster& f = oeffnen("/fixtures/verlassen.html");
    ASSERT_NO_FATAL_FAILURE(eingeben(f));
    plattform().gtk().zeileAusloesen(plattform::StandardAktion::Schliessen);
    GtkButton* bleiben = nullptr;
    ASSERT_TRUE(pumpenBis([&] { return (bleiben = knopfFinden("Bleiben")) != nullptr; }));
    gtk_button_clicked(bleiben);
    ASSERT_TRUE(pumpenBis([&] { return dialogMitText("Diese Seite verlassen?") == nullptr; }));
    // The view's close signal reaches the window's handler first, which connected first.
    WebKitWebView* ansicht = gtkFenster(f.fenster()).webansicht();
    bool gemeldet = false;
    const gulong h = g_signal_connect(
        ansicht, "close", G_CALLBACK(+[](WebKitWebView*, gpointer d) { *static_cast<bool*>(d) = true; }), &gemeldet);
    // The page's own close asks its handler too; once it lets go, the window that the shell opened stays.
    skript(f.fenster(), "window.close()");
    GtkButton* verlassen = nullptr;
    ASSERT_TRUE(pumpenBis([&] { return (verlassen = knopfFinden("Verlassen")) != nullptr; }));
    gtk_button_clicked(verlassen);
    EXPECT_TRUE(pumpenBis([&] { return gemeldet; }));
    g_signal_handler_disconnect(ansicht, h);
    abarbeiten();
    EXPECT_TRUE(f.fenster().sichtbar());
    EXPECT_EQ(skriptErgebnis(f.fenster(), "document.getElementById('feld').value"), "x");
}

}  // namespace

}  // namespace wh::test
