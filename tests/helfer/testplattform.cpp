/*
 * Plays the desktop in memory, so that a test can drive the shell and read back what it did. What
 * the shell opens is written to shared records that the platform's lists keep, while the window
 * and status objects handed out hold a share of the same record. Control runs both ways: the
 * shell's calls land in the records, and a test's calls on a record go to the live window, which
 * passes them on through its base class. Callbacks that a desktop gives later wait in one queue of
 * deferred tasks, drained by the event loop, by a modal alert's own loop or by the test itself.
 * Callbacks may open alerts, queue tasks or drop watches while a list is being walked, so the
 * loops work on indices, copies or weak references.
 */
#include "helfer/testplattform.h"

#include <poll.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace wh::test {

namespace {

// A window of the double: its state lives in the shared record, so the record survives the window. It does only
// what a backend's window does, its toolkit's part; the rules are the seam's, and its view's events go through
// the seam's reports as a backend's do.
class TestFenster final : public plattform::Fenster {
public:
    // The delegate must be set in the record before this runs, because the base class gets it by
    // dereference. Bases are initialised before members, so the record is read here before the
    // last initialiser moves the pointer away.
    TestFenster(TestPlattform& plattform, std::shared_ptr<FensterProtokoll> protokoll)
        : Fenster(plattform, *protokoll->delegate, protokoll->konfig != nullptr),
          plattform_(plattform),
          protokoll_(std::move(protokoll)) {
        protokoll_->fenster = this;
    }
    ~TestFenster() override {
        // Told first, while the record still points to this window, so a lookup through
        // protokoll() still finds it during the call. Once the pointer is cleared below, the
        // record's view events throw.
        plattform_.freigegeben(*this);
        protokoll_->fenster = nullptr;
        protokoll_->freigegeben = true;
        // Leaves `geschlossen` as it was: a window released while it was showing ends up neither
        // visible nor closed, which tells a release from a close.
        protokoll_->sichtbar = false;
    }

    void titelSetzen(const std::string& titel) override { protokoll_->titel = titel; }
    std::string titel() const override { return protokoll_->titel; }
    bool sichtbar() const override { return protokoll_->sichtbar; }
    // A request on a hidden window is dropped before the delegate is asked, so it does not count
    // as refused either.
    void schliessenAnfragen() {
        if (!protokoll_->sichtbar) {
            return;
        }
        if (protokoll_->delegate->sollSchliessen()) {
            schliessen();
        } else {
            ++protokoll_->schliessenAbgelehnt;
        }
    }
    void laden(const std::string& url, double zeitlimitSekunden) override {
        // Nothing is fetched and the time limit is only noted. Since adresse() reads the last
        // entry, the address changes as soon as a load is asked for.
        protokoll_->geladen.push_back({url, zeitlimitSekunden});
    }
    void downloadZeigen(plattform::DownloadKennung download, const plattform::Downloadzeile& zeile) override {
        protokoll_->downloadZeilen[download] = zeile;
    }
    void downloadAusblenden(plattform::DownloadKennung download) override {
        protokoll_->downloadZeilen.erase(download);
    }
    std::string adresse() const override { return protokoll_->adresse(); }
    void webProzessBeenden() override { ++protokoll_->prozessBeendetZahl; }

    // The view's events.
    void bereit() { bereitMelden(); }
    // The flag changes before the report goes out, so code that asks webProzessReagiert() while
    // handling the report gets the new state. prozessEndet() keeps the same order.
    void haengt() {
        protokoll_->reagiert = false;
        reagiertNichtMelden();
    }
    void prozessEndet() {
        protokoll_->reagiert = true;
        prozessEndeMelden();
    }
    plattform::DownloadKennung downloadBeginnt() {
        // The counter belongs to the platform, not to the window, so downloads of two windows
        // never share a number. It is raised before it is read: the first download is 1.
        const plattform::DownloadKennung download = plattform_.naechsteDownloadKennung();
        downloadBegonnenMelden(download);
        return download;
    }
    std::string downloadZielFragen(plattform::DownloadKennung download, const std::string& vorschlag) {
        return downloadZielErfragen(download, vorschlag);
    }
    void downloadFortschritt(plattform::DownloadKennung download, std::uint64_t erhalten, std::uint64_t gesamt) {
        downloadFortschrittMelden(download, erhalten, gesamt);
    }
    void downloadEndet(plattform::DownloadKennung download, const plattform::Downloadschluss& schluss) {
        downloadEndeMelden(download, plattform::downloadEnde(schluss));
    }

private:
    // Counts every call, also for a window that is already visible. Clearing `geschlossen` lets a
    // window be closed and shown again, with the record telling its present state.
    void zeigen() override {
        ++protokoll_->nachVorneZahl;
        protokoll_->sichtbar = true;
        protokoll_->geschlossen = false;
        plattform_.nachVorneGebracht(*this);
    }
    void blaetterAbbrechen() override { plattform_.blaetterAbbrechen(*protokoll_); }
    void verbergen() override {
        // A window that was never shown, or is hidden already, is not marked as closed by a
        // further call.
        if (protokoll_->sichtbar) {
            protokoll_->sichtbar = false;
            protokoll_->geschlossen = true;
        }
    }
    void seiteNeuLaden() override { ++protokoll_->neuLadenZahl; }
    bool webProzessReagiert() const override { return protokoll_->reagiert; }
    // As the GTK backend does on the way out: the view is told to stop and tells nothing more.
    void downloadStoppen(plattform::DownloadKennung download) override { protokoll_->abgebrochen.push_back(download); }
    // Answers at once without waiting: this window has no event source of its own to pump.
    bool ereignisseAbwarten(std::chrono::steady_clock::time_point) override { return false; }

    TestPlattform& plattform_;
    std::shared_ptr<FensterProtokoll> protokoll_;
};

// The way from a record back to its live window. The cast holds because the pointer is set by
// TestFenster's constructor and cleared by its destructor.
TestFenster& ansicht(const FensterProtokoll& protokoll) {
    if (protokoll.fenster == nullptr) {
        throw std::logic_error("the window was released: its view tells nothing more");
    }
    return static_cast<TestFenster&>(*protokoll.fenster);
}

class TestStatusSymbol final : public plattform::StatusSymbol {
public:
    explicit TestStatusSymbol(std::shared_ptr<StatusProtokoll> protokoll) : protokoll_(std::move(protokoll)) {}
    ~TestStatusSymbol() override { protokoll_->freigegeben = true; }
    bool angezeigt() const override { return protokoll_->angezeigt; }
    // An empty key matches no row, so rows without a key cannot be fetched by accident. With a key
    // used twice the first row wins. The reference points into the record's row, not into this
    // object.
    plattform::Hakenzeile& hakenzeile(const std::string& schluessel) override {
        for (const auto& punkt : protokoll_->punkte) {
            if (!schluessel.empty() && punkt->zeile().schluessel == schluessel) {
                return *punkt;
            }
        }
        throw std::out_of_range("keine Zeile " + schluessel);
    }

private:
    std::shared_ptr<StatusProtokoll> protokoll_;
};

}  // namespace

TestPlattform::TestPlattform() = default;
TestPlattform::~TestPlattform() = default;

void FensterProtokoll::bereit() const {
    ansicht(*this).bereit();
}

void FensterProtokoll::webProzessHaengt() const {
    ansicht(*this).haengt();
}

void FensterProtokoll::webProzessEndet() const {
    ansicht(*this).prozessEndet();
}

plattform::DownloadKennung FensterProtokoll::downloadBeginnt() const {
    return ansicht(*this).downloadBeginnt();
}

std::string FensterProtokoll::downloadZielFragen(plattform::DownloadKennung download,
                                                 const std::string& vorschlag) const {
    return ansicht(*this).downloadZielFragen(download, vorschlag);
}

void FensterProtokoll::downloadFortschritt(plattform::DownloadKennung download, std::uint64_t erhalten,
                                           std::uint64_t gesamt) const {
    ansicht(*this).downloadFortschritt(download, erhalten, gesamt);
}

void FensterProtokoll::downloadEndet(plattform::DownloadKennung download,
                                     const plattform::Downloadschluss& schluss) const {
    ansicht(*this).downloadEndet(download, schluss);
}

// Goes by index and reads the size anew each round, because blattBeenden runs a callback that may
// open another alert and make the list reallocate. A sheet the callback opens on the same window
// lands at the end and is cancelled too.
void TestPlattform::blaetterAbbrechen(const FensterProtokoll& protokoll) {
    for (std::size_t i = 0; i < alarme.size(); ++i) {
        if (alarme[i].fenster.get() == &protokoll && alarme[i].offen()) {
            blattBeenden(i, {});
        }
    }
}

// The index counts from 0: antworte(0) queues the first button, antworte(2) queues ersterKnopf +
// 2, the third.
void TestPlattform::antworte(int knopfIndex, bool unterdrueckt, std::string text) {
    antworten.push_back({plattform::ersterKnopf + knopfIndex, unterdrueckt, std::move(text)});
}

plattform::AlarmAntwort TestPlattform::naechsteAntwort() {
    if (antworten.empty()) {
        return {plattform::ersterKnopf, false, {}};
    }
    plattform::AlarmAntwort antwort = std::move(antworten.front());
    antworten.pop_front();
    return antwort;
}

// Refuses an index out of range, a modal alert and a sheet that already has its answer, so a
// sheet's callback runs at most once.
bool TestPlattform::blattBeenden(std::size_t index, plattform::AlarmAntwort antwort) {
    if (index >= alarme.size() || alarme[index].modal() || !alarme[index].offen()) {
        return false;
    }
    // The answer is stored and the callback taken out of the record before it runs. The callback
    // may open an alert, which can move the records in memory, and a second attempt to end this
    // sheet from inside it gets false.
    alarme[index].antwort = antwort;
    auto fertig = std::exchange(alarme[index].fertig, nullptr);
    if (fertig) {
        fertig(std::move(antwort));
    }
    return true;
}

namespace {

// Holds its watch: the platform's list only refers to it, so a released watch never runs again.
class TestBeobachtung final : public plattform::Beobachtung {
public:
    // The pointer is untyped because Wache is private to the platform; a shared_ptr<void> made
    // from a typed one still destroys the object as its real type.
    explicit TestBeobachtung(std::shared_ptr<void> wache) : wache_(std::move(wache)) {}
    std::shared_ptr<void> wache_;
};

}  // namespace

// After the return the caller's object is the sole owner of the watch. Dropping the result ends
// the watch at once.
std::unique_ptr<plattform::Beobachtung> TestPlattform::lesbarBeobachten(int fd, std::function<void()> aufgabe) {
    auto wache = std::make_shared<Wache>(Wache{fd, std::move(aufgabe)});
    wachen_.push_back(wache);
    return std::make_unique<TestBeobachtung>(wache);
}

// The interval is ignored. The descriptor -1 marks a repeated task, which beobachtungenAbwarten
// passes over and taktAusloesen runs.
std::unique_ptr<plattform::Beobachtung> TestPlattform::wiederholen(std::chrono::milliseconds,
                                                                   std::function<void()> aufgabe) {
    auto wache = std::make_shared<Wache>(Wache{-1, std::move(aufgabe)});
    wachen_.push_back(wache);
    return std::make_unique<TestBeobachtung>(wache);
}

std::size_t TestPlattform::beobachtungen() const {
    return static_cast<std::size_t>(
        std::count_if(wachen_.begin(), wachen_.end(), [](const auto& w) { return !w.expired(); }));
}

// Measures real time, not the scripted `uhr`, since it waits for real descriptors. When the time
// runs out, the deferred tasks are left in the queue.
bool TestPlattform::beobachtungenAbwarten(std::chrono::milliseconds grenze) {
    const auto frist = std::chrono::steady_clock::now() + grenze;
    for (;;) {
        std::erase_if(wachen_, [](const auto& w) { return w.expired(); });
        std::vector<pollfd> fds;
        // Runs parallel to `fds`: entry i of both belongs to the same watch. The references are
        // weak so that the wait itself keeps no released watch alive.
        std::vector<std::weak_ptr<Wache>> zu;
        for (const auto& schwach : wachen_) {
            if (const auto w = schwach.lock(); w && w->fd >= 0) {
                fds.push_back({w->fd, POLLIN, 0});
                zu.push_back(w);
            }
        }
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(frist - std::chrono::steady_clock::now());
        // The rest is clamped at 0 because a negative timeout would make poll wait without end. It
        // is cut to whole milliseconds, so with 0.4 ms left poll returns at once and the loop
        // turns until the deadline. An interrupted poll returns -1 and is simply tried again with
        // the time that is left.
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(0, rest.count()))) > 0) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                // A task may release other watches: each runs only while it is still held.
                if (const std::shared_ptr<Wache> w = zu[i].lock(); fds[i].revents != 0 && w) {
                    // `w` holds the watch for the length of the call, so a task may release its
                    // own watch.
                    const std::function<void()> aufgabe = w->aufgabe;
                    aufgabe();
                }
            }
            spaeterAusfuehren();
            return true;
        }
        if (std::chrono::steady_clock::now() >= frist) {
            return false;
        }
    }
}

void TestPlattform::taktAusloesen() {
    std::erase_if(wachen_, [](const auto& w) { return w.expired(); });
    // Walks a copy, because a task may add watches and so reallocate the list. One added during
    // this beat first runs at the next; one released during it fails to lock and is skipped.
    const std::vector<std::weak_ptr<Wache>> alle = wachen_;
    for (const auto& schwach : alle) {
        if (const std::shared_ptr<Wache> w = schwach.lock(); w && w->fd < 0) {
            const std::function<void()> aufgabe = w->aufgabe;
            aufgabe();
        }
    }
    spaeterAusfuehren();
}

// Does not look at `beendet_`, so a test can still run what was queued after the application
// ended. Tasks that a nested modal loop takes from the queue are missing from the count.
std::size_t TestPlattform::spaeterAusfuehren() {
    std::size_t zahl = 0;
    while (!aufgaben_.empty()) {
        // The task leaves the queue before it runs, since it may queue more or open a modal alert
        // whose loop drains the same queue; otherwise it would run twice.
        auto aufgabe = std::move(aufgaben_.front());
        aufgaben_.pop_front();
        aufgabe();
        ++zahl;
    }
    return zahl;
}

// The row is looked up when the click is delivered, not when it is queued, so it sees the menu as
// it is by then.
void TestPlattform::statusKlickSpaeter(std::string titel, std::function<void(bool)> gelaufen) {
    spaeter([this, titel = std::move(titel), gelaufen = std::move(gelaufen)] {
        const bool lief = statusKlick(titel);
        if (gelaufen) {
            gelaufen(lief);
        }
    });
}

void TestPlattform::schliessenKlicken(plattform::Fenster& ziel) {
    // Only windows found in this platform's records are cast, because those are the ones known to
    // be TestFenster.
    if (protokoll(&ziel) != nullptr) {
        static_cast<TestFenster&>(ziel).schliessenAnfragen();
    }
}

TestHakenzeile* TestPlattform::statusPunkt(const std::string& titel) {
    if (statusSymbole.empty()) {
        return nullptr;
    }
    // Searches the status item made last, even if the shell has released it. The first row with
    // the title wins, and separators never match.
    for (auto& punkt : statusSymbole.back()->punkte) {
        if (!punkt->zeile().trenner && punkt->zeile().titel == titel) {
            return punkt.get();
        }
    }
    return nullptr;
}

bool TestPlattform::statusKlick(const std::string& titel) {
    TestHakenzeile* punkt = statusPunkt(titel);
    return punkt != nullptr && zeileAusloesen(punkt->zeile().aktion);
}

// Uses the main menu set last. The first matching row decides the answer, even when its command
// does not run.
bool TestPlattform::menueKlick(const std::string& menue, const std::string& titel) {
    if (hauptmenues.empty()) {
        return false;
    }
    for (const auto& m : hauptmenues.back()) {
        if (m.titel != menue) {
            continue;
        }
        for (const auto& zeile : m.punkte) {
            if (!zeile.trenner && zeile.titel == titel) {
                return zeileAusloesen(zeile.aktion);
            }
        }
    }
    return false;
}

std::shared_ptr<FensterProtokoll> TestPlattform::protokoll(const plattform::Fenster* gesucht) const {
    for (const auto& p : fenster) {
        // The null check matters: released windows leave nullptr in their records, so a search for
        // nullptr would otherwise find one of them.
        if (gesucht != nullptr && p->fenster == gesucht) {
            return p;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<FensterProtokoll>> TestPlattform::fensterMitTitel(const std::string& titel) const {
    std::vector<std::shared_ptr<FensterProtokoll>> treffer;
    for (const auto& p : fenster) {
        // Compares the title the window was made with; a later titelSetzen does not count.
        // Released windows are found as well.
        if (p->parameter.titel == titel) {
            treffer.push_back(p);
        }
    }
    return treffer;
}

std::vector<std::shared_ptr<FensterProtokoll>> TestPlattform::sichtbareFenster() const {
    std::vector<std::shared_ptr<FensterProtokoll>> treffer;
    for (const auto& p : fenster) {
        if (p->sichtbar) {
            treffer.push_back(p);
        }
    }
    return treffer;
}

void TestPlattform::starten(plattform::AppDelegate& delegate) {
    // The delegate is installed and the end flag cleared before fertigGestartet, so that a
    // beenden() called from within it reaches wirdBeendet and is not undone.
    delegate_ = &delegate;
    beendet_ = false;
    delegate.fertigGestartet();
}

int TestPlattform::ausfuehren(plattform::AppDelegate& delegate) {
    starten(delegate);
    // Checked before every task: once the application has ended, the remaining tasks stay queued.
    // An empty queue ends the run too, even if nobody called beenden.
    while (!beendet_ && !aufgaben_.empty()) {
        auto aufgabe = std::move(aufgaben_.front());
        aufgaben_.pop_front();
        aufgabe();
    }
    return endstatus;
}

void TestPlattform::standardAusfuehren(plattform::StandardAktion aktion) {
    standardAktionen.push_back(aktion);
    if (aktion == plattform::StandardAktion::Beenden) {
        beendenAnfragen();
    }
}

void TestPlattform::beendenAnfragen() {
    if (!beendenWennGewollt(delegate_)) {
        ++beendenAbgelehnt;
    }
}

// With the calls beenden(0), beenden(3), beenden(5) the status ends as 3, `beendenAufrufe` as 3
// and `wirdBeendetZahl` as 1. The status is taken before the early return, so a later call can
// still replace a 0.
void TestPlattform::beenden(int status) {
    ++beendenAufrufe;
    if (endstatus == 0) {
        endstatus = status;
    }
    if (beendet_) {
        return;
    }
    // Set before the delegate is told, so a beenden() from inside wirdBeendet returns early
    // instead of telling it again.
    beendet_ = true;
    if (delegate_ != nullptr) {
        ++wirdBeendetZahl;
        delegate_->wirdBeendet();
    }
}

void TestPlattform::hauptmenueSetzen(std::vector<plattform::Menue> menues) {
    hauptmenues.push_back(std::move(menues));
}

std::unique_ptr<plattform::StatusSymbol> TestPlattform::statusSymbolErzeugen(
    const plattform::StatusSymbolParameter& parameter, plattform::Menue menue) {
    auto protokoll = std::make_shared<StatusProtokoll>();
    protokoll->parameter = parameter;
    // The rows are copied from the menu before it is moved into the record. Separators get an
    // entry too, which keeps the indices equal to those of the menu.
    for (const auto& zeile : menue.punkte) {
        protokoll->punkte.push_back(std::make_shared<TestHakenzeile>(zeile));
    }
    protokoll->menue = std::move(menue);
    statusSymbole.push_back(protokoll);
    return std::make_unique<TestStatusSymbol>(protokoll);
}

std::optional<std::string> TestPlattform::bildSuchen(const std::string& name) {
    auto it = bilder.find(name);
    if (it == bilder.end()) {
        return std::nullopt;
    }
    return it->second;
}

plattform::AlarmAntwort TestPlattform::modalZeigen(const plattform::Alarm& alarm) {
    // After the end no alert opens: nothing is recorded and no queued answer is used up.
    if (beendet_) {
        return {};
    }
    alarme.push_back({alarm, nullptr, std::nullopt, nullptr});
    // Kept as an index because the hook and the tasks below may open further alerts, and the
    // growing list would invalidate a reference.
    const std::size_t index = alarme.size() - 1;
    // The answer is the one queued for this alert, whatever the loop below opens.
    plattform::AlarmAntwort antwort = naechsteAntwort();
    if (beimAlarm) {
        beimAlarm(alarme[index]);
    }
    // The alert's own loop, as the toolkit runs it: everything due is delivered while the alert waits, the
    // commands among it are held back by ausloesen. An end of the application ends the alert unanswered.
    while (!beendet_ && !aufgaben_.empty()) {
        auto aufgabe = std::move(aufgaben_.front());
        aufgaben_.pop_front();
        aufgabe();
    }
    // The answer taken from the queue is spent even so. The record gets an empty answer rather
    // than none, so the alert no longer counts as open.
    if (beendet_) {
        antwort = {};
    }
    alarme[index].antwort = antwort;
    return antwort;
}

void TestPlattform::blattZeigen(plattform::Fenster& ziel, const plattform::Alarm& alarm,
                                std::function<void(plattform::AlarmAntwort)> fertig) {
    alarme.push_back({alarm, protokoll(&ziel), std::nullopt, std::move(fertig)});
    const std::size_t index = alarme.size() - 1;
    if (beimAlarm) {
        beimAlarm(alarme[index]);
    }
    if (!blaetterHalten) {
        // The answer is drawn now, while the lambda is built, so answers follow the order of
        // opening. If the sheet is cancelled before the task runs, blattBeenden finds it answered
        // and does nothing. Held sheets draw nothing from the queue.
        spaeter([this, index, antwort = naechsteAntwort()] { blattBeenden(index, antwort); });
    }
}

// The choice is taken when the panel opens and delivered later, so two open panels get their
// answers in order. Neither the window nor the wish for several files affects it.
void TestPlattform::dateiauswahlZeigen(plattform::Fenster&, bool, std::function<void(plattform::Dateiwahl)> fertig) {
    plattform::Dateiwahl wahl;
    if (!dateiwahlen.empty()) {
        wahl = std::move(dateiwahlen.front());
        dateiwahlen.pop_front();
    }
    spaeter([fertig = std::move(fertig), wahl = std::move(wahl)] {
        if (fertig) {
            fertig(wahl);
        }
    });
}

std::unique_ptr<plattform::Fenster> TestPlattform::fensterErzeugen(const plattform::FensterParameter& parameter,
                                                                   plattform::FensterDelegate& delegate,
                                                                   plattform::WebKonfig* konfig) {
    auto protokoll = std::make_shared<FensterProtokoll>();
    protokoll->parameter = parameter;
    // Must be filled in before the window is built below, whose constructor reads the delegate and
    // `konfig` from the record.
    protokoll->delegate = &delegate;
    protokoll->konfig = konfig;
    protokoll->titel = parameter.titel;
    fenster.push_back(protokoll);
    return std::make_unique<TestFenster>(*this, protokoll);
}

// Notes the request without making a window, so `fenster` does not grow.
void TestPlattform::fensterVorbereiten(const plattform::FensterParameter& parameter) {
    vorbereitet.push_back(parameter);
    if (beimVorbereiten) {
        beimVorbereiten(parameter);
    }
}

}  // namespace wh::test
