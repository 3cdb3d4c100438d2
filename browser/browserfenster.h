// One window of the shell: a platform window whose content is a web view showing a page of the local server.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browser/entscheidungen.h"
#include "plattform/plattform.h"

namespace wh {

class Browserfenster;

// How long a page whose web process ended without being asked waits before it loads anew.
inline constexpr std::chrono::milliseconds neuLadenNachProzessende{1000};

// Who owns the windows that pages open.
class Fensterbesitzer {
public:
    virtual ~Fensterbesitzer() = default;
    virtual void aufnehmen(std::unique_ptr<Browserfenster> fenster) = 0;
    // One of the windows of the run has closed (it is hidden now), however it came about.
    virtual void fensterGeschlossen() {}
};

// What the windows of one run share: the platform that builds them, the owner of the windows that pages open,
// and the destinations of the downloads that run in any of them. Each window holds it, so it outlives the
// owner that made it.
struct Fensterumfeld {
    explicit Fensterumfeld(plattform::Plattform& p, Fensterbesitzer* b = nullptr) : plattform(p), besitzer(b) {}

    plattform::Plattform& plattform;
    // Without an owner (none yet, or no longer) a page's request for a new window makes none.
    Fensterbesitzer* besitzer;
    // Nothing reserves a name on disk before the web view creates the file, so two downloads that decide at the
    // same moment would otherwise get the same destination.
    std::set<std::string> laufendeZiele;
};

// "http://127.0.0.1:" + port + pfad, unchanged.
std::string startUrl(std::uint16_t port, const std::string& pfad);
// The address `url` of the server on port `alt` with the port `neu` instead; nothing for an address of anything
// else.
std::optional<std::string> aufPort(const std::string& url, std::uint16_t alt, std::uint16_t neu);

class Browserfenster final : public plattform::FensterDelegate {
public:
    // The only way to make a window. With `konfig` (a page asked for the window) nothing is loaded here: the web
    // view receives the requested page itself.
    Browserfenster(std::shared_ptr<Fensterumfeld> umfeld, std::uint16_t port, const std::string& pfad,
                   const std::string& titel, plattform::WebKonfig* konfig = nullptr, plattform::Rahmen rahmen = {});
    ~Browserfenster() override;
    Browserfenster(const Browserfenster&) = delete;
    Browserfenster& operator=(const Browserfenster&) = delete;

    // Has the platform build, ahead of need, the window that a later Browserfenster with this title and size
    // takes over: that one then only loads its page and shows.
    static void vorbereiten(plattform::Plattform& plattform, const std::string& titel, plattform::Rahmen rahmen = {});

    // Once the window has closed (and its downloads have ended) the platform window and its web view are
    // released; from then on this is a closed window that keeps its title, shows nothing and ignores every call.
    // The web view is the window's content; on this seam both are the same object.
    plattform::Fenster& fenster() { return *fenster_; }
    // Whether the platform window and its web view have been released.
    bool freigegeben() const { return freigegeben_; }
    // The server now runs on `neuerPort`: the window's further pages come from there, and a page of the old port
    // that it shows is loaded from the new one; with `neuLaden` also when the port stayed the same (the server
    // ended and runs anew). A window that shows a page dialog keeps it and follows once it is answered.
    void serverGewechselt(std::uint16_t neuerPort, bool neuLaden);

    // The window's own question before it closes, asked once its page has let go (the main window's close policy):
    // false keeps the window open. Without one, or with an empty one, the window closes.
    void fragtVorDemSchliessen(std::function<bool()> frage) { vorSchliessen_ = std::move(frage); }

    // Destinations of the downloads that run in this window.
    const std::map<plattform::DownloadKennung, std::string>& downloadZiele() const { return downloadZiele_; }
    // How many downloads run in this window.
    std::size_t laufendeDownloads() const { return laufendeDownloads_.size(); }
    // Cancels every download that runs in this window; each has ended, leaving no file, when this returns.
    // Answers the destinations of the cancelled ones that had one.
    std::vector<std::string> downloadsAbbrechen();

    // FensterDelegate
    bool sollSchliessen() override;
    void wirdGeschlossen() override;
    void navigationBeendet(const std::string& seitentitel) override;
    void webProzessBeendet() override;
    void webProzessReagiertNicht() override;
    void seiteSchliesst() override;
    plattform::Navigationsentscheidung navigationEntscheiden(const plattform::Navigationsaktion& aktion) override;
    plattform::Antwortentscheidung antwortEntscheiden(const plattform::Antwort& antwort) override;
    plattform::Fenster* neuesFenster(plattform::WebKonfig& konfig, const std::optional<std::string>& url) override;
    void downloadBegonnen(plattform::DownloadKennung download) override;
    std::string downloadZiel(plattform::DownloadKennung download, const std::string& vorgeschlagenerName) override;
    void downloadFortschritt(plattform::DownloadKennung download, std::uint64_t erhalten,
                             std::uint64_t gesamt) override;
    void downloadFertig(plattform::DownloadKennung download) override;
    void downloadFehlgeschlagen(plattform::DownloadKennung download, const std::string& fehlertext) override;
    void downloadAbgebrochen(plattform::DownloadKennung download) override;
    void seitenAlarm(const std::string& text, std::function<void()> antwort) override;
    void seitenBestaetigung(const std::string& text, std::function<void(bool)> antwort) override;
    void seitenEingabe(const std::string& text, const std::optional<std::string>& vorgabe,
                       std::function<void(std::optional<std::string>)> antwort) override;
    void seitenDateiauswahl(bool mehrere, std::function<void(plattform::Dateiwahl)> antwort) override;
    void seitenVerlassen(const std::string& seitentitel, std::function<void(bool)> antwort) override;

private:
    void downloadBeendet(plattform::DownloadKennung download);
    void umziehen();
    // Counts a page dialog as open; the function it gives counts it as ended. A move to a new port waits for the
    // last one. Called after this window is gone, that function does nothing.
    auto seitendialogOeffnen();
    // A page's script dialog as a sheet of this window; the page gets `lesen`'s reading of the sheet's end.
    template <auto lesen = nullptr, typename... Wert>
    void seitendialog(const plattform::Alarm& alarm, std::function<void(Wert...)> antwort);
    void freigabeVormerken();
    void freigeben();

    std::shared_ptr<Fensterumfeld> umfeld_;
    plattform::Plattform& plattform_;
    std::unique_ptr<plattform::Fenster> fenster_;
    std::uint16_t port_;
    Herkunft herkunft_;
    std::function<bool()> vorSchliessen_;
    // Whether the window was allowed a navigation to a page of its own (not only about:blank).
    bool eigeneSeite_ = false;
    // The question about a hung page waits for its answer; the page is not asked about twice.
    bool reagiertNichtOffen_ = false;
    // The user asked for the end of the page's web process ("Neu laden" on a hung page).
    bool prozessEndeGewuenscht_ = false;
    // The reload of a page whose web process ended without being asked, while it waits.
    std::unique_ptr<plattform::Beobachtung> neuLadenNachEnde_;
    // When the user last chose to wait for the hung page; cleared once it answers again or was reloaded.
    std::optional<std::chrono::steady_clock::time_point> gewartet_;
    std::map<plattform::DownloadKennung, std::string> downloadZiele_;
    std::set<plattform::DownloadKennung> laufendeDownloads_;
    bool geschlossen_ = false;
    bool vorgemerkt_ = false;
    bool freigegeben_ = false;
    int offeneFragen_ = 0;  // close questions under way (each may run a loop of its own)
    int offeneSeitendialoge_ = 0;
    // The port of the page shown, while its move to port_ waits for a page dialog.
    std::optional<std::uint16_t> umzugVon_;
    // The release runs later from the event loop, never inside the platform's call that closed the window;
    // by then this object may be gone.
    std::shared_ptr<bool> lebt_ = std::make_shared<bool>(true);
};

// A notice: an alert with one "OK" button.
plattform::Alarm okAlarm(std::string titel, std::string text);
// The notice as an application-modal alert.
void meldung(plattform::Plattform& plattform, const std::string& titel, const std::string& text);

}  // namespace wh
