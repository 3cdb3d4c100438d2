// What a browser window gives besides its page: zoom by keys and Control with the wheel, back and forward by keys
// and the mouse's side buttons, printing through the system's print dialog as a sheet, and the find bar.
#include <gtk/gtkunixprint.h>

#include <string>
#include <utility>

#include "plattform/ansicht.h"
#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/fenster.h"

namespace wh::plattform::gtk {

namespace {

constexpr const char* zurueckAktion = "zurueck";
constexpr const char* vorAktion = "vor";
constexpr auto suchoptionen =
    static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

// The mouse's side buttons, as X numbers them.
constexpr guint maustasteZurueck = 8;
constexpr guint maustasteVor = 9;

}  // namespace

void GtkFenster::browserEinrichten() {
    // Back and forward are actions of the window, so that their keys go with it as the menu's keys go with the
    // application; the keyboards' own back and forward keys do the same.
    static const GActionEntry aktionen[] = {
        {zurueckAktion,
         [](GSimpleAction*, GVariant*, gpointer selbst) noexcept {
             geschuetzt("zurueck", [&] { webkit_web_view_go_back(static_cast<GtkFenster*>(selbst)->web_.get()); });
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
        {vorAktion,
         [](GSimpleAction*, GVariant*, gpointer selbst) noexcept {
             geschuetzt("vor", [&] { webkit_web_view_go_forward(static_cast<GtkFenster*>(selbst)->web_.get()); });
         },
         nullptr,
         nullptr,
         nullptr,
         {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(fenster_.get()), aktionen, G_N_ELEMENTS(aktionen), this);
    GtkApplication* app = plattform_.anwendung();
    const char* zurueck[] = {"<Alt>Left", "Back", nullptr};
    const char* vor[] = {"<Alt>Right", "Forward", nullptr};
    gtk_application_set_accels_for_action(app, (std::string("win.") + zurueckAktion).c_str(), zurueck);
    gtk_application_set_accels_for_action(app, (std::string("win.") + vorAktion).c_str(), vor);

    GtkWidget* ansicht = GTK_WIDGET(web_.get());
    gtk_widget_add_events(ansicht, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(ansicht, "scroll-event", G_CALLBACK(beiRollen), this);
    g_signal_connect(ansicht, "button-press-event", G_CALLBACK(beiMaustaste), this);
    WebKitFindController* suche = webkit_web_view_get_find_controller(web_.get());
    // The count comes with counted-matches alone: found-text after a step to the next match tells no total.
    g_signal_connect(suche, "counted-matches", G_CALLBACK(beiTreffern), this);
}

void GtkFenster::browserAbbauen() {
    if (suchabfrage_) {
        g_cancellable_cancel(suchabfrage_.get());
    }
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(web_.get()), this);
    if (suchfeld_ != nullptr) {
        g_signal_handlers_disconnect_by_data(suchfeld_, this);
    }
}

// ---- Zoom ----------------------------------------------------------------------------------------------------------

void GtkFenster::zoomen(Zoomschritt schritt) {
    WebKitWebView* ansicht = web_.get();
    webkit_web_view_set_zoom_level(ansicht, zoomstufe(webkit_web_view_get_zoom_level(ansicht), schritt));
}

gboolean GtkFenster::beiRollen(GtkWidget*, GdkEventScroll* ereignis, gpointer selbst) noexcept {
    return geschuetzt("scroll-event", FALSE, [&]() -> gboolean {
        auto* f = static_cast<GtkFenster*>(selbst);
        if ((ereignis->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) {
            return FALSE;
        }
        // A wheel's step is one level; a touchpad's fractions of a step add up (rollzoom).
        int stufen = 0;
        if (ereignis->direction == GDK_SCROLL_UP) {
            stufen = 1;
        } else if (ereignis->direction == GDK_SCROLL_DOWN) {
            stufen = -1;
        } else if (ereignis->direction == GDK_SCROLL_SMOOTH) {
            const Rollzoom zoom = rollzoom(f->rollrest_, ereignis->delta_y);
            f->rollrest_ = zoom.rest;
            stufen = zoom.stufen;
        }
        for (; stufen > 0; --stufen) {
            f->zoomen(Zoomschritt::Groesser);
        }
        for (; stufen < 0; ++stufen) {
            f->zoomen(Zoomschritt::Kleiner);
        }
        return TRUE;
    });
}

gboolean GtkFenster::beiMaustaste(GtkWidget*, GdkEventButton* ereignis, gpointer selbst) noexcept {
    return geschuetzt("button-press-event", FALSE, [&]() -> gboolean {
        auto* f = static_cast<GtkFenster*>(selbst);
        if (ereignis->type != GDK_BUTTON_PRESS) {
            return FALSE;
        }
        if (ereignis->button == maustasteZurueck) {
            webkit_web_view_go_back(f->web_.get());
            return TRUE;
        }
        if (ereignis->button == maustasteVor) {
            webkit_web_view_go_forward(f->web_.get());
            return TRUE;
        }
        return FALSE;
    });
}

// ---- Printing ------------------------------------------------------------------------------------------------------

// The system's print dialog as a sheet, so that it blocks only this window and ends with it; the page is printed
// with what was chosen once it has ended with "Print".
void GtkFenster::drucken() {
    Objekt<WebKitPrintOperation> druck = uebernehmen(webkit_print_operation_new(web_.get()));
    GtkWidget* dialog = gtk_print_unix_dialog_new(plattform_.beschriftungen().drucken.c_str(), fenster());
    GtkPrintUnixDialog* druckdialog = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_print_unix_dialog_set_manual_capabilities(
        druckdialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                                       GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_REVERSE |
                                                       GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP));
    gtk_print_unix_dialog_set_embed_page_setup(druckdialog, TRUE);
    if (GtkPrintSettings* einstellungen = webkit_print_operation_get_print_settings(druck.get())) {
        gtk_print_unix_dialog_set_settings(druckdialog, einstellungen);
    }
    if (GtkPageSetup* seite = webkit_print_operation_get_page_setup(druck.get())) {
        gtk_print_unix_dialog_set_page_setup(druckdialog, seite);
    }
    blattOeffnen(dialog,
                 [dialog, druck = std::shared_ptr<WebKitPrintOperation>(druck.release(), g_object_unref)](
                     int antwort) -> std::function<void()> {
                     GtkPrintUnixDialog* d = GTK_PRINT_UNIX_DIALOG(dialog);
                     GtkPrinter* drucker = gtk_print_unix_dialog_get_selected_printer(d);
                     if (antwort != GTK_RESPONSE_OK || drucker == nullptr) {
                         return {};
                     }
                     GtkPrintSettings* einstellungen = gtk_print_unix_dialog_get_settings(d);
                     gtk_print_settings_set_printer(einstellungen, gtk_printer_get_name(drucker));
                     webkit_print_operation_set_print_settings(druck.get(), einstellungen);
                     g_object_unref(einstellungen);
                     webkit_print_operation_set_page_setup(druck.get(), gtk_print_unix_dialog_get_page_setup(d));
                     return [druck] {
                         // The operation keeps itself until WebKit has sent the page to the printer.
                         WebKitPrintOperation* laufend = WEBKIT_PRINT_OPERATION(g_object_ref(druck.get()));
                         g_signal_connect(laufend, "finished", G_CALLBACK(g_object_unref), nullptr);
                         webkit_print_operation_print(laufend);
                     };
                 });
}

// ---- Find in page --------------------------------------------------------------------------------------------------

void GtkFenster::suchleisteOeffnen() {
    if (suchleiste_ == nullptr) {
        suchleisteBauen();
    }
    gtk_widget_show_all(suchleiste_);
    gtk_widget_grab_focus(suchfeld_);
    trefferHervorheben(true);
    // Searched again: the page may have changed since the bar was last open.
    suchen();
}

// The current match is the page's selection, which WebKit paints in a faint grey while the view has no focus, as it
// has none while the user types in the find bar. While the bar is open, the selection keeps the highlight's colours.
void GtkFenster::trefferHervorheben(bool an) {
    WebKitUserContentManager* inhalte = webkit_web_view_get_user_content_manager(web_.get());
    if (an && !trefferstil_) {
        trefferstil_.reset(webkit_user_style_sheet_new(
            "::selection { background-color: Highlight !important; color: HighlightText !important; }",
            WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
        webkit_user_content_manager_add_style_sheet(inhalte, trefferstil_.get());
    } else if (!an && trefferstil_) {
        webkit_user_content_manager_remove_style_sheet(inhalte, trefferstil_.get());
        trefferstil_.reset();
    }
}

void GtkFenster::suchleisteBauen() {
    // The bar floats over the page's top right corner, so that opening it moves nothing of the page.
    GtkWidget* rahmen = gtk_frame_new(nullptr);
    gtk_widget_set_halign(rahmen, GTK_ALIGN_END);
    gtk_widget_set_valign(rahmen, GTK_ALIGN_START);
    gtk_widget_set_margin_end(rahmen, 12);
    gtk_style_context_add_class(gtk_widget_get_style_context(rahmen), "app-notification");
    GtkWidget* zeile = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    suchfeld_ = gtk_search_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(suchfeld_), 24);
    trefferanzeige_ = gtk_label_new("");
    gtk_label_set_width_chars(GTK_LABEL(trefferanzeige_), 12);
    GtkWidget* zu = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_button_set_relief(GTK_BUTTON(zu), GTK_RELIEF_NONE);
    // A screen reader would name them by their icons, in English; the tool tips say the same.
    const Beschriftungen& worte = plattform_.beschriftungen();
    for (const auto& [teil, name] : {std::pair{suchfeld_, worte.suchen}, std::pair{zu, worte.suchleisteSchliessen}}) {
        atk_object_set_name(gtk_widget_get_accessible(teil), name.c_str());
        gtk_widget_set_tooltip_text(teil, name.c_str());
    }
    gtk_box_pack_start(GTK_BOX(zeile), suchfeld_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(zeile), trefferanzeige_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(zeile), zu, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(rahmen), zeile);
    // The page sits in the overlay that the window was built with.
    gtk_overlay_add_overlay(GTK_OVERLAY(gtk_widget_get_parent(GTK_WIDGET(web_.get()))), rahmen);
    suchleiste_ = rahmen;

    g_signal_connect(suchfeld_, "search-changed", G_CALLBACK(+[](GtkSearchEntry*, gpointer selbst) noexcept {
                         geschuetzt("search-changed", [&] { static_cast<GtkFenster*>(selbst)->suchen(); });
                     }),
                     this);
    g_signal_connect(suchfeld_, "key-press-event", G_CALLBACK(beiSuchtaste), this);
    g_signal_connect_swapped(zu, "clicked", G_CALLBACK(+[](gpointer selbst) noexcept {
                                 geschuetzt("clicked",
                                            [&] { static_cast<GtkFenster*>(selbst)->suchleisteSchliessen(); });
                             }),
                             this);
}

void GtkFenster::suchen() {
    WebKitFindController* suche = webkit_web_view_get_find_controller(web_.get());
    const char* text = gtk_entry_get_text(GTK_ENTRY(suchfeld_));
    if (text == nullptr || *text == '\0') {
        webkit_find_controller_search_finish(suche);
        gtk_label_set_text(GTK_LABEL(trefferanzeige_), "");
        return;
    }
    webkit_find_controller_search(suche, text, suchoptionen, hoechsteTreffer);
    webkit_find_controller_count_matches(suche, text, suchoptionen, hoechsteTreffer);
}

void GtkFenster::suchleisteSchliessen() {
    if (suchleiste_ == nullptr || !gtk_widget_get_visible(suchleiste_)) {
        return;
    }
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(web_.get()));
    trefferHervorheben(false);
    gtk_widget_hide(suchleiste_);
    gtk_widget_grab_focus(GTK_WIDGET(web_.get()));
}

// WebKitGTK 2.50's find controller, searching backwards from a match that it selected itself, finds that match
// again; from the same match selected by the page's find it goes back to the one before, round to the last. So the
// page's find selects the match anew first, then the controller steps back. Depending on how soon after the
// controller's step it looks, the page sees that match selected whole or as a caret at its end: from the whole match
// the page's find would step back itself, from the caret it finds the match again. So it always starts from that
// caret. The text reaches the page as an argument, never as part of the script.
void GtkFenster::vorigenTrefferSuchen() {
    // find(text, caseSensitive, backwards, wrapAround)
    static constexpr const char* zurueck = R"(
        if (getSelection().rangeCount > 0) {
            getSelection().collapseToEnd();
        }
        return window.find(text, false, true, true);)";
    if (!suchabfrage_) {
        suchabfrage_ = uebernehmen(g_cancellable_new());
    }
    GVariantDict argumente;
    g_variant_dict_init(&argumente, nullptr);
    g_variant_dict_insert(&argumente, "text", "s", gtk_entry_get_text(GTK_ENTRY(suchfeld_)));
    webkit_web_view_call_async_javascript_function(
        web_.get(), zurueck, -1, g_variant_dict_end(&argumente), nullptr, nullptr, suchabfrage_.get(),
        [](GObject* quelle, GAsyncResult* ergebnis, gpointer selbst) noexcept {
            geschuetzt("search-previous", [&] {
                Fehler fehler;
                Objekt<JSCValue> wert = uebernehmen(webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(quelle), ergebnis, fehler.zeiger()));
                if (g_error_matches(fehler.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                    return;
                }
                auto* f = static_cast<GtkFenster*>(selbst);
                webkit_find_controller_search_previous(webkit_web_view_get_find_controller(f->web_.get()));
            });
        },
        this);
}

std::string GtkFenster::trefferanzeige() const {
    if (suchleiste_ == nullptr || !gtk_widget_get_visible(suchleiste_)) {
        return {};
    }
    return gtk_label_get_text(GTK_LABEL(trefferanzeige_));
}

gboolean GtkFenster::beiSuchtaste(GtkWidget*, GdkEventKey* ereignis, gpointer selbst) noexcept {
    return geschuetzt("key-press-event", FALSE, [&]() -> gboolean {
        auto* f = static_cast<GtkFenster*>(selbst);
        const auto mods = ereignis->state & gtk_accelerator_get_default_mod_mask();
        WebKitFindController* suche = webkit_web_view_get_find_controller(f->web_.get());
        switch (ereignis->keyval) {
            case GDK_KEY_Escape:
                f->suchleisteSchliessen();
                return TRUE;
            case GDK_KEY_Return:
            case GDK_KEY_KP_Enter:
            case GDK_KEY_ISO_Enter:
                if (mods == GDK_SHIFT_MASK) {
                    f->vorigenTrefferSuchen();
                } else if (mods == 0) {
                    webkit_find_controller_search_next(suche);
                }
                return TRUE;
            default:
                return FALSE;
        }
    });
}

void GtkFenster::beiTreffern(WebKitFindController*, guint anzahl, gpointer selbst) noexcept {
    geschuetzt("counted-matches", [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        if (f->trefferanzeige_ != nullptr) {
            gtk_label_set_text(GTK_LABEL(f->trefferanzeige_), trefferText(anzahl, hoechsteTreffer).c_str());
        }
    });
}

}  // namespace wh::plattform::gtk
