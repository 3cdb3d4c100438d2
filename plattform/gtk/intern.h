// The classes of the GTK backend. Only the backend itself and the GTK helpers of the window tests include this.
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plattform/ansicht.h"
#include "plattform/gtk/gobjekt.h"
#include "plattform/gtk/gtk_plattform.h"
#include "plattform/plattform.h"

namespace wh::plattform::gtk {

class GtkPlattform;

// The configuration a page hands over with its request for a window: the requesting web view, to which the new
// view must be related so that WebKit gives it the requested page.
class GtkWebKonfig final : public WebKonfig {
public:
    explicit GtkWebKonfig(WebKitWebView* anfragende) : anfragende_(halten(anfragende)) {}
    WebKitWebView* anfragende() const { return anfragende_.get(); }

private:
    Objekt<WebKitWebView> anfragende_;
};

// A dialog shown as a sheet on one window. `ende` runs while the dialog still exists and reads its answer; what
// it returns runs after the dialog is gone, so that a completion may open the next sheet.
struct Blatt {
    GtkWidget* dialog = nullptr;
    std::function<std::function<void()>(int antwort)> ende;
    gulong antwortHandler = 0;
};

class GtkFenster final : public Fenster {
public:
    // The toolkit's part of a window: the window with its menu bar and the web view in it, hidden, no page.
    struct Rohbau {
        Objekt<GtkWidget> fenster;
        Objekt<WebKitWebView> web;
        // Below the view: a row for each running download.
        GtkWidget* downloadleiste = nullptr;
        bool aufWurzel = false;  // the view joined the process of the platform's root view
        Rahmen wunsch;           // the content size the window was asked for
    };
    // `verwandte`: the view whose web process the new view joins; nullptr for a process of its own.
    static Rohbau bauen(GtkPlattform& plattform, const FensterParameter& parameter, WebKitWebContext* kontext,
                        WebKitWebView* verwandte);

    GtkFenster(GtkPlattform& plattform, Rohbau rohbau, FensterDelegate& delegate, bool aufAnfrage,
               std::uint64_t nummer);
    ~GtkFenster() override;
    GtkFenster(const GtkFenster&) = delete;
    GtkFenster& operator=(const GtkFenster&) = delete;

    void titelSetzen(const std::string& titel) override;
    std::string titel() const override;
    bool sichtbar() const override;
    void nachVorne() override;
    void schliessen() override;
    void laden(const std::string& url, double zeitlimitSekunden) override;
    void neuLaden() override;
    void downloadZeigen(DownloadKennung kennung, const Downloadzeile& inhalt) override;
    void downloadAusblenden(DownloadKennung kennung) override;
    void downloadAbbrechen(DownloadKennung kennung) override;
    void webProzessBeenden() override;
    // Close as the user does (the close button, the standard action): the page is asked first (its beforeunload
    // handler, through the web view), then the delegate; either may keep the window open. The answer comes later,
    // from the event loop, unless the view has no page to ask.
    void schliessenAnfragen();
    // What the web view shows now, for the window tests.
    std::string seitentitel() const;
    std::string adresse() const override;

    WebKitWebView* webansicht() const { return web_.get(); }
    // The rows of the running downloads, for the window tests.
    GtkWidget* downloadleiste() const { return downloadleiste_; }
    GtkWindow* fenster() const { return GTK_WINDOW(fenster_.get()); }
    std::uint64_t nummer() const { return nummer_; }
    bool aktiv() const;

    void blattOeffnen(GtkWidget* dialog, std::function<std::function<void()>(int)> ende);
    void downloadBegonnen(WebKitDownload* download);
    void vollbildUmschalten();
    void miniaturisieren();
    // "Ausblenden" minimises the windows; activating the application brings back those it minimised.
    void ausblenden();
    void einblenden();
    // The zoom of this window's page, its print, and the find bar over it.
    void zoomen(Zoomschritt schritt);
    void drucken();
    void suchleisteOeffnen();
    void suchleisteSchliessen();
    // What the find bar shows of the matches; empty while it is closed. For the window tests.
    std::string trefferanzeige() const;

private:
    struct Download;
    struct Zustand;

    void zeigen();
    // The user's close, once the page has let go.
    void schliessenNachSeite();
    void blattBeenden(Blatt* blatt, int antwort);
    void blaetterAbbrechen();
    void zeitlimitAufheben();
    void downloadsAufraeumen();
    Download* downloadMit(DownloadKennung kennung);
    // After a load that finished before its page's title reached the view: the title once it arrives, or ""
    // after the bound or at the next commit.
    void seitentitelAbwarten();
    void titelwartenAufheben();
    void seitentitelMelden(const std::string& titel);
    void browserEinrichten();
    void browserAbbauen();
    void suchleisteBauen();
    void suchen();
    void vorigenTrefferSuchen();

    static gboolean beiLoeschen(GtkWidget*, GdkEvent*, gpointer selbst);
    static gboolean beiFokus(GtkWidget*, GdkEvent*, gpointer selbst);
    static void beiAktiv(GObject*, GParamSpec*, gpointer selbst);
    static void beiFenstertitel(GObject*, GParamSpec*, gpointer selbst);
    static gboolean beiFensterzustand(GtkWidget*, GdkEventWindowState* ereignis, gpointer selbst);
    static void beiLaden(WebKitWebView*, WebKitLoadEvent ereignis, gpointer selbst);
    static void beiSeitentitel(GObject*, GParamSpec*, gpointer selbst);
    static gboolean beiTitelfrist(gpointer selbst);
    static gboolean beiLadefehler(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer selbst);
    static void beiProzessende(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer selbst);
    static gboolean beiEntscheidung(WebKitWebView*, WebKitPolicyDecision* entscheidung, WebKitPolicyDecisionType typ,
                                    gpointer selbst);
    static GtkWidget* beiNeuemFenster(WebKitWebView* ansicht, WebKitNavigationAction* aktion, gpointer selbst);
    static void beiBereit(WebKitWebView*, gpointer selbst);
    static gboolean beiSkriptdialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer selbst);
    static gboolean beiDateiwahl(WebKitWebView*, WebKitFileChooserRequest* anfrage, gpointer selbst);
    static void beiBlattantwort(GtkDialog* dialog, gint antwort, gpointer selbst);
    static gboolean beiAbbildung(GtkWidget*, GdkEvent*, gpointer selbst);
    static void beiSeitenschluss(WebKitWebView*, gpointer selbst);
    static void beiAbwurfdaten(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* daten, guint, guint,
                               gpointer selbst);
    static void beiReaktion(GObject*, GParamSpec*, gpointer selbst);
    // Sets the size the window opens at on `monitor`, with `zusatz` for its frame and menu bar; answers it.
    static Rahmen groesseSetzen(GtkWindow* fenster, GtkWidget* ansicht, Rahmen wunsch, GdkMonitor* monitor,
                                Rahmen zusatz, int leiste);
    void platzieren();
    static gboolean beiRollen(GtkWidget*, GdkEventScroll* ereignis, gpointer selbst);
    static gboolean beiMaustaste(GtkWidget*, GdkEventButton* ereignis, gpointer selbst);
    static gboolean beiSuchtaste(GtkWidget*, GdkEventKey* ereignis, gpointer selbst);
    static void beiTreffern(WebKitFindController*, guint anzahl, gpointer selbst);

    GtkPlattform& plattform_;
    FensterDelegate& delegate_;
    const std::uint64_t nummer_;
    Objekt<GtkWidget> fenster_;
    Objekt<WebKitWebView> web_;
    GtkWidget* downloadleiste_;
    // Pop-ups wait for WebKit's ready-to-show before they appear; it fires again after a crash of the web
    // process, and a closed window must not come back then.
    bool bereit_;
    // Until its first page has been committed, the first window's view still needs the root view.
    bool aufWurzel_;
    bool gewuenscht_ = false;
    bool geschlossen_ = false;
    bool vollbild_ = false;
    bool ausgeblendet_ = false;
    // While the end of the web process is reported: the view still says it does not answer, but a reload now
    // starts a new process.
    bool prozessEnde_ = false;
    bool platziert_ = false;
    // The web view reports both a page's own window.close() and the end of a close that schliessenAnfragen put
    // to the page by the same signal; this tells them apart. Shared with the question of a page's
    // beforeunload handler, which may be answered after the window is gone: "Bleiben" ends the close.
    std::shared_ptr<bool> schliessenGefragt_ = std::make_shared<bool>(false);
    Rahmen wunsch_;
    // The addresses that a drag over the page carried, until the next navigation is decided: WebKit loads a
    // dropped address that the page does not take as a navigation of its own.
    std::vector<std::string> abgeworfen_;
    bool endet_ = false;
    guint zeitlimit_ = 0;
    // How long a finished load waits for its page's title to reach the view: far beyond the moment it comes on a
    // busy machine; only a page without a title waits it out, and its "" then changes nothing.
    static constexpr guint titelGrenzeMs = 5000;
    // While a finished load waits for its page's title: the source of the bound.
    guint titelfrist_ = 0;
    guint aufraeumen_ = 0;
    Objekt<GtkWindowGroup> gruppe_;
    std::vector<std::unique_ptr<Blatt>> blaetter_;
    // Control with a touchpad's scrolling: what has not yet added up to a step of the zoom.
    double rollrest_ = 0;
    // The find bar, made at its first use; the window's widgets own it.
    GtkWidget* suchleiste_ = nullptr;
    GtkWidget* suchfeld_ = nullptr;
    GtkWidget* trefferanzeige_ = nullptr;
    Objekt<GCancellable> suchabfrage_;
    std::vector<std::unique_ptr<Download>> downloads_;
    // Expires with the window: a wait inside it learns that the window went meanwhile.
    std::shared_ptr<bool> lebt_ = std::make_shared<bool>(true);
};

// A download that runs in a window's view, with the number its delegate knows it by.
struct GtkFenster::Download {
    GtkFenster* fenster = nullptr;
    DownloadKennung kennung = 0;
    Objekt<WebKitDownload> download;
    std::string ziel;
    bool fehlgeschlagen = false;
    bool beendet = false;
    bool abgebrochen = false;
    // Its row in the window's download bar, while it shows: a box with the text and the cancel button.
    GtkWidget* zeile = nullptr;
    GtkWidget* text = nullptr;

    // Removes what the download may have left on disk: its file and WebKit's intermediate file beside it. Both
    // are its own, because it may replace nothing.
    void dateienEntfernen() const;

    static gboolean beiZiel(WebKitDownload* d, gchar* vorschlag, gpointer selbst);
    static void beiFehler(WebKitDownload*, GError* fehler, gpointer selbst);
    static void beiDaten(WebKitDownload* d, GParamSpec*, gpointer selbst);
    static void beiAbbruchknopf(GtkButton*, gpointer selbst);
    static std::optional<std::string> unvollstaendig(WebKitDownload* d);
    static void beiFertig(WebKitDownload* d, gpointer selbst);

    Download() = default;
    // Its signal handlers carry its address: it stays where it was made.
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;
    ~Download();
};

class GtkStatusSymbol;
class GtkPlattform;

// Follows the desktop's choice of a dark or a light look, from the start of the application to its end.
class GtkFarbschema {
public:
    GtkFarbschema();
    ~GtkFarbschema();
    GtkFarbschema(const GtkFarbschema&) = delete;
    GtkFarbschema& operator=(const GtkFarbschema&) = delete;

private:
    void portalFragen(const char* methode);
    // Where no portal answers.
    void gnomeFolgen();
    static void beiPortalsignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameter, gpointer);
    static void beiGnome(GSettings* einstellungen, gchar*, gpointer);

    Objekt<GDBusConnection> bus_;
    Objekt<GCancellable> abbruch_;
    Objekt<GSettings> gnome_;
    guint signal_ = 0;
};

// The workspace through GIO: the default handlers of the desktop, and the file manager's D-Bus interface.
class GtkArbeitsplatz final : public Arbeitsplatz {
public:
    explicit GtkArbeitsplatz(GtkPlattform& plattform);
    // Cancels the calls to the file manager still under way.
    ~GtkArbeitsplatz() override;
    GtkArbeitsplatz(const GtkArbeitsplatz&) = delete;
    GtkArbeitsplatz& operator=(const GtkArbeitsplatz&) = delete;

    bool urlOeffnen(const std::string& url) override;
    void dateiZeigen(const std::string& pfad) override;

private:
    GtkPlattform& plattform_;
    Objekt<GCancellable> abbruch_;
};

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
    // The hidden view that starts WebKit's processes before any window exists. The first window's view joins
    // its process (every window's, when all share one).
    WebKitWebView* prozesswurzel();
    bool hatProzesswurzel() const { return static_cast<bool>(wurzel_); }
    // The first window's page has taken over the root view's process: the root view goes, because left alive
    // it keeps its process painting frames for nothing.
    void wurzelAbgeloest();
    const std::vector<GtkFenster*>& alleFenster() const { return fenster_; }
    void webprozesseTeilen(bool teilen) { optionen_.einWebprozess = teilen; }
    void fensterAktiviert(GtkFenster* fenster);
    void fensterAbgemeldet(GtkFenster* fenster);
    void fensterlisteGeaendert();
    void standardAusfuehren(StandardAktion aktion);
    void befehlAusfuehren(const std::function<void()>& befehl);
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
    AlarmAntwort modalZeigen(const Alarm& alarm) override;
    void blattZeigen(Fenster& fenster, const Alarm& alarm, std::function<void(AlarmAntwort)> fertig) override;
    void dateiauswahlZeigen(Fenster& fenster, bool mehrere, std::function<void(Dateiwahl)> fertig) override;
    void registrieren();
    void kontextEinrichten();
    void kontextVorbereiten(WebKitWebContext* kontext);
    WebKitWebContext* spurloserKontext();
    // The view a new window's view is related to: the root for the first window, or for all when they share.
    WebKitWebView* verwandteFuerNeues();
    void beendenMelden();
    void hauptmenueEntfernen();
    void fenstermenueErneuern();
    // The action that the window list's rows name, with the window's number as its target.
    void fensterwahlEinrichten();
    void statusmenueEinhaengen();
    void ueberZeigen();
    void bearbeiten(const char* befehl, void (*feld)(GtkEditable*));

    static void beiStart(GApplication*, gpointer selbst);
    static gboolean symbolSetzen(gpointer selbst);
    static void beiAktivierung(GApplication*, gpointer selbst);
    static void beiEnde(GApplication*, gpointer selbst);
    static gboolean beiSignal(gpointer selbst);
    static void beiDownload(WebKitWebContext*, WebKitDownload* download, gpointer selbst);
    static void beiMenueaktion(GSimpleAction* aktion, GVariant* parameter, gpointer selbst);
    static void beiFensterwahl(GSimpleAction* aktion, GVariant* parameter, gpointer selbst);

    Optionen optionen_;
    Objekt<GtkApplication> anwendung_;
    AppDelegate* delegate_ = nullptr;
    bool gestartet_ = false;
    bool beendet_ = false;
    int endstatus_ = 0;
    std::vector<guint> signalquellen_;
    // The windows' default icon, set once the start has left the event loop idle.
    guint symbolquelle_ = 0;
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
    std::vector<std::variant<StandardAktion, std::function<void()>>> menueaktionen_;
    std::vector<std::string> aktionsnamen_;
    std::vector<std::string> aktionsziele_;
    // The status menu while the menu bar carries it, as its last menu.
    Objekt<GMenuModel> statusmenue_;
    std::string statustitel_;
    bool statusEingehaengt_ = false;
    std::uint64_t letzteStatusnummer_ = 0;
    GtkWidget* ueber_ = nullptr;
    std::unique_ptr<GtkFarbschema> farbschema_;
    // The action of the notification shown last, and the application's action that runs it.
    std::function<void()> mitteilungsaktion_;
    Objekt<GSimpleAction> mitteilungsGaktion_;
    // Last, so that it goes first and cancels its calls before the rest of the platform is taken down.
    GtkArbeitsplatz arbeitsplatz_{*this};
};

// One row of the status item's menu, shown twice: in the indicator's GtkMenu and, through an action of the
// application, in the menu bar while no status-notifier host shows the item. A row with a check mark shows only
// the state the shell set, in both places: a click runs the command and leaves the mark as it was.
class GtkMenuepunkt final : public Menuepunkt {
public:
    // `aktionsname`: the name of the row's action in the application's action map.
    GtkMenuepunkt(GtkPlattform& plattform, const MenuePunkt& punkt, const std::string& aktionsname);
    ~GtkMenuepunkt() override;
    GtkMenuepunkt(const GtkMenuepunkt&) = delete;
    GtkMenuepunkt& operator=(const GtkMenuepunkt&) = delete;

    void zustandSetzen(bool an) override;
    // The check mark the row shows, for the window tests.
    bool zustand() const { return zustand_; }
    const std::string& schluessel() const { return schluessel_; }
    GtkWidget* widget() const { return widget_.get(); }
    // "app." and the action's name; empty for a separator.
    std::string aktion() const;

private:
    static void beiAktivierung(GtkMenuItem*, gpointer selbst);
    static void beiAktion(GSimpleAction*, GVariant*, gpointer selbst);
    void anzeigen();
    void ausfuehren();

    GtkPlattform& plattform_;
    Objekt<GtkWidget> widget_;
    Objekt<GSimpleAction> gaktion_;
    std::variant<std::monostate, StandardAktion, std::function<void()>> aktion_;
    bool pruefbar_;
    bool zustand_;
    std::string schluessel_;
    gulong handler_ = 0;
};

// The status item. While no status-notifier host shows it (plain GNOME has none), the menu bar carries its menu
// as a menu of its own, so that every command of the shell stays reachable.
class GtkStatusSymbol final : public StatusSymbol {
public:
    GtkStatusSymbol(GtkPlattform& plattform, const std::string& kennung, const StatusSymbolParameter& parameter,
                    const Menue& menue);
    ~GtkStatusSymbol() override;
    GtkStatusSymbol(const GtkStatusSymbol&) = delete;
    GtkStatusSymbol& operator=(const GtkStatusSymbol&) = delete;

    Menuepunkt& punkt(const std::string& schluessel) override;
    bool angezeigt() const override { return verbunden(); }
    GtkMenuepunkt& gtkPunkt(std::size_t index) { return *punkte_.at(index); }
    AppIndicator* indikator() const { return indikator_.get(); }
    // The menu that the menu bar carries while no host shows the item.
    GMenuModel* leistenmenue() const { return G_MENU_MODEL(leistenmenue_.get()); }
    // Whether a status-notifier host shows the item: the indicator is registered with a watcher, and the
    // watcher has a host. The indicator library looks at the watcher only, which runs without a host too.
    bool verbunden() const { return verbunden_ && host_; }

private:
    void hostErfragen();
    void leisteAnpassen();

    static void beiVerbindung(AppIndicator*, gboolean verbunden, gpointer selbst);
    static void beiWaechter(GDBusConnection*, const gchar*, const gchar*, gpointer selbst);
    static void ohneWaechter(GDBusConnection*, const gchar*, gpointer selbst);
    static void beiWaechtersignal(GDBusConnection*, const gchar*, const gchar*, const gchar* schnittstelle,
                                  const gchar* signal, GVariant*, gpointer selbst);
    static void beiHostantwort(GObject* quelle, GAsyncResult* ergebnis, gpointer selbst);

    GtkPlattform& plattform_;
    std::string titel_;
    Objekt<AppIndicator> indikator_;
    Objekt<GtkWidget> menue_;
    Objekt<GMenu> leistenmenue_;
    std::vector<std::unique_ptr<GtkMenuepunkt>> punkte_;
    Objekt<GDBusConnection> bus_;
    Objekt<GCancellable> abbruch_;
    guint beobachtung_ = 0;
    guint signale_ = 0;
    bool verbunden_ = false;
    bool host_ = false;
};

// The monitor under the pointer, else the primary or the first one; nullptr on a display without any.
GdkMonitor* zeigermonitor(GdkDisplay* anzeige);

// Reaches the GTK objects behind a window of this backend; nullptr for a window of another platform.
GtkFenster* alsGtk(Fenster& fenster);

// Whether `pfad` names a regular file: the resource folder of a build may lack an icon or image.
bool istDatei(const std::string& pfad);

// Labels of menus and buttons take "_" as the mark of a mnemonic; this keeps a title as it is written.
std::string ohneMnemonik(const std::string& text);

// The dialog of an alert, with the widgets its answer is read from.
struct Alarmdialog {
    GtkWidget* dialog = nullptr;
    GtkWidget* ankreuzfeld = nullptr;
    GtkWidget* textfeld = nullptr;
    std::size_t knoepfe = 0;
};
Alarmdialog alarmdialogBauen(const Alarm& alarm, GtkWindow* eltern);
AlarmAntwort alarmAntwortLesen(const Alarmdialog& teile, int antwort);

}  // namespace wh::plattform::gtk
