// The dialogs a page asks for: alert(), confirm() and prompt(), and the file chooser of an upload field.
#include <memory>
#include <utility>

#include "plattform/gtk/fenster.h"

namespace wh::plattform::gtk {

// A script dialog of the page, referenced until it is answered. The shell answers once (the platform hands each
// sheet's end on once); the holder closes the dialog with that answer, or with the negative one when the answer
// never comes, because the view or the shell went first.
struct GtkFenster::Zustand {
    // A non-null pointer means the dialog is still unanswered. The callbacks below test it before
    // they touch the dialog.
    struct Skriptdialog {
        WebKitScriptDialog* dialog;
        // The reference of its own keeps the dialog valid after the signal handler has returned,
        // so that the shell may answer later.
        explicit Skriptdialog(WebKitScriptDialog* d) : dialog(webkit_script_dialog_ref(d)) {}
        // A copy would close the same dialog twice and give back a reference it never took.
        Skriptdialog(const Skriptdialog&) = delete;
        Skriptdialog& operator=(const Skriptdialog&) = delete;
        void schliessen() {
            if (dialog != nullptr) {
                webkit_script_dialog_close(dialog);
                // Clearing the pointer here makes a second call, such as the destructor's after an
                // answer, do nothing.
                webkit_script_dialog_unref(std::exchange(dialog, nullptr));
            }
        }
        ~Skriptdialog() { schliessen(); }
    };

    // The question of a page's beforeunload handler, answered as the user's close rules it; unanswered, the
    // page stays.
    struct Verlassensfrage {
        // Its own destructor runs after the body of ~Verlassensfrage() and by then finds the
        // dialog closed.
        Skriptdialog frage;
        // Shared with the window, so that an answer can still read and write the flag when the
        // window is gone.
        std::shared_ptr<bool> unterwegs;
        Verlassensfrage(WebKitScriptDialog* d, std::shared_ptr<bool> u) : frage(d), unterwegs(std::move(u)) {}
        Verlassensfrage(const Verlassensfrage&) = delete;
        Verlassensfrage& operator=(const Verlassensfrage&) = delete;
        // The first answer counts. After Bleiben, for example, the destructor's Unbeantwortet
        // returns at the null check and leaves the flag as Bleiben set it.
        void antworten(Schliessereignis antwort) {
            if (frage.dialog == nullptr) {
                return;
            }
            // The step takes the current flag and the answer and yields the new flag together with
            // what follows for the page.
            const Schliessschritt schritt = schliessSchritt(*unterwegs, antwort);
            *unterwegs = schritt.unterwegs;
            // The result has to be set before schliessen(), which sends the answer off and clears
            // the pointer.
            webkit_script_dialog_confirm_set_confirmed(frage.dialog, schritt.folge == Schliessfolge::SeiteVerlassen);
            frage.schliessen();
        }
        ~Verlassensfrage() { antworten(Schliessereignis::Unbeantwortet); }
    };

    // Holds the upload field's request in the same way: one answer, and a cancel when none comes.
    struct Dateiwahlanfrage {
        WebKitFileChooserRequest* anfrage;
        explicit Dateiwahlanfrage(WebKitFileChooserRequest* a)
            : anfrage(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(a))) {}
        Dateiwahlanfrage(const Dateiwahlanfrage&) = delete;
        Dateiwahlanfrage& operator=(const Dateiwahlanfrage&) = delete;
        void antworten(const Dateiwahl& wahl) {
            if (anfrage == nullptr) {
                return;
            }
            // No selection and an empty list both count as a cancel.
            if (wahl && !wahl->empty()) {
                std::vector<const char*> pfade;
                for (const std::string& p : *wahl) {
                    pfade.push_back(p.c_str());
                }
                // WebKit reads the array up to a null pointer, so two chosen files make three
                // entries. The pointers borrow from the strings in wahl, which outlive the call.
                pfade.push_back(nullptr);
                webkit_file_chooser_request_select_files(anfrage, pfade.data());
            } else {
                webkit_file_chooser_request_cancel(anfrage);
            }
            g_object_unref(std::exchange(anfrage, nullptr));
        }
        ~Dateiwahlanfrage() { antworten(std::nullopt); }
    };
};

// TRUE tells WebKit that the dialog is dealt with here, so it shows none of its own. The page's
// script waits until the holder closes the dialog.
gboolean GtkFenster::beiSkriptdialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer selbst) noexcept {
    return geschuetzt("script-dialog", TRUE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        WebKitScriptDialogType typ = webkit_script_dialog_get_dialog_type(dialog);
        std::string text = webkit_script_dialog_get_message(dialog);
        if (typ == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
            // The callback shares the holder. When its last copy is dropped without a call, the
            // destructor answers.
            auto frage = std::make_shared<Zustand::Verlassensfrage>(dialog, f->schliessenUnterwegs_);
            f->delegate_.seitenVerlassen(f->seitentitel(), [frage](bool verlassen) {
                frage->antworten(verlassen ? Schliessereignis::Verlassen : Schliessereignis::Bleiben);
            });
            return TRUE;
        }
        // The callbacks share this holder too. For a type without a case below nothing else keeps
        // it, so the dialog closes when this function ends.
        auto offen = std::make_shared<Zustand::Skriptdialog>(dialog);
        switch (typ) {
            case WEBKIT_SCRIPT_DIALOG_ALERT:
                f->delegate_.seitenAlarm(text, [offen] { offen->schliessen(); });
                break;
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
                f->delegate_.seitenBestaetigung(text, [offen](bool ja) {
                    if (offen->dialog != nullptr) {
                        webkit_script_dialog_confirm_set_confirmed(offen->dialog, ja);
                    }
                    offen->schliessen();
                });
                break;
            case WEBKIT_SCRIPT_DIALOG_PROMPT: {
                const char* vorgabe = webkit_script_dialog_prompt_get_default_text(dialog);
                std::optional<std::string> v;
                // An empty default text is passed on as no default.
                if (vorgabe != nullptr && *vorgabe != '\0') {
                    v = vorgabe;
                }
                f->delegate_.seitenEingabe(text, v, [offen](std::optional<std::string> eingabe) {
                    // Without a text the page's prompt() answers null.
                    if (offen->dialog != nullptr && eingabe) {
                        // An empty text is still a text: with "" the page gets an empty string,
                        // not null.
                        webkit_script_dialog_prompt_set_text(offen->dialog, eingabe->c_str());
                    }
                    offen->schliessen();
                });
                break;
            }
            default:
                break;
        }
        return TRUE;
    });
}

// TRUE takes the request over from WebKit's own chooser. The answer may come after the return,
// since the holder keeps a reference.
gboolean GtkFenster::beiDateiwahl(WebKitWebView*, WebKitFileChooserRequest* anfrage, gpointer selbst) noexcept {
    return geschuetzt("run-file-chooser", TRUE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        auto offen = std::make_shared<Zustand::Dateiwahlanfrage>(anfrage);
        bool mehrere = webkit_file_chooser_request_get_select_multiple(anfrage);
        f->delegate_.seitenDateiauswahl(mehrere, [offen](const Dateiwahl& wahl) { offen->antworten(wahl); });
        return TRUE;
    });
}

}  // namespace wh::plattform::gtk
