/*
 * Runs flow tests against a Starter whose firewall is simulated. SetUp prepares folder, port and
 * settings, and the Starter is built only on first use, so a test can still change its inputs
 * before that. The firewall callbacks and the test's setters share one state block, which also
 * counts the requests. Outcomes are read back from the starter log and the window records.
 */
#include "flows/umgebung.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "firewall/firewall.h"
#include "server/server.h"
#include "storage/einstellung.h"
#include "storage/pfade.h"

namespace wh::test {

// start may be at most 65496, so that start + 39 still fits in 16 bits.
PortSperre::PortSperre(std::uint16_t start) {
    for (int i = 0; i < 40; ++i) {
        lauscher_.emplace_back(static_cast<std::uint16_t>(start + i));
    }
}

bool PortSperre::vollstaendig() const {
    return std::all_of(lauscher_.begin(), lauscher_.end(), [](const Lauscher& l) { return l.aktiv(); });
}

std::string inhalt(const std::string& pfad) {
    return dateiLesen(pfad).value_or("");
}

void Flow::SetUp() {
    // The roots and the folder must be in place before einstellen writes the settings file below
    // them.
    Pfade::wurzelnSetzen(WH_TEST_RESSOURCEN, daten());
    std::filesystem::create_directories(daten());
    startport_ = freierBereich();
    einstellen("port", std::to_string(startport_));
    privileg(Privileg::Verweigern);
}

void Flow::TearDown() {
    starter_.reset();
}

// The stand-in answers from the state the test sets at the moment of each call, so firewall() and privileg() also
// work on a made Starter; a privileged run that takes effect releases as the real firewall would.
Firewall::Zugang Flow::firewallZugang() const {
    Firewall::Zugang zugang;
    // Each callback holds its own shared_ptr, so the state outlives the fixture if a callback
    // does.
    zugang.an = [stand = stand_] {
        ++stand->anfragen;
        return stand->an;
    };
    zugang.erlaubt = [stand = stand_](const Firewall::Bereich&) {
        ++stand->anfragen;
        return stand->erlaubt;
    };
    zugang.privilegiert = [stand = stand_](const Firewall::Bereich&) {
        ++stand->privilegAufrufe;
        switch (stand->privileg) {
            case Privileg::Ausfuehren:
                stand->erlaubt = true;
                return true;
            case Privileg::Verweigern:
                return false;
            case Privileg::OhneWirkung:
                // Reports success but leaves erlaubt as it was, so the next query still answers
                // with the old value.
                break;
        }
        return true;
    };
    zugang.worte = [](const Firewall::Bereich&) { return macFirewallWorte(); };
    return zugang;
}

void Flow::einstellen(const std::string& key, const std::string& wert) {
    Einstellung::setzen(key, wert);
}

std::string Flow::einstellung(const std::string& key) {
    return Einstellung::lesen(key, "<keine>");
}

Starter& Flow::starter() {
    if (!starter_) {
        // An empty adressen_ selects the constructor without an address source; setting it later
        // has no effect until the Starter is released.
        starter_ = adressen_ ? std::make_unique<Starter>(p, firewallZugang(), adressen_)
                             : std::make_unique<Starter>(p, firewallZugang());
    }
    return *starter_;
}

void Flow::starten() {
    p.starten(starter());
}

void Flow::firewall(bool an, bool freigegeben) {
    stand_->an = an;
    stand_->erlaubt = freigegeben;
}

void Flow::privileg(Privileg art) {
    stand_->privileg = art;
}

std::string Flow::starterLog() const {
    return inhalt(daten() + "/logs/starter.log");
}

int Flow::serverStarts() const {
    std::istringstream text(starterLog());
    int zahl = 0;
    for (std::string zeile; std::getline(text, zeile);) {
        // A log that cannot be read yields empty text and so a count of 0.
        if (zeile.find("  Starte PHP auf ") != std::string::npos) {
            ++zahl;
        }
    }
    return zahl;
}

std::shared_ptr<FensterProtokoll> Flow::hauptfensterProtokoll() {
    // Asking for the window makes the Starter if there is none yet.
    if (!starter().hauptfenster()) {
        return nullptr;
    }
    return p.protokoll(&starter().hauptfenster()->fenster());
}

void Flow::schliessenAnfragen(const std::shared_ptr<FensterProtokoll>& fenster) {
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_NE(fenster, nullptr);
    ASSERT_NE(fenster->fenster, nullptr);
    p.schliessenKlicken(*fenster->fenster);
}

}  // namespace wh::test
