// The dialogs a page asks for: alert(), confirm() and prompt(), and the file chooser of an upload field.
#include <memory>
#include <utility>

#include "plattform/gtk/fenster.h"
#include "plattform/zuordnung.h"

namespace wh::plattform::gtk {

namespace {

// A script dialog of the page, referenced until its answer has closed it. The shell answers once; the seam's holder
// (einmal) closes it with that answer, or with the negative one when the answer never comes, because the view or the
// shell went first.
std::shared_ptr<WebKitScriptDialog> gehalten(WebKitScriptDialog* dialog) {
    // The pointer owns the added reference and gives it back through the deleter. Copies of the
    // pointer, and so copies of the callbacks that capture it, share this one reference; the
    // dialog is unreferenced when the last of them goes.
    return {webkit_script_dialog_ref(dialog), webkit_script_dialog_unref};
}

}  // namespace

// Each kind of dialog is handed to the delegate with a callback, and the handler returns without
// waiting for the answer. TRUE tells WebKit that the dialog is dealt with here, so that it shows
// none of its own.
gboolean GtkFenster::beiSkriptdialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer selbst) noexcept {
    return geschuetzt("script-dialog", TRUE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        WebKitScriptDialogType typ = webkit_script_dialog_get_dialog_type(dialog);
        std::string text = webkit_script_dialog_get_message(dialog);
        // Taken before the delegate is called: a reference held past the handler's return is what
        // lets WebKit wait for a later webkit_script_dialog_close.
        std::shared_ptr<WebKitScriptDialog> offen = gehalten(dialog);
        switch (typ) {
            case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: {
                // Answered as the user's close rules it; unanswered, the page stays.
                auto antworten = einmal<Schliessereignis>(
                    [offen, unterwegs = f->schliessenUnterwegs_](Schliessereignis antwort) {
                        // The step is worked out from the state at the time of the answer, not
                        // from that at the dialog's opening. The callback holds its own copy of
                        // the pointer to that state and does not reach through the window for it.
                        const Schliessschritt schritt = schliessSchritt(*unterwegs, antwort);
                        *unterwegs = schritt.unterwegs;
                        // Only SeiteVerlassen confirms; any other outcome keeps the page. The
                        // result has to be set before the close, which hands it to the page.
                        webkit_script_dialog_confirm_set_confirmed(offen.get(),
                                                                   schritt.folge == Schliessfolge::SeiteVerlassen);
                        webkit_script_dialog_close(offen.get());
                    },
                    Schliessereignis::Unbeantwortet);
                // The delegate's bool covers only the two answers of a user: true becomes
                // Verlassen, false Bleiben. Unbeantwortet stays distinct from a deliberate
                // Bleiben, so that schliessSchritt can tell them apart.
                f->delegate()->seitenVerlassen(f->seitentitel(), [antworten](bool verlassen) {
                    antworten(verlassen ? Schliessereignis::Verlassen : Schliessereignis::Bleiben);
                });
                break;
            }
            case WEBKIT_SCRIPT_DIALOG_ALERT:
                // An alert carries no result, so its callback only closes; the page's script
                // stands still until then.
                f->delegate()->seitenAlarm(text, einmal([offen] { webkit_script_dialog_close(offen.get()); }));
                break;
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
                // Without an answer, confirm() returns false, as if the user had cancelled.
                f->delegate()->seitenBestaetigung(text, einmal<bool>(
                                                            [offen](bool ja) {
                                                                webkit_script_dialog_confirm_set_confirmed(offen.get(),
                                                                                                           ja);
                                                                webkit_script_dialog_close(offen.get());
                                                            },
                                                            false));
                break;
            case WEBKIT_SCRIPT_DIALOG_PROMPT:
                // A prompt without a default text is passed on as no value. In the answer, an
                // empty text differs from none: "" is set and prompt() returns "", while nullopt
                // sets nothing.
                f->delegate()->seitenEingabe(text, textOderNichts(webkit_script_dialog_prompt_get_default_text(dialog)),
                                             einmal<std::optional<std::string>>(
                                                 [offen](const std::optional<std::string>& eingabe) {
                                                     // Without a text the page's prompt() answers null.
                                                     if (eingabe) {
                                                         webkit_script_dialog_prompt_set_text(offen.get(),
                                                                                              eingabe->c_str());
                                                     }
                                                     webkit_script_dialog_close(offen.get());
                                                 },
                                                 std::nullopt));
                break;
            default:
                // A kind not handled above is closed at once without a result, so that the page
                // does not wait for an answer nobody will give.
                webkit_script_dialog_close(offen.get());
                break;
        }
        return TRUE;
    });
}

gboolean GtkFenster::beiDateiwahl(WebKitWebView*, WebKitFileChooserRequest* anfrage, gpointer selbst) noexcept {
    return geschuetzt("run-file-chooser", TRUE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        // The request must outlive this handler, since the choice may come later; the callback
        // shares this reference and releases it with its last copy.
        std::shared_ptr<WebKitFileChooserRequest> offen(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(anfrage)),
                                                        g_object_unref);
        bool mehrere = webkit_file_chooser_request_get_select_multiple(anfrage);
        f->delegate()->seitenDateiauswahl(mehrere, einmal<Dateiwahl>(
                                                       [offen](const Dateiwahl& wahl) {
                                                           // No choice, an empty list and the nullopt of an
                                                           // unanswered request all end here as a cancel.
                                                           if (!wahl || wahl->empty()) {
                                                               webkit_file_chooser_request_cancel(offen.get());
                                                               return;
                                                           }
                                                           // The array only borrows the strings of wahl, so it
                                                           // is built and used within this one call.
                                                           std::vector<const char*> pfade;
                                                           for (const std::string& p : *wahl) {
                                                               pfade.push_back(p.c_str());
                                                           }
                                                           // WebKit finds the end of the list by this null
                                                           // pointer: two chosen files make an array of three
                                                           // entries.
                                                           pfade.push_back(nullptr);
                                                           webkit_file_chooser_request_select_files(offen.get(),
                                                                                                    pfade.data());
                                                       },
                                                       std::nullopt));
        return TRUE;
    });
}

}  // namespace wh::plattform::gtk
