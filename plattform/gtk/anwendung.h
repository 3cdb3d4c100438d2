// The GTK backend's platform: the GtkApplication, its main menu, its web contexts and windows.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plattform/gtk/arbeitsplatz.h"
#include "plattform/gtk/fenster.h"
#include "plattform/gtk/gobjekt.h"
#include "plattform/gtk/gtk_plattform.h"
#include "plattform/gtk/wachhalter.h"
#include "plattform/plattform.h"

namespace wh::plattform::gtk {

class GtkFarbschema;

class GtkPlattform final : public Plattform {
public:
    explicit GtkPlattform(Optionen optionen);
    ~GtkPlattform() override;
    GtkPlattform(const GtkPlattform&) = delete;
    GtkPlattform& operator=(const GtkPlattform&) = delete;

    int ausfuehren(AppDelegate& delegate) override;
    void beenden(int status = 0) override;
    void aktivieren() override;
    void spaeter(std::function<void()> aufgabe) override;
    std::unique_ptr<Beobachtung> lesbarBeobachten(int fd, std::function<void()> aufgabe) override;
    std::unique_ptr<Beobachtung> wiederholen(std::chrono::milliseconds takt, std::function<void()> aufgabe) override;
    Worte worte() const override;
    void hauptmenueSetzen(std::vector<Menue> menues) override;
    std::unique_ptr<StatusSymbol> statusSymbolErzeugen(const StatusSymbolParameter& parameter, Menue menue) override;
    std::optional<std::string> bildSuchen(const std::string& name) override;
    void mitteilen(const Mitteilung& mitteilung) override;
    Arbeitsplatz& arbeitsplatz() override { return arbeitsplatz_; }
    std::size_t downloadNamensgrenze(const std::string& ordner) override;
    std::unique_ptr<Fenster> fensterErzeugen(const FensterParameter& parameter, FensterDelegate& delegate,
                                             WebKonfig* konfig) override;
    void fensterVorbereiten(const FensterParameter& parameter) override;

    // For the windows and the tests.
    GtkApplication* anwendung() const { return anwendung_.get(); }
    // The shell's words for the panels and controls the backend builds of its own.
    const Beschriftungen& beschriftungen() const { return optionen_.beschriftungen; }
    // The first window's page has taken over the root view's process: the root view goes, because left alive
    // it keeps its process painting frames for nothing.
    void wurzelAbgeloest();
    void fensterAktiviert(GtkFenster* fenster);
    void fensterAbgemeldet(GtkFenster* fenster);
    void fensterlisteGeaendert();
    // A window went into full screen or out of it, or showed or hid: the screen stays on while one shows in full
    // screen.
    void vollbildPruefen();
    DownloadKennung naechsteDownloadKennung() { return ++letzteDownloadKennung_; }
    // What the window manager's frame adds around a window, as the last window placed showed it; nothing before.
    Rahmen fensterrand() const { return rand_; }
    void fensterrandMerken(Rahmen rand) { rand_ = rand; }
    // The height the menu bar adds above a window's content.
    // The height of the menu bar that each window shows above its web view; measured once per main menu.
    int menueleistenHoehe();
    // `zeigen`: the menu bar carries `menue` as a menu of its own at its end, titled `titel`, in place of any
    // other status menu; else it drops `menue` when it carries it.
    void statusmenueZeigen(GMenuModel* menue, const std::string& titel, bool zeigen);
    std::uint64_t naechsteStatusnummer() { return ++letzteStatusnummer_; }
    // The icon-theme folder beside the resource folder (PREFIX/share/icons, in the build tree too).
    std::string symbolordner() const;

private:
    void standardAusfuehren(StandardAktion aktion) override;
    AlarmAntwort modalZeigen(const Alarm& alarm) override;
    void blattZeigen(Fenster& fenster, const Alarm& alarm, std::function<void(AlarmAntwort)> fertig) override;
    void dateiauswahlZeigen(Fenster& fenster, bool mehrere, std::function<void(Dateiwahl)> fertig) override;
    void registrieren();
    // The shell's window that stands highest: one in full screen, else the key window; nullptr when none shows.
    GtkWindow* oberstesFenster();
    void kontextEinrichten();
    void kontextVorbereiten(WebKitWebContext* kontext);
    WebKitWebContext* spurloserKontext();
    // The hidden view that starts WebKit's processes before any window exists. The first window's view joins
    // its process.
    WebKitWebView* prozesswurzel();
    // The view a new window's view is related to: the root for the first window, else none.
    WebKitWebView* verwandteFuerNeues();
    void beendenMelden();
    void hauptmenueEntfernen();
    void fenstermenueErneuern();
    // The action that the window list's rows name, with the window's number as its target.
    void fensterwahlEinrichten();
    void statusmenueEinhaengen();
    void ueberZeigen();
    void bearbeiten(const char* befehl, void (*feld)(GtkEditable*));

    static void beiStart(GApplication*, gpointer selbst) noexcept;
    // The application icon's SVG among the resources; empty when it is not there.
    std::string symbolpfad() const;
    void symbolLaden();
    static void beiAktivierung(GApplication*, gpointer selbst) noexcept;
    static void beiEnde(GApplication*, gpointer selbst) noexcept;
    static gboolean beiSignal(gpointer selbst) noexcept;
    static void beiDownload(WebKitWebContext*, WebKitDownload* download, gpointer selbst) noexcept;
    static void beiMenueaktion(GSimpleAction* aktion, GVariant* parameter, gpointer selbst) noexcept;
    static void beiFensterwahl(GSimpleAction* aktion, GVariant* parameter, gpointer selbst) noexcept;

    Optionen optionen_;
    Objekt<GtkApplication> anwendung_;
    AppDelegate* delegate_ = nullptr;
    bool gestartet_ = false;
    bool beendet_ = false;
    int endstatus_ = 0;
    std::vector<guint> signalquellen_;
    // The windows' default icon, rendered from its SVG beside the start and set when it is ready.
    Objekt<GCancellable> symbolAbbruch_;
    std::vector<GMainLoop*> schleifen_;
    // Whether the input filter of the application-modal alerts replaces GTK's own event handler.
    bool eingabeGefiltert_ = false;
    WebKitWebContext* kontext_ = nullptr;
    // Made at the first window that must leave nothing on disk; its own network process keeps all in memory.
    Objekt<WebKitWebContext> spurlos_;
    Objekt<WebKitWebView> wurzel_;
    bool wurzelVergeben_ = false;
    guint wurzelFreigabe_ = 0;
    // A window built ahead of need, and the parameters it was built with.
    struct Vorrat {
        FensterParameter parameter;
        GtkFenster::Rohbau rohbau;
    };
    std::optional<Vorrat> vorrat_;
    std::vector<GtkFenster*> fenster_;
    Rahmen rand_{0, 0};
    std::uint64_t letzteFensternummer_ = 0;
    DownloadKennung letzteDownloadKennung_ = 0;
    // The main menu: its actions by row, the window list section, the action names to remove on a new menu, and
    // the detailed action name of each row whose accelerators go with it.
    Objekt<GMenu> menueleiste_;
    std::optional<int> menueleistenHoehe_;
    GMenu* fensterliste_ = nullptr;
    std::vector<Zeilenaktion> menueaktionen_;
    std::vector<std::string> aktionsnamen_;
    std::vector<std::string> aktionsziele_;
    // The status menu while the menu bar carries it, as its last menu.
    Objekt<GMenuModel> statusmenue_;
    std::string statustitel_;
    bool statusEingehaengt_ = false;
    // The titles of the menu bar's own menus, in their order.
    std::vector<std::string> leistentitel_;
    // The title of the status item's menu as it was built, which the words name.
    std::string statusmenueTitel_;
    std::uint64_t letzteStatusnummer_ = 0;
    GtkWidget* ueber_ = nullptr;
    std::unique_ptr<GtkFarbschema> farbschema_;
    std::unique_ptr<Wachhalter> wachhalter_;
    // The action of the notification shown last, and the application's action that runs it.
    std::function<void()> mitteilungsaktion_;
    Objekt<GSimpleAction> mitteilungsGaktion_;
    // Last, so that it goes first and cancels its calls before the rest of the platform is taken down.
    GtkArbeitsplatz arbeitsplatz_{*this};
};

// Whether `pfad` names a regular file: the resource folder of a build may lack an icon or image.
bool istDatei(const std::string& pfad);

// Labels of menus and buttons take "_" as the mark of a mnemonic; this keeps a title as it is written.
std::string ohneMnemonik(const std::string& text);
// The title with the mnemonic on the letter at `stelle` (see zugriffstasten), every other "_" kept as written.
std::string mitMnemonik(const std::string& text, std::optional<std::size_t> stelle);
// The labels of one menu's titles, each with its mnemonic.
std::vector<std::string> mitMnemoniken(const std::vector<std::string>& titel);
// The labels of a menu's rows by their index, each with its mnemonic (a separator's is empty).
std::vector<std::string> zeilenbeschriftungen(const Menue& menue);

}  // namespace wh::plattform::gtk
