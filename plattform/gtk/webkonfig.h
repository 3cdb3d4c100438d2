// A page's request for a window, as the GTK backend hands it to the shell.
#pragma once

#include <webkit2/webkit2.h>

#include "plattform/gtk/gobjekt.h"
#include "plattform/plattform.h"

namespace wh::plattform::gtk {

// The configuration a page hands over with its request for a window: the requesting web view, to which the new
// view must be related so that WebKit gives it the requested page.
class GtkWebKonfig final : public WebKonfig {
public:
    explicit GtkWebKonfig(WebKitWebView* anfragende) : anfragende_(halten(anfragende)) {}
    WebKitWebView* anfragende() const { return anfragende_.get(); }

private:
    Objekt<WebKitWebView> anfragende_;
};

}  // namespace wh::plattform::gtk
