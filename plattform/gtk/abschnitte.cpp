/*
 * Gathers rows in a pending section, which goes into the menu at each separator and once more
 * after the last row.
 */
#include "plattform/gtk/abschnitte.h"

namespace wh::plattform::gtk {

void inAbschnitten(GMenu* menue, const std::vector<Menuezeile>& zeilen,
                   const std::function<Objekt<GMenuItem>(std::size_t, const Menuezeile&)>& eintrag) {
    Objekt<GMenu> abschnitt = uebernehmen(g_menu_new());
    auto abschnittSchliessen = [&] {
        // Leading, trailing or doubled separators find the section empty and add nothing.
        if (g_menu_model_get_n_items(G_MENU_MODEL(abschnitt.get())) > 0) {
            g_menu_append_section(menue, nullptr, G_MENU_MODEL(abschnitt.get()));
            // The appended section stays linked to `menue`, so later rows need a new one.
            abschnitt = uebernehmen(g_menu_new());
        }
    };
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        if (zeilen[i].trenner) {
            abschnittSchliessen();
        } else {
            g_menu_append_item(abschnitt.get(), eintrag(i, zeilen[i]).get());
        }
    }
    abschnittSchliessen();
}

}  // namespace wh::plattform::gtk
