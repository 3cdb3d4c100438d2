// The GTK backend as the chosen backend of the build.
#include "plattform/backend.h"

#include <utility>

#include "plattform/gtk/gtk_plattform.h"

namespace wh::plattform {

std::unique_ptr<Plattform> erzeugen(const std::string& ressourcen, const Identitaet& identitaet,
                                    const Beschriftungen& beschriftungen, bool sandkasten) {
    gtk::Optionen optionen;
    optionen.identitaet = identitaet;
    optionen.beschriftungen = beschriftungen;
    optionen.ressourcen = ressourcen;
    optionen.sandkasten = sandkasten;
    return gtk::erzeugen(std::move(optionen));
}

}  // namespace wh::plattform
