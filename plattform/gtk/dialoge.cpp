// Alerts and the open panel: application-modal with a loop of their own, or as a sheet that blocks one window.
#include <gdk/gdkx.h>

#include <algorithm>
#include <utility>

#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/dialoge.h"
#include "plattform/gtk/fenster.h"
#include "plattform/zuordnung.h"

namespace wh::plattform::gtk {

namespace {

// The user's input and the window manager's close requests; focus, drawing and the rest go on as usual.
bool istEingabe(GdkEventType typ) {
    switch (typ) {
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_MOTION_NOTIFY:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
        case GDK_DELETE:
            return true;
        default:
            return false;
    }
}

// While an application-modal alert waits, a window that shows a sheet takes no input either. GTK's modal grab
// holds only the windows of the alert's own, the default, window group; a window with a sheet is in a group of
// its own (so that its sheet blocks only it), where the sheet's grab rules instead. This event handler drops input
// and close requests for every window of such a group, the sheets included, before GTK sees them. It is installed
// at the first alert and stays until the platform goes; it passes everything on while no alert waits.
void eingabeFiltern(GdkEvent* ereignis, gpointer plattform) noexcept {
    geschuetzt("input filter", [&] {
        if (static_cast<GtkPlattform*>(plattform)->modalOffen() && istEingabe(ereignis->type)) {
            GtkWidget* ziel = gtk_get_event_widget(ereignis);
            GtkWidget* oben = ziel != nullptr ? gtk_widget_get_toplevel(ziel) : nullptr;
            if (oben != nullptr && GTK_IS_WINDOW(oben) && gtk_window_has_group(GTK_WINDOW(oben))) {
                return;
            }
        }
        gtk_main_do_event(ereignis);
    });
}

// On X11 an application-modal alert is made a transient of the shell's window that stands highest (one in full
// screen, else the key window) by WM_TRANSIENT_FOR alone, so that the window manager stacks it above that window,
// full screen included, and gives it the focus; without that hint openbox stacks it below a full-screen window while
// it takes the keyboard. GTK's own parent would also put the alert into that window's window group, where the grab
// of a sheet rules, and the alert must stay in the default group, whose grab holds every window. A transient of the
// whole application (the root window as its parent) does not raise it above a full-screen window under openbox.
void ueberFenster(GtkWidget* dialog, GtkWindow* oben) {
    gtk_widget_realize(dialog);
    GdkWindow* fenster = gtk_widget_get_window(dialog);
    GdkWindow* eltern = oben != nullptr ? gtk_widget_get_window(GTK_WIDGET(oben)) : nullptr;
    if (fenster == nullptr || eltern == nullptr || !GDK_IS_X11_WINDOW(fenster) || !GDK_IS_X11_WINDOW(eltern)) {
        return;
    }
    const gulong xid = GDK_WINDOW_XID(eltern);
    gdk_property_change(fenster, gdk_atom_intern_static_string("WM_TRANSIENT_FOR"),
                        gdk_atom_intern_static_string("WINDOW"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(&xid), 1);
}

}  // namespace

void alsDialog(GtkWidget* dialog, bool groesseAenderbar) {
    gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_widget_realize(dialog);
    if (GdkWindow* fenster = gtk_widget_get_window(dialog)) {
        gdk_window_set_functions(fenster, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE |
                                                                     (groesseAenderbar ? GDK_FUNC_RESIZE : 0)));
        // The buttons go with the frame's decorations: some window managers keep them for the functions alone.
        gdk_window_set_decorations(fenster, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE |
                                                                         (groesseAenderbar ? GDK_DECOR_RESIZEH : 0)));
    }
}

Alarmdialog alarmdialogBauen(const Alarm& alarm, GtkWindow* eltern, const std::string& titel) {
    Alarmdialog teile;
    teile.dialog = gtk_message_dialog_new(eltern, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, nullptr);
    GtkMessageDialog* dialog = GTK_MESSAGE_DIALOG(teile.dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), titel.c_str());
    Text markup(g_markup_printf_escaped("<b>%s</b>", alarm.nachricht.c_str()));
    gtk_message_dialog_set_markup(dialog, markup.get());
    if (!alarm.information.empty()) {
        gtk_message_dialog_format_secondary_text(dialog, "%s", alarm.information.c_str());
    }
    GtkWidget* bereich = gtk_message_dialog_get_message_area(dialog);
    // A text may hold a long path or name without a space; it breaks inside the word too, so that the alert
    // never grows wider than the screen.
    gtk_container_foreach(
        GTK_CONTAINER(bereich),
        [](GtkWidget* kind, gpointer) noexcept {
            if (GTK_IS_LABEL(kind)) {
                gtk_label_set_line_wrap_mode(GTK_LABEL(kind), PANGO_WRAP_WORD_CHAR);
            }
        },
        nullptr);
    if (alarm.textfeld) {
        teile.textfeld = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(teile.textfeld), alarm.textfeld->vorgabe.c_str());
        gtk_entry_set_activates_default(GTK_ENTRY(teile.textfeld), TRUE);
        gtk_widget_set_size_request(teile.textfeld, static_cast<int>(alarm.textfeld->breite),
                                    static_cast<int>(alarm.textfeld->hoehe));
        gtk_widget_set_halign(teile.textfeld, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(bereich), teile.textfeld, FALSE, FALSE, 0);
        gtk_widget_show(teile.textfeld);
    }
    if (alarm.unterdrueckung) {
        teile.ankreuzfeld = gtk_check_button_new_with_label(alarm.unterdrueckung->c_str());
        gtk_box_pack_start(GTK_BOX(bereich), teile.ankreuzfeld, FALSE, FALSE, 0);
        gtk_widget_show(teile.ankreuzfeld);
    }
    // The first button answers 1000 and is the default; as on every desktop the affirmative first button
    // stands rightmost, so the buttons are placed from the last to the first.
    teile.knoepfe = alarm.knoepfe.size();
    for (std::size_t i = alarm.knoepfe.size(); i-- > 0;) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), ohneMnemonik(alarm.knoepfe[i]).c_str(),
                              ersterKnopf + static_cast<int>(i));
    }
    if (!alarm.knoepfe.empty()) {
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), ersterKnopf);
    }
    // A short message would make a narrow dialog, whose title bar then cuts its title to a few letters beside the
    // window manager's buttons; it is at least as wide as the title in bold with room for those buttons.
    Objekt<PangoLayout> titelsatz = uebernehmen(gtk_widget_create_pango_layout(teile.dialog, nullptr));
    Text titelmarkup(g_markup_printf_escaped("<b>%s</b>", titel.c_str()));
    pango_layout_set_markup(titelsatz.get(), titelmarkup.get(), -1);
    int titelbreite = 0;
    pango_layout_get_pixel_size(titelsatz.get(), &titelbreite, nullptr);
    gtk_widget_set_size_request(teile.dialog, std::max(320, titelbreite + 200), -1);
    alsDialog(teile.dialog, false);
    if (teile.textfeld != nullptr) {
        gtk_widget_grab_focus(teile.textfeld);
    } else if (GtkWidget* erster = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), ersterKnopf)) {
        gtk_widget_grab_focus(erster);
    }
    return teile;
}

AlarmAntwort alarmAntwortLesen(const Alarmdialog& teile, int antwort) {
    AlarmAntwort ergebnis;
    ergebnis.knopf = knopfAntwort(antwort, teile.knoepfe);
    if (teile.ankreuzfeld != nullptr) {
        ergebnis.unterdrueckt = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teile.ankreuzfeld));
    }
    if (teile.textfeld != nullptr) {
        ergebnis.text = gtk_entry_get_text(GTK_ENTRY(teile.textfeld));
    }
    return ergebnis;
}

GtkWindow* GtkPlattform::oberstesFenster() {
    for (GtkFenster* f : fenster_) {
        if (f->sichtbar() && f->vollbild()) {
            return f->fenster();
        }
    }
    Fenster* schluessel = schluesselFenster();
    GtkFenster* gtk = schluessel != nullptr ? alsGtk(*schluessel) : nullptr;
    return gtk != nullptr ? gtk->fenster() : nullptr;
}

AlarmAntwort GtkPlattform::modalZeigen(const Alarm& alarm) {
    if (beendet_) {
        return {};
    }
    registrieren();
    // No parent and the default window group: the alert blocks every window of the application; the windows
    // that show a sheet are in groups of their own and are held by the input filter.
    Alarmdialog teile = alarmdialogBauen(alarm, nullptr, optionen_.identitaet.name);
    ueberFenster(teile.dialog, oberstesFenster());
    if (!eingabeGefiltert_) {
        gdk_event_handler_set(eingabeFiltern, this, nullptr);
        eingabeGefiltert_ = true;
    }
    struct Warten {
        GMainLoop* schleife = nullptr;
        int antwort = GTK_RESPONSE_NONE;
    } warten{g_main_loop_new(nullptr, FALSE)};
    auto beiAntwort = +[](GtkDialog*, gint antwort, gpointer daten) noexcept {
        auto* w = static_cast<Warten*>(daten);
        w->antwort = antwort;
        g_main_loop_quit(w->schleife);
    };
    // Escape and the window's close button end the alert with a delete event. Left to GTK, the dialog would then
    // be destroyed before this loop returns and its answer is read; it is answered as cancelled and kept.
    auto beiLoeschen = +[](GtkWidget*, GdkEvent*, gpointer daten) noexcept -> gboolean {
        auto* w = static_cast<Warten*>(daten);
        w->antwort = GTK_RESPONSE_DELETE_EVENT;
        g_main_loop_quit(w->schleife);
        return TRUE;
    };
    gulong antwortHandler = g_signal_connect(teile.dialog, "response", G_CALLBACK(beiAntwort), &warten);
    gulong loeschHandler = g_signal_connect(teile.dialog, "delete-event", G_CALLBACK(beiLoeschen), &warten);
    gtk_window_present(GTK_WINDOW(teile.dialog));
    schleifen_.push_back(warten.schleife);
    g_main_loop_run(warten.schleife);
    schleifen_.erase(std::remove(schleifen_.begin(), schleifen_.end(), warten.schleife), schleifen_.end());
    g_main_loop_unref(warten.schleife);
    g_signal_handler_disconnect(teile.dialog, antwortHandler);
    g_signal_handler_disconnect(teile.dialog, loeschHandler);
    AlarmAntwort ergebnis = alarmAntwortLesen(teile, warten.antwort);
    gtk_widget_destroy(teile.dialog);
    return ergebnis;
}

// The platform hands each end on once and from the event loop, so these report it as soon as it is known.
void GtkPlattform::blattZeigen(Fenster& fenster, const Alarm& alarm, std::function<void(AlarmAntwort)> fertig) {
    GtkFenster* ziel = alsGtk(fenster);
    if (ziel == nullptr) {
        if (fertig) {
            fertig(AlarmAntwort{});
        }
        return;
    }
    Alarmdialog teile = alarmdialogBauen(alarm, ziel->fenster(), optionen_.identitaet.name);
    ziel->blattOeffnen(teile.dialog, [teile, fertig = std::move(fertig)](int antwort) -> std::function<void()> {
        AlarmAntwort ergebnis = alarmAntwortLesen(teile, antwort);
        return [fertig, ergebnis] {
            if (fertig) {
                fertig(ergebnis);
            }
        };
    });
}

void GtkPlattform::dateiauswahlZeigen(Fenster& fenster, bool mehrere, std::function<void(Dateiwahl)> fertig) {
    GtkFenster* ziel = alsGtk(fenster);
    if (ziel == nullptr) {
        if (fertig) {
            fertig(std::nullopt);
        }
        return;
    }
    // Opening chooses files only; folders can be entered but not chosen.
    const Beschriftungen& worte = optionen_.beschriftungen;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        worte.oeffnen.c_str(), ziel->fenster(), GTK_FILE_CHOOSER_ACTION_OPEN, worte.abbrechen.c_str(),
        GTK_RESPONSE_CANCEL, worte.oeffnen.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* waehler = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(waehler, mehrere);
    gtk_file_chooser_set_local_only(waehler, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    alsDialog(dialog, true);
    ziel->blattOeffnen(dialog, [waehler, fertig = std::move(fertig)](int antwort) -> std::function<void()> {
        std::vector<std::string> pfade;
        const bool gewaehlt = antwort == GTK_RESPONSE_ACCEPT;
        if (gewaehlt) {
            GSList* namen = gtk_file_chooser_get_filenames(waehler);
            for (GSList* n = namen; n != nullptr; n = n->next) {
                pfade.emplace_back(static_cast<const char*>(n->data));
            }
            g_slist_free_full(namen, g_free);
        }
        Dateiwahl wahl = dateiwahl(gewaehlt, std::move(pfade));
        return [fertig, wahl] {
            if (fertig) {
                fertig(wahl);
            }
        };
    });
}

}  // namespace wh::plattform::gtk
