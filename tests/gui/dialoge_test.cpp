// The pages' script dialogs and file inputs, answered by pressing the real dialogs' buttons; the sheets and the
// application-modal alerts of the platform.
#include <algorithm>

#include "gui/gui_umgebung.h"

namespace wh::test {

namespace {

using Dialogtest = GuiTest;

// Pumps the main loop until a dialog with this text is up. The lambda stores each lookup in
// `dialog`, so a wait that ends without a match returns nullptr, and the tests check the result
// before they use it.
GtkWindow* dialogAbwarten(const std::string& text) {
    GtkWindow* dialog = nullptr;
    pumpenBis([&] { return (dialog = dialogMitText(text)) != nullptr; });
    return dialog;
}

// Finds the button by its caption alone, whichever dialog holds it, so the tests keep one dialog
// with that caption open at a time. ASSERT_NE leaves only this helper: after a missing button the
// calling test goes on and meets the unanswered dialog in its own checks.
void druecken(const std::string& beschriftung) {
    GtkButton* knopf = knopfFinden(beschriftung);
    ASSERT_NE(knopf, nullptr) << beschriftung;
    gtk_button_clicked(knopf);
}

TEST_F(Dialogtest, SkriptdialogeAntwortenDerSeiteNachDemGedruecktenKnopf) {
    struct Fall {
        const char* id;
        const char* text;
        std::optional<std::string> eingabe;  // typed into the prompt's field before the button
        const char* knopf;
        const char* antwort;  // as the page reports it, JSON
    };
    const std::vector<Fall> faelle = {
        {"alert", "Das ist ein Hinweis.", std::nullopt, "OK", "undefined"},
        {"confirm", "Soll das Turnier gelöscht werden?", std::nullopt, "OK", "true"},
        {"confirm", "Soll das Turnier gelöscht werden?", std::nullopt, "Abbrechen", "false"},
        {"prompt", "Name der Mannschaft:", std::nullopt, "OK", "\"Vorgabe\""},  // the default text unchanged
        {"prompt", "Name der Mannschaft:", "", "OK", "\"\""},                   // cleared: the empty text
        {"prompt", "Name der Mannschaft:", "Die Adler", "Abbrechen", "null"},   // typed, then cancelled
        {"prompt", "Name der Mannschaft:", " Die Adler ", "OK", "\" Die Adler \""},
    };
    // One window serves all the cases, so each case has to finish its dialog before the next
    // click; the last check of the loop holds it to that.
    Browserfenster& f = oeffnen("/fixtures/dialoge.html");
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.id) + " " + fall.knopf);
        // The page's script stands still inside alert, confirm or prompt until the dialog is
        // answered, so its report can be awaited only after the button is pressed.
        klicken(f, fall.id);
        GtkWindow* dialog = dialogAbwarten(fall.text);
        ASSERT_NE(dialog, nullptr);
        // A sheet: transient for its window.
        EXPECT_EQ(gtk_window_get_transient_for(dialog), gtkFenster(f.fenster()).fenster());
        // For alert and confirm a null result is the expected one; the next line demands an entry
        // in the prompt cases and in no others.
        auto* feld = reinterpret_cast<GtkEntry*>(widgetFinden(GTK_WIDGET(dialog), GTK_TYPE_ENTRY));
        EXPECT_EQ(feld != nullptr, std::string(fall.id) == "prompt");
        if (feld != nullptr) {
            // Each prompt has to start from the default again, also after a case that cleared the
            // field or typed into it.
            EXPECT_STREQ(gtk_entry_get_text(feld), "Vorgabe");
            int breite = 0;
            int hoehe = 0;
            // This reads the size the dialog asked for, not the one the layout gave it, so the
            // numbers don't depend on the theme or the font.
            gtk_widget_get_size_request(GTK_WIDGET(feld), &breite, &hoehe);
            EXPECT_EQ(breite, 280);
            EXPECT_EQ(hoehe, 24);
            // Tests whether there is a value, not whether it is empty: nullopt leaves "Vorgabe" in
            // place, while "" clears the field and makes the page report "\"\"".
            if (fall.eingabe) {
                gtk_entry_set_text(feld, fall.eingabe->c_str());
            }
        }
        bildschirmfoto(dialog, std::string("dialog-") + fall.id);
        druecken(fall.knopf);
        // Each report found moves the mark of those seen past itself. The second confirm case
        // therefore can't pick up the "true" of the first one, although both wait for the same id.
        std::optional<Meldung> m = meldungAbwarten(fall.id);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->wert, fall.antwort);
        EXPECT_TRUE(offeneDialoge().empty());
    }
}

// Each file holds its own letter, so an answer such as "a.txt=a" shows that both the name and the
// content reached the page.
TEST_F(Dialogtest, DieDateiauswahlGibtDerSeiteDieGewaehltenDateien) {
    TempOrdner dateien("wh-gui-dateien");
    dateiSchreiben(dateien / "a.txt", "a");
    dateiSchreiben(dateien / "b.txt", "b");
    struct Fall {
        const char* id;
        bool mehrere;
        std::vector<std::string> waehlen;
        const char* knopf;
        const char* antwort;
    };
    const std::vector<Fall> faelle = {
        {"datei", false, {"a.txt"}, "Öffnen", "[\"a.txt=a\"]"},
        {"dateien", true, {"a.txt", "b.txt"}, "Öffnen", "[\"a.txt=a\",\"b.txt=b\"]"},
        {"datei", false, {"b.txt"}, "Abbrechen", "null"},  // cancelled: the input stays without a choice
    };
    Browserfenster& f = oeffnen("/fixtures/dialoge.html");
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.id);
        klicken(f, fall.id);
        GtkWindow* dialog = nullptr;
        ASSERT_TRUE(pumpenBis([&] {
            // The chooser is recognised by its type, since there is no message text to search for.
            for (GtkWindow* d : offeneDialoge()) {
                if (GTK_IS_FILE_CHOOSER(d)) {
                    dialog = d;
                }
            }
            return dialog != nullptr;
        }));
        GtkFileChooser* waehler = GTK_FILE_CHOOSER(dialog);
        EXPECT_EQ(gtk_file_chooser_get_action(waehler), GTK_FILE_CHOOSER_ACTION_OPEN);
        EXPECT_EQ(static_cast<bool>(gtk_file_chooser_get_select_multiple(waehler)), fall.mehrere);
        gtk_file_chooser_set_current_folder(waehler, dateien.pfad().c_str());
        // The chooser loads the folder in the background; a selection holds only once the files are known.
        // Selecting by name replaces the selection in GTK 3, so several files are chosen by selecting the whole
        // folder, which holds just them, in the chooser's list.
        ASSERT_TRUE(pumpenBis([&] {
            // The selection is made anew on each round of the wait, because one made before the
            // folder has loaded may not hold.
            if (fall.mehrere) {
                auto* liste = GTK_TREE_VIEW(widgetFinden(GTK_WIDGET(dialog), GTK_TYPE_TREE_VIEW));
                gtk_tree_selection_select_all(gtk_tree_view_get_selection(liste));
            } else {
                gtk_file_chooser_select_filename(waehler, (dateien / fall.waehlen[0]).c_str());
            }
            // The list and its strings belong to the caller and are fetched on every round, so
            // both are freed here before the count is compared. Only the number is checked, 2 for
            // "dateien" and 1 for "datei"; which files they were shows in the page's answer.
            GSList* gewaehlt = gtk_file_chooser_get_filenames(waehler);
            std::size_t drin = g_slist_length(gewaehlt);
            g_slist_free_full(gewaehlt, g_free);
            return drin == fall.waehlen.size();
        }));
        bildschirmfoto(dialog, std::string("dateiwahl-") + fall.id);
        druecken(fall.knopf);
        std::optional<Meldung> m = meldungAbwarten(fall.id);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->wert, fall.antwort);
    }
}

TEST_F(Dialogtest, EinFensterDasSichMitOffenemDialogSchliesstAntwortetEinmalAbgebrochen) {
    Browserfenster& f = oeffnen("/fixtures/dialoge.html");
    klicken(f, "confirm");
    ASSERT_NE(dialogAbwarten("Soll das Turnier gelöscht werden?"), nullptr);
    f.fenster().schliessen();
    // Checked without pumping the loop first: closing the window has to take the sheet down before
    // the call returns.
    EXPECT_TRUE(offeneDialoge().empty());
    std::optional<Meldung> m = meldungAbwarten("confirm");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wert, "false");
    // Lets pending events run before counting, so that a second answer would have been reported by
    // then. The count covers only reports made since this test began.
    abarbeiten();
    EXPECT_EQ(anzahl("confirm"), 1u);
    EXPECT_TRUE(pumpenBis([&] { return f.freigegeben(); }));
}

TEST_F(Dialogtest, EinBlattSperrtNurSeinFenster) {
    Browserfenster& a = oeffnen("/fixtures/dialoge.html");
    Browserfenster& b = oeffnen("/admin/");
    klicken(a, "alert");
    GtkWindow* dialog = dialogAbwarten("Das ist ein Hinweis.");
    ASSERT_NE(dialog, nullptr);
    GtkWindow* fa = gtkFenster(a.fenster()).fenster();
    GtkWindow* fb = gtkFenster(b.fenster()).fenster();
    // The sheet holds the grab of its own window group; the other window is in another group, without a grab.
    EXPECT_EQ(gtk_window_get_group(dialog), gtk_window_get_group(fa));
    EXPECT_NE(gtk_window_get_group(fb), gtk_window_get_group(fa));
    EXPECT_EQ(gtk_window_group_get_current_grab(gtk_window_get_group(fa)), GTK_WIDGET(dialog));
    EXPECT_EQ(gtk_window_group_get_current_grab(gtk_window_get_group(fb)), nullptr);
    // The other window goes on working: it navigates while the sheet is open.
    std::size_t ladungen = anzahl("load");
    // The count of loads was taken before this click, so even a page that loads at once is noticed
    // as an increase.
    klicken(b, "oeffentlich");
    EXPECT_TRUE(pumpenBis([&] { return anzahl("load") > ladungen; }));
    druecken("OK");
    // The wait passes over the load report that the other window has added in the meantime.
    EXPECT_TRUE(meldungAbwarten("alert"));
    // Without a sheet the window is back in the default group.
    EXPECT_EQ(gtk_window_get_group(fa), gtk_window_get_group(nullptr));
}

TEST_F(Dialogtest, EinModalerAlarmMeldetKnopfAnkreuzfeldUndText) {
    plattform::Alarm alarm;
    alarm.nachricht = "Beenden?";
    alarm.information = "Der Server wird gestoppt.";
    alarm.knoepfe = {"Beenden", "In der Leiste", "Abbrechen"};
    alarm.unterdrueckung = "Nicht mehr fragen";
    alarm.textfeld = plattform::Textfeld{"vorher"};
    // The alert runs its own loop; the answer comes from a timer inside it.
    bool geprueft = false;
    // alarmModal returns only once the alert is answered, so this timer has to be set up before
    // the call. It looks every 20 ms and does nothing until the dialog exists.
    guint quelle = g_timeout_add(
        20,
        [](gpointer g) -> gboolean {
            GtkWindow* dialog = dialogMitText("Beenden?");
            if (dialog == nullptr) {
                return G_SOURCE_CONTINUE;
            }
            *static_cast<bool*>(g) = gtk_window_get_transient_for(dialog) == nullptr && gtk_window_get_modal(dialog) &&
                                     dialogMitText("Der Server wird gestoppt.") == dialog;
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widgetFinden(GTK_WIDGET(dialog), GTK_TYPE_CHECK_BUTTON)),
                                         TRUE);
            gtk_entry_set_text(GTK_ENTRY(widgetFinden(GTK_WIDGET(dialog), GTK_TYPE_ENTRY)), "nachher");
            gtk_button_clicked(knopfFinden("In der Leiste"));
            // The timer stays alive after the click as well, because g_source_remove below needs a
            // source that still exists; GLib logs a critical message for an id it no longer knows.
            return G_SOURCE_CONTINUE;
        },
        &geprueft);
    plattform::AlarmAntwort antwort = plattform().alarmModal(alarm);
    g_source_remove(quelle);
    EXPECT_TRUE(geprueft);
    // Buttons are numbered in the order of `knoepfe`: "Beenden" is ersterKnopf, so "In der Leiste"
    // is one more.
    EXPECT_EQ(antwort.knopf, plattform::ersterKnopf + 1);
    EXPECT_TRUE(antwort.unterdrueckt);
    EXPECT_EQ(antwort.text, "nachher");
    EXPECT_TRUE(offeneDialoge().empty());
}

TEST_F(Dialogtest, EinBlattEndetBeimSchliessenSeinesFenstersGenauEinmal) {
    Browserfenster& f = oeffnen("/admin/");
    int antworten = 0;
    plattform::AlarmAntwort letzte;
    plattform::Alarm alarm;
    alarm.nachricht = "Hinweis im Fenster";
    alarm.knoepfe = {"OK"};
    // Unlike alarmModal this call returns while the sheet is still open, and the answer comes
    // through the callback.
    plattform().alarmAlsBlatt(f.fenster(), alarm, [&](plattform::AlarmAntwort a) {
        ++antworten;
        letzte = a;
    });
    ASSERT_NE(dialogAbwarten("Hinweis im Fenster"), nullptr);
    EXPECT_EQ(antworten, 0);
    f.fenster().schliessen();
    // The second close must not produce another answer; the callback's counter has to stay at 1
    // even after the pending events have run.
    f.fenster().schliessen();
    abarbeiten();
    EXPECT_EQ(antworten, 1);
    EXPECT_EQ(letzte.knopf, plattform::abgebrochen);
    EXPECT_TRUE(offeneDialoge().empty());
}

}  // namespace

}  // namespace wh::test
