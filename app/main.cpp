// The process entry: the GTK platform, the one Starter, the event loop. The program takes no options and reads
// no environment variable of its own.
#include <memory>

#include "app/starter.h"
#include "plattform/gtk/gtk_plattform.h"
#include "plattform/plattform.h"
#include "storage/pfade.h"

int main() {
    wh::plattform::gtk::Optionen optionen;
    optionen.ressourcen = wh::Pfade::ressourcen();
    std::unique_ptr<wh::plattform::Plattform> plattform = wh::plattform::gtk::erzeugen(optionen);
    wh::plattform::setzen(plattform.get());
    // Declared after the platform, so its windows and status item are released while the platform still runs.
    wh::Starter starter;
    return plattform->ausfuehren(starter);
}
