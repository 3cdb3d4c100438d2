// A browser window of the GTK backend: a GtkWindow with its menu bar and its WebKitWebView.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plattform/ansicht.h"
#include "plattform/gtk/blaetter.h"
#include "plattform/gtk/gobjekt.h"
#include "plattform/plattform.h"

namespace wh::plattform::gtk {

class GtkPlattform;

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
    void laden(const std::string& url, double zeitlimitSekunden) override;
    void downloadZeigen(DownloadKennung kennung, const Downloadzeile& inhalt) override;
    void downloadAusblenden(DownloadKennung kennung) override;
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
    bool vollbild() const { return vollbild_; }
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

protected:
    void zeigen() override;
    void blaetterAbbrechen() override;
    void verbergen() override;
    void seiteNeuLaden() override;
    bool webProzessReagiert() const override;
    void downloadStoppen(DownloadKennung kennung) override;
    bool ereignisseAbwarten(std::chrono::steady_clock::time_point frist) override;

private:
    struct Download;

    // Takes the step that the event makes of the user's close, and does what it answers.
    void schliessereignis(Schliessereignis ereignis);
    // The user's close, once the page has let go.
    void schliessenNachSeite();
    void blattBeenden(Blatt* blatt, int antwort);
    void zeitlimitAufheben();
    void downloadsAufraeumen();
    Download* downloadMit(DownloadKennung kennung);
    void seitentitelErfragen();
    void browserEinrichten();
    void browserAbbauen();
    void suchleisteBauen();
    void trefferHervorheben(bool an);
    void suchen();
    void vorigenTrefferSuchen();

    static gboolean beiLoeschen(GtkWidget*, GdkEvent*, gpointer selbst) noexcept;
    static gboolean beiFokus(GtkWidget*, GdkEvent*, gpointer selbst) noexcept;
    static void beiAktiv(GObject*, GParamSpec*, gpointer selbst) noexcept;
    static void beiFenstertitel(GObject*, GParamSpec*, gpointer selbst) noexcept;
    static void beiSichtbarkeit(GObject*, GParamSpec*, gpointer selbst) noexcept;
    static gboolean beiFensterzustand(GtkWidget*, GdkEventWindowState* ereignis, gpointer selbst) noexcept;
    static void beiLaden(WebKitWebView*, WebKitLoadEvent ereignis, gpointer selbst) noexcept;
    static gboolean beiLadefehler(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer selbst) noexcept;
    static void beiProzessende(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer selbst) noexcept;
    static gboolean beiEntscheidung(WebKitWebView*, WebKitPolicyDecision* entscheidung, WebKitPolicyDecisionType typ,
                                    gpointer selbst) noexcept;
    static GtkWidget* beiNeuemFenster(WebKitWebView* ansicht, WebKitNavigationAction* aktion, gpointer selbst) noexcept;
    static void beiBereit(WebKitWebView*, gpointer selbst) noexcept;
    static gboolean beiSkriptdialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer selbst) noexcept;
    static gboolean beiDateiwahl(WebKitWebView*, WebKitFileChooserRequest* anfrage, gpointer selbst) noexcept;
    static void beiBlattantwort(GtkDialog* dialog, gint antwort, gpointer selbst) noexcept;
    static gboolean beiAbbildung(GtkWidget*, GdkEvent*, gpointer selbst) noexcept;
    static void beiSeitenschluss(WebKitWebView*, gpointer selbst) noexcept;
    static void beiAbwurfdaten(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* daten, guint, guint,
                               gpointer selbst) noexcept;
    static void beiReaktion(GObject*, GParamSpec*, gpointer selbst) noexcept;
    static gboolean beiEingabe(GtkWidget*, GdkEvent*, gpointer selbst) noexcept;
    // Sets the size the window opens at on `monitor`, with `zusatz` for its frame and menu bar; answers it.
    static Rahmen groesseSetzen(GtkWindow* fenster, GtkWidget* ansicht, Rahmen wunsch, GdkMonitor* monitor,
                                Rahmen zusatz, int leiste);
    void platzieren();
    // On Wayland, a window whose wanted content `wunsch` does not fit its monitor with `fenster`'s frame around
    // `inhalt` opens maximised.
    static void maximiertWennZuGross(GtkWindow* fenster, GtkWidget* inhalt, Rahmen wunsch);
    static gboolean beiRollen(GtkWidget*, GdkEventScroll* ereignis, gpointer selbst) noexcept;
    static gboolean beiMaustaste(GtkWidget*, GdkEventButton* ereignis, gpointer selbst) noexcept;
    static gboolean beiSuchtaste(GtkWidget*, GdkEventKey* ereignis, gpointer selbst) noexcept;
    static void beiTreffern(WebKitFindController*, guint anzahl, gpointer selbst) noexcept;

    GtkPlattform& plattform_;
    const std::uint64_t nummer_;
    Objekt<GtkWidget> fenster_;
    Objekt<WebKitWebView> web_;
    GtkWidget* downloadleiste_;
    // Until its first page has been committed, the first window's view still needs the root view.
    bool aufWurzel_;
    bool vollbild_ = false;
    bool ausgeblendet_ = false;
    bool platziert_ = false;
    // Whether a close of the user's is on its way through the page (see schliessSchritt). Shared with the
    // question of a page's beforeunload handler, which may be answered after the window is gone.
    std::shared_ptr<bool> schliessenUnterwegs_ = std::make_shared<bool>(false);
    Rahmen wunsch_;
    // The addresses that a drag over the page carried, until the next navigation is decided: WebKit loads a
    // dropped address that the page does not take as a navigation of its own.
    std::vector<std::string> abgeworfen_;
    bool endet_ = false;
    guint zeitlimit_ = 0;
    // Counts the documents the view has committed; a question to a page is answered for the one it was put to.
    std::uint64_t dokument_ = 0;
    Objekt<GCancellable> titelabfrage_;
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
    struct StilFreigabe {
        void operator()(WebKitUserStyleSheet* stil) const { webkit_user_style_sheet_unref(stil); }
    };
    // The style of the current match while the find bar is open.
    std::unique_ptr<WebKitUserStyleSheet, StilFreigabe> trefferstil_;
    std::vector<std::unique_ptr<Download>> downloads_;
};

// Reaches the GTK objects behind a window of this backend; nullptr for a window of another platform.
GtkFenster* alsGtk(Fenster& fenster);

}  // namespace wh::plattform::gtk
