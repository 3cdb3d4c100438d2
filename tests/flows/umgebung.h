// The setting of every flow test: the test platform, a data folder of its own in a temporary folder, the real
// resource folder of the build tree (with the real PHP interpreter), a stand-in firewall tool and a start port
// of its own, so tests that run side by side never meet on a port.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/starter.h"
#include "firewall/firewall.h"
#include "helfer/helfer.h"
#include "helfer/testplattform.h"

namespace wh::test {

// Holds the 40 candidate ports from `start` on listening, so the server finds none of them free.
class PortSperre {
public:
    explicit PortSperre(std::uint16_t start);
    bool vollstaendig() const;

private:
    std::vector<Lauscher> lauscher_;
};

// The first of 40 consecutive loopback ports that are all free right now.
inline std::uint16_t freierBereich() {
    return freiePorts(40);
}

// The content of a file, or "" when it cannot be read.
std::string inhalt(const std::string& pfad);

// How the stand-in for the privileged run answers.
enum class Privileg {
    Ausfuehren,   // releases, as an administrator who entered the password
    Verweigern,   // the user cancelled the password request
    OhneWirkung,  // reports success, but the firewall still blocks
};

class Flow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One line of the settings file; call before starter() for values that the Starter reads when it is made.
    void einstellen(const std::string& key, const std::string& wert);
    std::string einstellung(const std::string& key);

    // The LAN addresses that the Starter's network notice names; call before starter(). Unset: the machine's.
    void adressenVorgeben(std::vector<std::string> adressen) {
        adressen_ = [adressen = std::move(adressen)] { return adressen; };
    }
    // The Starter of this test, made on first use.
    Starter& starter();
    // Makes the Starter if needed and runs the start sequence.
    void starten();
    // Releases the Starter, as the end of the process does.
    void starterFreigeben() { starter_.reset(); }

    // The stand-in firewall: on or off, and whether its ports are released.
    void firewall(bool an, bool freigegeben);
    void privileg(Privileg art);
    // The stand-in firewall and privileged run, as the Starter of this test reaches them.
    Firewall::Zugang firewallZugang() const;
    int privilegAufrufe() const { return stand_->privilegAufrufe; }
    // How often the firewall was asked.
    int firewallAnfragen() const { return stand_->anfragen; }

    // How often the interpreter was launched (lines "Starte PHP auf …" in the starter log).
    int serverStarts() const;
    std::string starterLog() const;

    // The data folder and its "daten" subfolder.
    std::string daten() const { return ordner_ / "WettkampfHaus"; }
    std::string datenOrdner() const { return daten() + "/daten"; }
    std::string wurzel() const { return ordner_.pfad(); }
    std::uint16_t startport() const { return startport_; }

    // The main window's record, or nullptr when there is none.
    std::shared_ptr<FensterProtokoll> hauptfensterProtokoll();
    // Whether the row of the status menu shows its check mark.
    static bool haken(const plattform::Hakenzeile* punkt) {
        return static_cast<const TestHakenzeile&>(*punkt).gezeigt();
    }
    // Asks the window to close as the user does.
    void schliessenAnfragen(const std::shared_ptr<FensterProtokoll>& fenster);

    TestPlattform p;

private:
    // Some cases run parts as another account, which must reach the folder.
    TempOrdner ordner_{"wh-flow", Erreichbar::AuchAndereKonten};
    std::uint16_t startport_ = 0;
    struct Firewallstand {
        bool an = false;
        bool erlaubt = false;
        Privileg privileg = Privileg::Verweigern;
        int anfragen = 0;
        int privilegAufrufe = 0;
    };
    std::shared_ptr<Firewallstand> stand_ = std::make_shared<Firewallstand>();
    std::function<std::vector<std::string>()> adressen_;
    std::unique_ptr<Starter> starter_;
};

}  // namespace wh::test
