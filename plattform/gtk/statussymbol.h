// The GTK backend's status item.
#pragma once

#include <gio/gio.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "plattform/gtk/gobjekt.h"
#include "plattform/gtk/statuszeile.h"
#include "plattform/plattform.h"

namespace wh::plattform::gtk {

class GtkPlattform;

// The status item. While no status-notifier host shows it (plain GNOME has none), the menu bar carries its menu
// as a menu of its own, so that every command of the shell stays reachable.
class GtkStatusSymbol final : public StatusSymbol {
public:
    GtkStatusSymbol(GtkPlattform& plattform, const std::string& kennung, const StatusSymbolParameter& parameter,
                    const Menue& menue);
    ~GtkStatusSymbol() override;
    GtkStatusSymbol(const GtkStatusSymbol&) = delete;
    GtkStatusSymbol& operator=(const GtkStatusSymbol&) = delete;

    Hakenzeile& hakenzeile(const std::string& schluessel) override;
    bool angezeigt() const override { return verbunden(); }
    AppIndicator* indikator() const { return indikator_.get(); }
    // The menu that the menu bar carries while no host shows the item.
    GMenuModel* leistenmenue() const { return G_MENU_MODEL(leistenmenue_.get()); }
    // Whether a status-notifier host shows the item: the indicator is registered with a watcher, and the
    // watcher has a host. The indicator library looks at the watcher only, which runs without a host too.
    bool verbunden() const { return verbunden_ && host_; }

private:
    void hostErfragen();
    void leisteAnpassen();

    static void beiVerbindung(AppIndicator*, gboolean verbunden, gpointer selbst) noexcept;
    static void beiWaechter(GDBusConnection*, const gchar*, const gchar*, gpointer selbst) noexcept;
    static void ohneWaechter(GDBusConnection*, const gchar*, gpointer selbst) noexcept;
    static void beiWaechtersignal(GDBusConnection*, const gchar*, const gchar*, const gchar* schnittstelle,
                                  const gchar* signal, GVariant*, gpointer selbst) noexcept;
    static void beiHostantwort(GObject* quelle, GAsyncResult* ergebnis, gpointer selbst) noexcept;

    GtkPlattform& plattform_;
    std::string titel_;
    Objekt<AppIndicator> indikator_;
    Objekt<GtkWidget> menue_;
    Objekt<GMenu> leistenmenue_;
    std::vector<std::unique_ptr<GtkStatuszeile>> punkte_;
    Objekt<GDBusConnection> bus_;
    Objekt<GCancellable> abbruch_;
    guint beobachtung_ = 0;
    guint signale_ = 0;
    bool verbunden_ = false;
    bool host_ = false;
};

}  // namespace wh::plattform::gtk
