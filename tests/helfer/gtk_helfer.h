// Helpers of the window tests: the one GTK platform of the test process, a recording workspace around it, a
// main loop that runs until something has happened, and access to the real dialogs on screen.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helfer/testarbeitsplatz.h"
#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/fenster.h"
#include "plattform/plattform.h"

namespace wh::test {

// The GTK platform of the whole test process, wrapped in a platform whose workspace records what would go to the
// desktop (URLs for the system browser, files to reveal) instead of handing it on. HOME, the XDG folders and the
// Downloads folder point into a temporary folder; every host but the loopback goes to a dead proxy.
class AufzeichnendePlattform final : public plattform::Plattform {
public:
    explicit AufzeichnendePlattform(std::unique_ptr<plattform::Plattform> innere) : innere_(std::move(innere)) {
        schluesselFensterVon(*innere_);
    }

    plattform::gtk::GtkPlattform& gtk() { return static_cast<plattform::gtk::GtkPlattform&>(*innere_); }

    int ausfuehren(plattform::AppDelegate& d) override { return innere_->ausfuehren(d); }
    void beenden(int status = 0) override { innere_->beenden(status); }
    void aktivieren() override { innere_->aktivieren(); }
    void spaeter(std::function<void()> a) override { innere_->spaeter(std::move(a)); }
    std::unique_ptr<plattform::Beobachtung> lesbarBeobachten(int fd, std::function<void()> a) override {
        return innere_->lesbarBeobachten(fd, std::move(a));
    }
    std::unique_ptr<plattform::Beobachtung> wiederholen(std::chrono::milliseconds t, std::function<void()> a) override {
        return innere_->wiederholen(t, std::move(a));
    }
    plattform::Worte worte() const override { return innere_->worte(); }
    void hauptmenueSetzen(std::vector<plattform::Menue> m) override { innere_->hauptmenueSetzen(std::move(m)); }
    std::unique_ptr<plattform::StatusSymbol> statusSymbolErzeugen(const plattform::StatusSymbolParameter& p,
                                                                  plattform::Menue m) override {
        return innere_->statusSymbolErzeugen(p, std::move(m));
    }
    std::optional<std::string> bildSuchen(const std::string& n) override { return innere_->bildSuchen(n); }
    void mitteilen(const plattform::Mitteilung& m) override { innere_->mitteilen(m); }
    TestArbeitsplatz& arbeitsplatz() override { return arbeitsplatz_; }
    std::size_t downloadNamensgrenze(const std::string& ordner) override {
        return innere_->downloadNamensgrenze(ordner);
    }
    // Every window's pages, the stand-in's too, get the load reporter of the test pages (melden.js), so that a
    // test can wait for a page's load event in melden.log.
    std::unique_ptr<plattform::Fenster> fensterErzeugen(const plattform::FensterParameter& p,
                                                        plattform::FensterDelegate& d,
                                                        plattform::WebKonfig* k) override;
    void fensterVorbereiten(const plattform::FensterParameter& p) override { innere_->fensterVorbereiten(p); }

private:
    void standardAusfuehren(plattform::StandardAktion a) override { innere_->zeileAusloesen(a); }
    plattform::AlarmAntwort modalZeigen(const plattform::Alarm& a) override { return innere_->alarmModal(a); }
    void blattZeigen(plattform::Fenster& f, const plattform::Alarm& a,
                     std::function<void(plattform::AlarmAntwort)> fertig) override {
        innere_->alarmAlsBlatt(f, a, std::move(fertig));
    }
    void dateiauswahlZeigen(plattform::Fenster& f, bool mehrere,
                            std::function<void(plattform::Dateiwahl)> fertig) override {
        innere_->dateiauswahlAlsBlatt(f, mehrere, std::move(fertig));
    }

    std::unique_ptr<plattform::Plattform> innere_;
    TestArbeitsplatz arbeitsplatz_;
};

// The platform of the test process, made on first use.
AufzeichnendePlattform& guiPlattform();
// The temporary home folder of the test process and its Downloads folder.
const std::string& testHome();
std::string downloadsOrdner();

// Runs the main loop until `bedingung` holds or `grenze` has passed; answers whether it held.
bool pumpenBis(const std::function<bool()>& bedingung, std::chrono::milliseconds grenze = std::chrono::seconds(30));
// Runs what the main loop has ready, without waiting.
void abarbeiten();

plattform::gtk::GtkFenster& gtkFenster(plattform::Fenster& fenster);
// Runs a script in the window's page without waiting for its result.
void skript(plattform::Fenster& fenster, const std::string& js);
// Runs a script in the page and answers its result as text (JSON for objects), or nullopt on an error.
std::optional<std::string> skriptErgebnis(plattform::Fenster& fenster, const std::string& js,
                                          std::chrono::milliseconds grenze = std::chrono::seconds(30));

// The visible dialog windows (toplevels that are not browser windows).
std::vector<GtkWindow*> offeneDialoge();
// The button with this label in a visible dialog, or nullptr.
GtkButton* knopfFinden(const std::string& beschriftung, GtkWindow** dialog = nullptr);
// Whether a visible dialog shows this text in one of its labels (markup ignored).
GtkWindow* dialogMitText(const std::string& text);
// The first widget of a type below a widget, internal children included.
GtkWidget* widgetFinden(GtkWidget* wurzel, GType typ);
// Whether a person sees the widget: it is mapped (it and every parent shown, its window on the screen) and it
// takes room that lies wholly inside its window's allocation. gtk_widget_get_visible says neither.
bool aufDemBildschirm(GtkWidget* widget);

// Presses a button as soon as a dialog shows it, also from inside the loop of an application-modal alert, which
// a test cannot reach otherwise. Counts the presses.
class Knopfdruecker {
public:
    explicit Knopfdruecker(std::string beschriftung);
    Knopfdruecker(const Knopfdruecker&) = delete;
    Knopfdruecker& operator=(const Knopfdruecker&) = delete;
    ~Knopfdruecker();
    int gedrueckt() const { return gedrueckt_; }
    // The texts of the dialog at its last press.
    const std::vector<std::string>& texte() const { return texte_; }

private:
    std::string beschriftung_;
    guint quelle_ = 0;
    int gedrueckt_ = 0;
    std::vector<std::string> texte_;
};

// The texts of all labels in a window.
std::vector<std::string> beschriftungen(GtkWindow* fenster);

// Saves what the window shows as a PNG into the build folder, for a person to look at.
void bildschirmfoto(GtkWindow* fenster, const std::string& name);

}  // namespace wh::test
