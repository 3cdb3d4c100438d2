// The GTK backend of the platform seam: GtkApplication, WebKitGTK web views and an AppIndicator status item.
// This header names no toolkit type, so the process entry can choose the backend without including GTK.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "plattform/plattform.h"

namespace wh::plattform::gtk {

struct Optionen {
    // The program's name, application id and icons.
    Identitaet identitaet;
    // The shell's words in the print dialog, the file panel, the find bar and the screen saver's question.
    Beschriftungen beschriftungen;
    // The resource folder, for images such as Menueleiste.svg and the program's icon.
    std::string ressourcen;
    // A proxy for every host but the loopback addresses; tests set a dead one so no outside host is reached.
    std::optional<std::string> proxy;
    // One process per user: a second launch reaches the running one instead of starting again.
    bool einzigeInstanz = true;
    // The web processes in WebKit's sandbox (bubblewrap), which needs user namespaces.
    bool sandkasten = true;
};

std::unique_ptr<Plattform> erzeugen(Optionen optionen = {});

}  // namespace wh::plattform::gtk
