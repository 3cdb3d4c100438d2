// The policies of a window's view: whether a navigation goes on, whether a response is shown or downloaded, and
// the window a page opens.
#include <algorithm>
#include <optional>
#include <string>

#include "plattform/gtk/fenster.h"
#include "plattform/gtk/webkonfig.h"
#include "plattform/zuordnung.h"

namespace wh::plattform::gtk {

gboolean GtkFenster::beiEntscheidung(WebKitWebView*, WebKitPolicyDecision* entscheidung, WebKitPolicyDecisionType typ,
                                     gpointer selbst) noexcept {
    return geschuetzt("decide-policy", FALSE, [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        if (typ == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* antwortEntscheidung = WEBKIT_RESPONSE_POLICY_DECISION(entscheidung);
            WebKitURIResponse* antwort = webkit_response_policy_decision_get_response(antwortEntscheidung);
            Antwort a;
            SoupMessageHeaders* kopf = webkit_uri_response_get_http_headers(antwort);
            a.http = kopf != nullptr;
            if (kopf != nullptr) {
                if (const char* wert = soup_message_headers_get_one(kopf, "Content-Disposition")) {
                    a.contentDisposition = wert;
                }
            }
            a.zeigbar = webkit_response_policy_decision_is_mime_type_supported(antwortEntscheidung);
            Antwortentscheidung e = geschuetzt("antwortEntscheiden", Antwortentscheidung::Erlauben,
                                               [&] { return f->delegate()->antwortEntscheiden(a); });
            if (e == Antwortentscheidung::Herunterladen) {
                webkit_policy_decision_download(entscheidung);
            } else {
                webkit_policy_decision_use(entscheidung);
            }
            return TRUE;
        }
        // Links with target=_blank come as a new-window action; allowed, WebKit goes on to "create".
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung);
        WebKitNavigationAction* aktion = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
        Navigationsaktion na;
        if (uri != nullptr) {
            na.url = uri;
            na.abgeworfen = std::find(f->abgeworfen_.begin(), f->abgeworfen_.end(), uri) != f->abgeworfen_.end();
        }
        f->abgeworfen_.clear();
        Navigationsentscheidung e = geschuetzt("navigationEntscheiden", Navigationsentscheidung::Abbrechen,
                                               [&] { return f->delegate()->navigationEntscheiden(na); });
        switch (e) {
            case Navigationsentscheidung::Abbrechen:
                webkit_policy_decision_ignore(entscheidung);
                break;
            case Navigationsentscheidung::Erlauben:
                webkit_policy_decision_use(entscheidung);
                break;
            case Navigationsentscheidung::Herunterladen:
                webkit_policy_decision_download(entscheidung);
                break;
        }
        return TRUE;
    });
}

// WebKit asks for the dragged data as soon as a drag moves over the view, for the page's drag events; a drop
// that the page does not take becomes a load of the first address.
void GtkFenster::beiAbwurfdaten(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* daten, guint, guint,
                                gpointer selbst) noexcept {
    geschuetzt("drag-data-received", [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        if (daten == nullptr) {
            return;
        }
        // Every movement of a drag may ask again; each address is kept once.
        auto merken = [f](const char* adresse) {
            if (std::find(f->abgeworfen_.begin(), f->abgeworfen_.end(), adresse) == f->abgeworfen_.end()) {
                f->abgeworfen_.emplace_back(adresse);
            }
        };
        if (gchar** uris = gtk_selection_data_get_uris(daten)) {
            for (gchar** u = uris; *u != nullptr; ++u) {
                merken(*u);
            }
            g_strfreev(uris);
        }
        if (Text text{reinterpret_cast<gchar*>(gtk_selection_data_get_text(daten))}) {
            merken(g_strstrip(text.get()));
        }
    });
}

GtkWidget* GtkFenster::beiNeuemFenster(WebKitWebView* ansicht, WebKitNavigationAction* aktion,
                                       gpointer selbst) noexcept {
    return geschuetzt("create", static_cast<GtkWidget*>(nullptr), [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
        const std::optional<std::string> url = textOderNichts(uri);
        GtkWebKonfig konfig(ansicht);
        Fenster* neues = geschuetzt("neuesFenster", static_cast<Fenster*>(nullptr),
                                    [&] { return f->delegate()->neuesFenster(konfig, url); });
        GtkFenster* gtkNeues = neues != nullptr ? alsGtk(*neues) : nullptr;
        // The owner of the new window holds its view; WebKit only loads the page into it.
        return gtkNeues != nullptr ? GTK_WIDGET(gtkNeues->webansicht()) : nullptr;
    });
}

}  // namespace wh::plattform::gtk
