// The seam between the shell and the desktop it runs on.
//
// Everything the shell needs of an application framework and a web view is named here in plain C++ values.
// The shell's rules (which window opens, which text an alert carries, how a page's answer is mapped) live on
// this side; a backend only translates these calls into its toolkit. The GTK backend lives in plattform/gtk/,
// the scriptable test double beside the tests. All calls are made, and all delegate calls arrive, on the main
// thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace wh::plattform {

// The size of a window's content in screen points. There is no origin: every window opens centred.
struct Rahmen {
    double breite = 1320;
    double hoehe = 880;
    bool operator==(const Rahmen&) const = default;
};

// The size a window's content opens at on a screen whose work area (the part that panels leave free, in the same
// points) is `arbeitsflaeche`: the wanted size where it fits, else in each direction the largest with which the
// window, together with `zusatz` (what its frame and menu bar add around the content), stays inside the work
// area. `minimum` is the smallest size the window may be made; on a work area too small for it, that largest size.
struct Fenstergroesse {
    Rahmen groesse;
    Rahmen minimum;
};
Fenstergroesse passendeGroesse(Rahmen gewuenscht, Rahmen arbeitsflaeche, Rahmen zusatz);

// ---- Alerts and panels -------------------------------------------------------------------------------------

// The answer code of the first button; the following buttons answer 1001, 1002, … in the order they were added.
inline constexpr int ersterKnopf = 1000;
// What a sheet answers when it ended otherwise than by one of its buttons (its window closed, Escape).
inline constexpr int abgebrochen = 0;

struct Textfeld {
    std::string vorgabe;
    double breite = 280;
    double hoehe = 24;
};

struct Alarm {
    std::string nachricht;                      // message text, shown bold
    std::string information;                    // informative text; empty: none
    std::vector<std::string> knoepfe;           // in the order of adding; the first is the default button
    std::optional<std::string> unterdrueckung;  // a check box with this title, unchecked at first
    std::optional<Textfeld> textfeld;           // a single-line text field as accessory
};

struct AlarmAntwort {
    int knopf = abgebrochen;    // ersterKnopf + index of the pressed button, or abgebrochen
    bool unterdrueckt = false;  // state of the check box when the alert ended
    std::string text;           // text of the field when the alert ended
};

// Chosen files as absolute paths; nullopt when the panel was cancelled or closed.
using Dateiwahl = std::optional<std::vector<std::string>>;

// ---- Menus -------------------------------------------------------------------------------------------------

// Actions that the platform answers itself (the responder chain on macOS).
enum class StandardAktion {
    Ueber,
    Ausblenden,
    Beenden,
    Widerrufen,
    Wiederholen,
    Ausschneiden,
    Kopieren,
    Einsetzen,
    AllesAuswaehlen,
    Vollbild,
    Miniaturisieren,
    Schliessen,
    // The key window's page: its zoom, its print, the find bar over it.
    Vergroessern,
    Verkleinern,
    Originalgroesse,
    Drucken,
    Suchen,
};

// A key equivalent. It always goes with the primary modifier (Command on macOS, Control on Linux); a capital
// letter adds Shift; `control` adds the Control key on top of Command (on Linux a backend maps that to an
// extra key of its own, such as F11 for full screen).
struct Taste {
    char zeichen = 0;  // 0: no key
    bool control = false;
    // A function key that does the same without any modifier, by its number (5 for F5); 0: none.
    int funktionstaste = 0;
};

// What a row of a menu does: nothing (a separator), an action of the platform, or a command of the shell.
using Zeilenaktion = std::variant<std::monostate, StandardAktion, std::function<void()>>;

// What a row of a menu is: its title, its action, its key, its check mark. The rows as built are the backend's.
struct Menuezeile {
    std::string titel;
    bool trenner = false;
    Zeilenaktion aktion;
    Taste taste;
    // A row with a check mark, in the state it is built with; the state changes only through
    // Hakenzeile::zustandSetzen, never by a click.
    std::optional<bool> zustand;
    // Names a row of the status menu whose check mark the shell keeps up to date (StatusSymbol::hakenzeile); empty for
    // the others.
    std::string schluessel;
};

struct Menue {
    std::string titel;  // empty for the application menu
    std::vector<Menuezeile> punkte;
    bool fenstermenue = false;  // the platform adds the list of open windows to it
};

// The access keys of the titles of one menu (the rows of a menu, or the titles of a menu bar), for a platform whose
// menus have them: for each title the offset of its key's letter, or nothing. No letter serves twice, capitals and
// small letters alike; a title takes the first free letter that begins one of its words, else a free capital inside
// a name, else its first free letter, in the order of the titles, so that a title added at the end changes no
// other's. Only ASCII letters and digits are taken: every keyboard that writes the titles has them.
std::vector<std::optional<std::size_t>> zugriffstasten(const std::vector<std::string>& titel);

// A built row of the status menu that carries a check mark the shell keeps up to date. The mark shows the state
// the shell set last and nothing else: a click runs the row's command and leaves the mark as it was, whatever the
// toolkit does to a check item on its own.
class Hakenzeile {
public:
    virtual ~Hakenzeile() = default;
    Hakenzeile(const Hakenzeile&) = delete;
    Hakenzeile& operator=(const Hakenzeile&) = delete;

    void zustandSetzen(bool an);

protected:
    // `zustand`: the state the row is built with (its Menuezeile::zustand); the backend shows it as it builds it.
    explicit Hakenzeile(bool zustand) : zustand_(zustand) {}
    // The state the shell set last.
    bool zustand() const { return zustand_; }
    // Shows zustand() on the row. zustandSetzen calls it; a backend calls it again wherever its toolkit changed
    // the mark by itself (a click toggles a check item before its handlers run).
    virtual void zustandZeigen() = 0;

private:
    bool zustand_;
};

struct StatusSymbolParameter {
    std::optional<std::string> bild;  // the image to show, as bildSuchen answered it; without one: `titel`
    std::string titel;
    std::string tooltip;
};

class StatusSymbol {
public:
    virtual ~StatusSymbol() = default;
    // Whether the desktop shows the item now (a panel's tray has it); where none does, the application has no
    // presence on the screen while no window shows.
    virtual bool angezeigt() const = 0;
    // The row of the menu the item was built with that carries this Menuezeile::schluessel; there must be one.
    virtual Hakenzeile& hakenzeile(const std::string& schluessel) = 0;
};

// A desktop notification: a title, a text and one button, whose action also runs when the notification itself is
// clicked. The action runs as a command (see Plattform::ausloesen).
struct Mitteilung {
    std::string titel;
    std::string text;
    std::string knopf;
    std::function<void()> aktion;
};

// ---- Windows and web views ---------------------------------------------------------------------------------

enum class Navigationsentscheidung { Abbrechen = 0, Erlauben = 1, Herunterladen = 2 };
enum class Antwortentscheidung { Erlauben = 1, Herunterladen = 2 };

struct Navigationsaktion {
    std::optional<std::string> url;  // the request's URL as the web view reports it
    bool herunterladen = false;      // the action itself asks for a download (a link with `download`)
    // The address was dropped onto the page (a file from the file manager, a link from another program), and the
    // page did not take it itself: the web view would load it in place of the page.
    bool abgeworfen = false;
};

struct Antwort {
    bool http = false;                              // an HTTP response
    std::optional<std::string> contentDisposition;  // the header's whole value, when present
    bool zeigbar = false;                           // the web view can show the MIME type
};

// A web-view configuration that a page's request for a new window hands over. It is opaque to the shell: a
// window made with it shares its opener's web process and receives the requested page from the web view.
class WebKonfig {
public:
    virtual ~WebKonfig() = default;
};

using DownloadKennung = std::uint64_t;

// What a web view tells of a download when it ends.
struct Downloadschluss {
    bool abgebrochen = false;           // it ended because it was cancelled
    std::optional<std::string> fehler;  // the view reported it failed, with this text
    std::uint64_t erhalten = 0;         // the bytes of the body that arrived
    // The length its response announced, where the body was sent with a Content-Length (not in chunks), and the
    // response's Content-Encoding, when it named one.
    std::optional<std::uint64_t> laenge;
    std::optional<std::string> kodierung;
};

enum class Downloadausgang { Fertig, Fehlgeschlagen, Abgebrochen };

struct Downloadende {
    Downloadausgang ausgang = Downloadausgang::Fertig;
    std::string fehlertext;  // for a failed one
    // The view itself reported the failure. A view takes away what it wrote of a download that failed; and one of
    // its failures is that the name was taken meanwhile (a download never replaces a file), so the file under the
    // name is then somebody else's and stays.
    bool vonDerAnsicht = false;
};

// How a download ended. A cancelled one ended cancelled, whatever else the view says; a failure keeps the view's
// text. A body that the view calls finished but that is shorter than its response announced was cut short (the
// end of the connection counts as the end of the body for a web view): it failed. A length said of an encoded body
// counts the encoded bytes and tells nothing about the decoded ones that arrive.
Downloadende downloadEnde(const Downloadschluss& schluss);

// The row a window shows for one of its running downloads: what it says, and the title of its button, which
// cancels the download.
struct Downloadzeile {
    std::string text;
    std::string knopf;
};

class Fenster;

// What a platform window and its web view ask and tell their owner.
class FensterDelegate {
public:
    virtual ~FensterDelegate() = default;

    // The user asked the window to close, and its page let go (a page that asks before it is left was asked
    // first, through seitenVerlassen); false keeps it open.
    virtual bool sollSchliessen() = 0;
    // The window is closing: it is hidden now; its owner may release it afterwards, never from inside this call.
    virtual void wirdGeschlossen() = 0;
    // A navigation finished; `seitentitel` is the page title at that moment, possibly empty.
    virtual void navigationBeendet(const std::string& seitentitel) = 0;
    // The web content process ended.
    virtual void webProzessBeendet() = 0;
    // The web content process has not answered for a while (a script that does not end); told again when the user
    // acts on the page while it still does not answer.
    virtual void webProzessReagiertNicht() = 0;
    // A script of the page asked to close the window (window.close()).
    virtual void seiteSchliesst() = 0;

    virtual Navigationsentscheidung navigationEntscheiden(const Navigationsaktion& aktion) = 0;
    virtual Antwortentscheidung antwortEntscheiden(const Antwort& antwort) = 0;
    // A page asks for a new window; answer the new window, whose web view then receives the page, or nullptr.
    virtual Fenster* neuesFenster(WebKonfig& konfig, const std::optional<std::string>& url) = 0;

    // Downloads: each is announced as it begins; the destination (an absolute path) is asked once, before data
    // is written; while data arrives, its progress is told (`gesamt` 0: the length is not known); then it either
    // finishes, fails or, once cancelled, ends cancelled, leaving no file.
    virtual void downloadBegonnen(DownloadKennung download) = 0;
    virtual std::string downloadZiel(DownloadKennung download, const std::string& vorgeschlagenerName) = 0;
    virtual void downloadFortschritt(DownloadKennung download, std::uint64_t erhalten, std::uint64_t gesamt) = 0;
    virtual void downloadFertig(DownloadKennung download) = 0;
    virtual void downloadFehlgeschlagen(DownloadKennung download, const std::string& fehlertext) = 0;
    virtual void downloadAbgebrochen(DownloadKennung download) = 0;

    // Script dialogs and file inputs. Each `antwort` must be called exactly once, later, on the main thread.
    virtual void seitenAlarm(const std::string& text, std::function<void()> antwort) = 0;
    virtual void seitenBestaetigung(const std::string& text, std::function<void(bool)> antwort) = 0;
    virtual void seitenEingabe(const std::string& text, const std::optional<std::string>& vorgabe,
                               std::function<void(std::optional<std::string>)> antwort) = 0;
    virtual void seitenDateiauswahl(bool mehrere, std::function<void(Dateiwahl)> antwort) = 0;
    // The page asks before it is left (its beforeunload handler); true: leave it. `seitentitel` is its title.
    virtual void seitenVerlassen(const std::string& seitentitel, std::function<void(bool)> antwort) = 0;
};

struct FensterParameter {
    std::string titel;
    Rahmen rahmen;
    // Nothing of the window's loads is kept on disk (cache, cookies, storage): its address carries a secret.
    bool spurlos = false;
    // Equal parameters make the same window: the one built ahead of need (Plattform::fensterVorbereiten) serves.
    bool operator==(const FensterParameter&) const = default;
};

class Plattform;

// How long a cancelled download may take to end before it counts as cancelled all the same.
inline constexpr std::chrono::seconds downloadAbbruchfrist{10};

// One window whose content is its web view.
//
// The calls that carry a rule (when a window shows, what a close does, what a reload of a hung page does, how long
// a cancel waits, which file a download leaves) are kept here, the same for every toolkit; a backend implements
// only the protected hooks that do its toolkit's part, and tells what its toolkit reports through the protected
// report calls.
class Fenster {
public:
    virtual ~Fenster() = default;
    Fenster(const Fenster&) = delete;
    Fenster& operator=(const Fenster&) = delete;

    virtual void titelSetzen(const std::string& titel) = 0;
    virtual std::string titel() const = 0;
    virtual bool sichtbar() const = 0;
    // Make key and bring to the front, restored if minimised. A window made for a page's request appears only once
    // its web view is ready to be shown (bereitMelden): then by itself, unless it was closed meanwhile.
    void nachVorne();
    // Close directly: no question. The window's sheets end cancelled (their answers were for the window as it
    // was), the window hides, and then the delegate hears wirdGeschlossen, after which it may release the window.
    void schliessen();

    virtual void laden(const std::string& url, double zeitlimitSekunden) = 0;
    // Loads the page anew. A hung page cannot reload: its web process is ended instead, and the delegate hears
    // webProzessBeendet, from which a reload starts a new process.
    void neuLaden();

    // The row of a running download below the page, shown or brought up to date; its button cancels it.
    virtual void downloadZeigen(DownloadKennung download, const Downloadzeile& zeile) = 0;
    virtual void downloadAusblenden(DownloadKennung download) = 0;
    // Cancels a running download and returns once it has ended: the delegate has heard downloadAbgebrochen (or
    // its end, when it ended first), and its file is gone. A view that has not told the end within
    // downloadAbbruchfrist has its download count as cancelled all the same.
    void downloadAbbrechen(DownloadKennung download);
    // The address the web view shows or is loading; empty before the first load.
    virtual std::string adresse() const = 0;
    // Ends the web content process of the view (and of the views that share it); the delegate then hears
    // webProzessBeendet.
    virtual void webProzessBeenden() = 0;

protected:
    // A window whose reports reach `delegate` and whose waits go by `plattform`'s clock (Plattform::jetzt);
    // `aufAnfrage`: made for a page's request, it waits for its view to be ready before it shows.
    Fenster(const Plattform& plattform, FensterDelegate& delegate, bool aufAnfrage = false);
    // A window whose reports reach no one: one that stands in for a window already released.
    explicit Fenster(const Plattform& plattform);
    // Whom the window's reports reach, for what a backend asks of it besides them (its decisions, its page's
    // dialogs); nullptr for a window whose reports reach no one.
    FensterDelegate* delegate() const { return delegate_; }

    // ---- The toolkit's part ----
    // Show the window, make it key and raise it, restored if minimised, with the sheets it holds.
    virtual void zeigen() = 0;
    // End every sheet of the window as if cancelled; each reports its end as it would otherwise.
    virtual void blaetterAbbrechen() = 0;
    // Hide the window where it shows.
    virtual void verbergen() = 0;
    // Reload the view's page.
    virtual void seiteNeuLaden() = 0;
    // Whether the view's web process answers.
    virtual bool webProzessReagiert() const = 0;
    // Tell the view to stop a running download. Its end may be reported from inside this call, later while
    // ereignisseAbwarten runs, or never.
    virtual void downloadStoppen(DownloadKennung download) = 0;
    // Let the toolkit's events run for a while, and not beyond `frist`; each call is one round of waiting for a
    // cancelled download's end. False: the backend cannot wait here, and nothing more would come of it.
    virtual bool ereignisseAbwarten(std::chrono::steady_clock::time_point frist) = 0;

    // ---- What the backend reports ----
    // The view is ready to be shown; a window asked to show appears now. Only the first report counts: the view
    // tells it again after its web process ended, and a window closed meanwhile does not come back.
    void bereitMelden();
    // Whether the window was asked to show and has not yet reported its close.
    bool offen() const { return offen_; }
    // The window is closing, once it is hidden, however the close came about and as often as its toolkit tells
    // it: the delegate hears wirdGeschlossen for the first report after the window was asked to show and for no
    // other, so never for a window that was not.
    void geschlossenMelden();
    // The view says the page stopped answering, or the user acted on a page that still does not: the delegate
    // hears webProzessReagiertNicht, unless the web process answers or its end is being reported.
    void reagiertNichtMelden();
    // The web process ended: the delegate hears webProzessBeendet. While it does, a reload goes to the view (a
    // new process), whatever the view still says of the old one's answers.
    void prozessEndeMelden();

    // A download began in the window's view: the delegate hears downloadBegonnen, and the download runs until
    // its end is reported.
    void downloadBegonnenMelden(DownloadKennung download);
    bool downloadLaeuft(DownloadKennung download) const;
    // The view asks where to write a running download: the delegate's answer, kept as the download's file.
    std::string downloadZielErfragen(DownloadKennung download, const std::string& vorgeschlagenerName);
    // Data arrived: the delegate hears of it while the download runs and has its file.
    void downloadFortschrittMelden(DownloadKennung download, std::uint64_t erhalten, std::uint64_t gesamt);
    // The end of a download, as downloadEnde decided it, however often and in whatever order the toolkit tells
    // of it: the delegate hears the first end of a running download and nothing after it. One that was cancelled
    // or cut short has its file removed first (the file is the download's own: its name was free and is never
    // replaced); a failure that the view reported leaves the file to the view (Downloadende::vonDerAnsicht), and
    // what else the view wrote of a download is the backend's to remove.
    void downloadEndeMelden(DownloadKennung download, const Downloadende& ende);

private:
    struct LaufenderDownload {
        DownloadKennung kennung;
        std::string ziel;  // empty until asked
    };
    LaufenderDownload* laufender(DownloadKennung download);

    const Plattform& plattform_;
    FensterDelegate* delegate_;
    // Ready to show: at once, or for a window made for a page's request once its view says so.
    bool bereit_;
    // Asked to show since it was last closed.
    bool gewuenscht_ = false;
    bool offen_ = false;
    bool imProzessende_ = false;
    std::vector<LaufenderDownload> laufendeDownloads_;
    // Expires with the window: a wait that runs the toolkit's events learns that they released it.
    std::shared_ptr<char> lebt_ = std::make_shared<char>();
};

// ---- The application ---------------------------------------------------------------------------------------

// Who the program is to the desktop. The shell fills it from the build's configuration and hands it to the backend,
// which names the program by nothing else.
struct Identitaet {
    // The program's name: the title of the application menu, of the alerts and of the about box.
    std::string name;
    // The D-Bus name of the single instance, the program name and the window class.
    std::string anwendungsId;
    // The program's icon, a file of the resource folder, by its path below it.
    std::string symbol;
    // The names under which the program's icon and the status item's symbolic image are installed into the
    // desktop's icon theme.
    std::string symbolname;
    std::string statussymbolname;
};

// The desktop's own words for what the shell's texts name of it. A text that names the computer, the file manager,
// a key or the place where the application stays without a window is kept once, in the core, as a sentence with
// these words in it; each backend gives the words of its desktop (Plattform::worte), as the core gives it the
// program's identity.
struct Worte {
    // Where the status item's menu is, and how the user finds the application again after closing its window;
    // a desktop may have two, by whether a panel shows the item (StatusSymbol::angezeigt).
    struct Statusort {
        // The item's menu, where a text sends the user to one of its rows: "… → „Row“", "(änderbar im …)".
        std::string menue;
        // In the close question's brackets, after "… weiterlaufen lassen": where the application is then.
        std::string zurueck;
    };

    // This computer: "Dieser … hat gerade keine Netzwerkadresse.", "Nur noch auf diesem …", and the computer's name
    // where the system gives none.
    std::string computer;
    // The file manager: "Datenordner im …".
    std::string dateimanager;
    // The title of the row that puts the key window away (StandardAktion::Miniaturisieren).
    std::string minimieren;
    // The key that switches a window to full screen, as the user presses it.
    std::string vollbildtaste;
    // Where the application runs on without a window, after "Läuft WettkampfHaus … weiter", and in the close
    // question, "… oder … weiterlaufen lassen"; its button capitalises the first.
    std::string hintergrund;
    std::string hintergrundFrage;
    Statusort angezeigt;  // while a panel shows the status item
    Statusort verborgen;  // while none does
};

// The shell's words in what a backend builds of its own: its toolkit's panels and controls that the shell names
// nowhere else. The core gives them to the backend, as it gives the program's identity; a backend spells no text.
struct Beschriftungen {
    // The title of the print dialog.
    std::string drucken;
    // The title of the file panel and its button that takes the choice, and its button that cancels.
    std::string oeffnen;
    std::string abbrechen;
    // The find bar's field and its close button, as a screen reader names them and their tool tips say.
    std::string suchen;
    std::string suchleisteSchliessen;
    // Why the screen must not blank, as the desktop tells of it: a window stands in full screen.
    std::string vollbild;
};

class AppDelegate {
public:
    virtual ~AppDelegate() = default;
    virtual void fertigGestartet() = 0;
    // The application was opened again (a second launch); `sichtbareFenster` tells whether a window shows.
    virtual void wiedereroeffnet(bool sichtbareFenster) = 0;
    // The user asked to quit (the quit row of a menu, its key); false keeps the application running. The other
    // ways to the end (the session's, a signal) do not ask.
    virtual bool sollBeenden() { return true; }
    virtual void wirdBeendet() = 0;
};

// A watch that the event loop keeps for its owner; releasing it ends the watch.
class Beobachtung {
public:
    virtual ~Beobachtung() = default;
};

// The desktop's workspace (NSWorkspace on macOS): it hands addresses and files to the user's other applications.
class Arbeitsplatz {
public:
    virtual ~Arbeitsplatz() = default;
    Arbeitsplatz() = default;
    Arbeitsplatz(const Arbeitsplatz&) = delete;
    Arbeitsplatz& operator=(const Arbeitsplatz&) = delete;

    // Open with the user's default application; false when nothing could open it.
    virtual bool urlOeffnen(const std::string& url) = 0;
    // Show a file selected in the file manager.
    virtual void dateiZeigen(const std::string& pfad) = 0;
};

class Plattform {
public:
    virtual ~Plattform() = default;
    Plattform() = default;
    Plattform(const Plattform&) = delete;
    Plattform& operator=(const Plattform&) = delete;

    // Runs the event loop until the application ends; returns the process's exit status. Closing the last
    // window never ends it.
    virtual int ausfuehren(AppDelegate& delegate) = 0;
    // terminate: the delegate hears wirdBeendet, then the event loop ends; ausfuehren then answers `status`
    // (of the first call that asked for one other than 0).
    virtual void beenden(int status = 0) = 0;
    // Bring the application to the front, taking focus from other applications.
    virtual void aktivieren() = 0;
    // The key window when it is one of the shell's browser windows, else nullptr: of the windows that show, the
    // one that most recently gained the focus or was brought to the front (as the backend reports them through
    // fensterVorne). Focus changes arrive later than the request to present a window, and without a window
    // manager none arrive at all; the order of these events is what a desktop would make key.
    Fenster* schluesselFenster();
    // Runs `aufgabe` later from the event loop (the main queue).
    virtual void spaeter(std::function<void()> aufgabe) = 0;
    // The monotonic clock that the shell's waits are measured by.
    virtual std::chrono::steady_clock::time_point jetzt() const { return std::chrono::steady_clock::now(); }
    // Runs `aufgabe` from the event loop whenever the descriptor `fd` is readable or hung up, until the watch is
    // released; the descriptor stays the caller's and must outlive the watch. `aufgabe` may release the watch.
    virtual std::unique_ptr<Beobachtung> lesbarBeobachten(int fd, std::function<void()> aufgabe) = 0;
    // Runs `aufgabe` from the event loop every `takt`, until the watch is released; `aufgabe` may release it.
    virtual std::unique_ptr<Beobachtung> wiederholen(std::chrono::milliseconds takt, std::function<void()> aufgabe) = 0;

    // The desktop's words for the shell's texts, as they stand now.
    virtual Worte worte() const = 0;

    virtual void hauptmenueSetzen(std::vector<Menue> menues) = 0;
    virtual std::unique_ptr<StatusSymbol> statusSymbolErzeugen(const StatusSymbolParameter& parameter, Menue menue) = 0;
    // Shows the notification; a newer one replaces it.
    virtual void mitteilen(const Mitteilung& mitteilung) = 0;
    // A named image of the application's resources, when there is one, as the status item takes it (a file, or
    // the name under which the image is installed into the desktop's icon theme).
    virtual std::optional<std::string> bildSuchen(const std::string& name) = 0;

    // Application-modal: returns when the user has answered. While it waits, no command reaches the shell
    // (see ausloesen).
    AlarmAntwort alarmModal(const Alarm& alarm);
    // Whether an application-modal alert is waiting for its answer.
    bool modalOffen() const { return modaleAlarme_ > 0; }
    // Everything the user starts from outside the windows' content passes here: a row of the main menu or of the
    // status item (clicked, by its key, or through the menus the application exports on the session bus) and a
    // further launch of the application. While an application-modal alert waits, none of it runs, as the modal
    // session of macOS delivers none of it either: the alert is answered before anything else happens, and the
    // code that asked it finds, when it returns, the windows and the server as it left them. Answers whether
    // `befehl` ran.
    bool ausloesen(const std::function<void()>& befehl);
    // A row of a menu was chosen (clicked, by its key, through the exported menus): its action runs as a command
    // (see ausloesen), a command of the shell as it is, an action of the platform through standardAusfuehren; a
    // separator has none. `aktion` is a copy, because the command may rebuild the menu the row came from. Answers
    // whether something ran.
    bool zeileAusloesen(Zeilenaktion aktion);
    // A sheet on `fenster`: returns at once; `fertig` (may be empty) runs when the sheet ends, exactly once and
    // never before this call has returned, however the backend reports the end (see blattZeigen).
    void alarmAlsBlatt(Fenster& fenster, const Alarm& alarm, std::function<void(AlarmAntwort)> fertig);
    void dateiauswahlAlsBlatt(Fenster& fenster, bool mehrere, std::function<void(Dateiwahl)> fertig);

    // The desktop's workspace; it lives as long as the platform.
    virtual Arbeitsplatz& arbeitsplatz() = 0;
    // The longest file name, in bytes, that a download can be saved under in `ordner`: the limit of the folder's
    // file system, less what the web view adds to the name of the file it writes first.
    virtual std::size_t downloadNamensgrenze(const std::string& ordner);

    // A new window with its web view, made with `konfig` when a page asked for it. The window is not shown
    // until nachVorne.
    virtual std::unique_ptr<Fenster> fensterErzeugen(const FensterParameter& parameter, FensterDelegate& delegate,
                                                     WebKonfig* konfig) = 0;
    // Builds a window and its web view ahead of need, hidden and with no page, so that the next fensterErzeugen
    // with equal parameters and no `konfig` takes it over instead of building one. The shell calls it while it
    // waits for something else; a platform that gains nothing by it does nothing.
    virtual void fensterVorbereiten(const FensterParameter& parameter) = 0;

protected:
    // Carries out an action that the platform answers itself, as a row's command (see zeileAusloesen); aktionsziel
    // (plattform/zuordnung.h) says what it goes to.
    virtual void standardAusfuehren(StandardAktion aktion) = 0;
    // The quit row's action (StandardAktion::Beenden): `delegate`, the one the event loop runs for (nullptr before
    // and after it), is asked first (AppDelegate::sollBeenden), and the application ends only when it agrees.
    // Answers whether it ends.
    bool beendenWennGewollt(AppDelegate* delegate);
    // A further launch of the application reached this one, and the backend hands it on here: as a command (see
    // ausloesen), `einblenden` brings back the windows that StandardAktion::Ausblenden put away, then the key window
    // comes to the front (nachVorne, restored if minimised), then `delegate` hears wiedereroeffnet with what
    // `sichtbar` answers: whether a window of the application shows. Answers whether it ran.
    bool wiedergestartet(AppDelegate& delegate, const std::function<void()>& einblenden,
                         const std::function<bool()>& sichtbar);
    // Shows the application-modal alert and runs until it is answered; alarmModal keeps the rules around it.
    virtual AlarmAntwort modalZeigen(const Alarm& alarm) = 0;
    // Show the sheet or the file panel and report its end through `fertig` (empty when nobody waits for it). A
    // backend may report it at any moment, even from inside this call, and more than once: alarmAlsBlatt and
    // dateiauswahlAlsBlatt hand on only the first report, and from the event loop when it came too early.
    virtual void blattZeigen(Fenster& fenster, const Alarm& alarm, std::function<void(AlarmAntwort)> fertig) = 0;
    virtual void dateiauswahlZeigen(Fenster& fenster, bool mehrere, std::function<void(Dateiwahl)> fertig) = 0;

    // A window gained the focus or was brought to the front.
    void fensterVorne(Fenster& fenster);
    // A window is being released: it can no longer be key.
    void fensterAbgemeldet(Fenster& fenster);
    // A platform that only passes the calls on to `innere` (which outlives it) answers its key window.
    void schluesselFensterVon(Plattform& innere) { innere_ = &innere; }

private:
    int modaleAlarme_ = 0;
    Plattform* innere_ = nullptr;
    std::vector<Fenster*> zuletztVorne_;  // most recent first
};

}  // namespace wh::plattform
