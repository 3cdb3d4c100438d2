// What a window's page asks of the window beyond its loads: to close it (window.close()) or to let the user's
// close go on, and, when its web process no longer answers, the question what to do about it.
#include "plattform/gtk/fenster.h"

namespace wh::plattform::gtk {

void GtkFenster::beiSeitenschluss(WebKitWebView*, gpointer selbst) noexcept {
    geschuetzt("close", [&] { static_cast<GtkFenster*>(selbst)->schliessereignis(Schliessereignis::SeiteLaesstLos); });
}

// WebKit reports a web process as unresponsive after it has not answered for a few seconds.
void GtkFenster::beiReaktion(GObject*, GParamSpec*, gpointer selbst) noexcept {
    geschuetzt("notify::is-web-process-responsive", [&] { static_cast<GtkFenster*>(selbst)->reagiertNichtMelden(); });
}

// WebKit tells only the change to "not answering"; a user who waited and then acts on the page again while it still
// does not answer is told about again, and the delegate decides whether to ask.
gboolean GtkFenster::beiEingabe(GtkWidget*, GdkEvent*, gpointer selbst) noexcept {
    return geschuetzt("input on the page", FALSE, [&] {
        static_cast<GtkFenster*>(selbst)->reagiertNichtMelden();
        return FALSE;
    });
}

void GtkFenster::webProzessBeenden() {
    webkit_web_view_terminate_web_process(web_.get());
}

}  // namespace wh::plattform::gtk
