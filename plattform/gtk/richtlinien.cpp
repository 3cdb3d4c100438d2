// The policies of a window's view: whether a navigation goes on, whether a response is shown or downloaded, and
// the window a page opens.
#include <optional>
#include <string>

#include "plattform/gtk/intern.h"

namespace wh::plattform::gtk {

gboolean GtkFenster::beiEntscheidung(WebKitWebView*, WebKitPolicyDecision* entscheidung, WebKitPolicyDecisionType typ,
                                     gpointer selbst) {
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
                                               [&] { return f->delegate_.antwortEntscheiden(a); });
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
        }
        Navigationsentscheidung e = geschuetzt("navigationEntscheiden", Navigationsentscheidung::Abbrechen,
                                               [&] { return f->delegate_.navigationEntscheiden(na); });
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

GtkWidget* GtkFenster::beiNeuemFenster(WebKitWebView* ansicht, WebKitNavigationAction* aktion, gpointer selbst) {
    return geschuetzt("create", static_cast<GtkWidget*>(nullptr), [&] {
        auto* f = static_cast<GtkFenster*>(selbst);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
        std::optional<std::string> url;
        if (uri != nullptr && *uri != '\0') {
            url = uri;
        }
        GtkWebKonfig konfig(ansicht);
        Fenster* neues = geschuetzt("neuesFenster", static_cast<Fenster*>(nullptr),
                                    [&] { return f->delegate_.neuesFenster(konfig, url); });
        GtkFenster* gtkNeues = neues != nullptr ? alsGtk(*neues) : nullptr;
        // The owner of the new window holds its view; WebKit only loads the page into it.
        return gtkNeues != nullptr ? GTK_WIDGET(gtkNeues->webansicht()) : nullptr;
    });
}

}  // namespace wh::plattform::gtk
