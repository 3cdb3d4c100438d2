// A row of the GTK backend's status menu.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "plattform/gtk/gobjekt.h"
#include "plattform/plattform.h"

namespace wh::plattform::gtk {

class GtkPlattform;

// One row of the status item's menu, shown twice: in the indicator's GtkMenu and, through an action of the
// application, in the menu bar while no status-notifier host shows the item. A row with a check mark shows the
// state the shell set in both places (see Hakenzeile).
class GtkStatuszeile final : public Hakenzeile {
public:
    // `aktionsname`: the name of the row's action in the application's action map.
    // `beschriftung` is the row's label with its mnemonic.
    GtkStatuszeile(GtkPlattform& plattform, const Menuezeile& punkt, const std::string& beschriftung,
                   const std::string& aktionsname);
    ~GtkStatuszeile() override;
    GtkStatuszeile(const GtkStatuszeile&) = delete;
    GtkStatuszeile& operator=(const GtkStatuszeile&) = delete;

    const std::string& schluessel() const { return schluessel_; }
    GtkWidget* widget() const { return widget_.get(); }
    // "app." and the action's name; empty for a separator.
    std::string aktion() const;

private:
    static void beiAktivierung(GtkMenuItem*, gpointer selbst) noexcept;
    static void beiAktion(GSimpleAction*, GVariant*, gpointer selbst) noexcept;
    void zustandZeigen() override;

    GtkPlattform& plattform_;
    Objekt<GtkWidget> widget_;
    Objekt<GSimpleAction> gaktion_;
    Zeilenaktion aktion_;
    bool pruefbar_;
    std::string schluessel_;
    gulong handler_ = 0;
};

}  // namespace wh::plattform::gtk
