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

namespace {

// Answers from files beside the script, so a test changes the firewall's state by creating or removing them;
// --add and --unblockapp release the interpreter as the real tool would. Every call is recorded.
constexpr const char* werkzeugSkript = R"sh(#!/bin/sh
d=$(dirname "$0")
echo "$*" >> "$d/aufrufe"
case "$1" in
  --getglobalstate)
    if [ -e "$d/an" ]; then echo "Firewall is enabled. (State = 1)"; else echo "Firewall is disabled. (State = 0)"; fi ;;
  --getappblocked)
    if [ -e "$d/erlaubt" ]; then echo "The application $2 is permitted"; else echo "The application $2 is blocked"; fi ;;
  --add|--unblockapp)
    touch "$d/erlaubt" ;;
esac
)sh";

}  // namespace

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
    Pfade::wurzelnSetzen(WH_TEST_RESSOURCEN, daten());
    std::filesystem::create_directories(daten());
    startport_ = freierBereich();
    einstellen("port", std::to_string(startport_));

    werkzeugOrdner_ = ordner_ / "firewall";
    std::filesystem::create_directories(werkzeugOrdner_);
    dateiSchreiben(werkzeugOrdner_ + "/socketfilterfw", werkzeugSkript, 0755);
    privileg(Privileg::Verweigern);
}

void Flow::TearDown() {
    starter_.reset();
}

Firewall::Zugang Flow::firewallZugang() const {
    Firewall::Zugang zugang;
    zugang.werkzeug = werkzeugOrdner_ + "/socketfilterfw";
    // Asks the stand-in as it is set at the moment of the call, so privileg() also works on a made Starter.
    zugang.privilegiert = [privileg = privileg_](const std::string& befehl) { return (*privileg)(befehl); };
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
        starter_ = adressen_ ? std::make_unique<Starter>(p, firewallZugang(), adressen_)
                             : std::make_unique<Starter>(p, firewallZugang());
    }
    return *starter_;
}

void Flow::starten() {
    p.starten(starter());
}

void Flow::firewall(bool an, bool freigegeben) {
    std::filesystem::remove(werkzeugOrdner_ + "/an");
    std::filesystem::remove(werkzeugOrdner_ + "/erlaubt");
    if (an) {
        dateiSchreiben(werkzeugOrdner_ + "/an", "");
    }
    if (freigegeben) {
        dateiSchreiben(werkzeugOrdner_ + "/erlaubt", "");
    }
}

void Flow::privileg(Privileg art) {
    auto aufrufe = privilegAufrufe_;
    *privileg_ = [art, aufrufe](const std::string& befehl) {
        ++*aufrufe;
        switch (art) {
            case Privileg::Ausfuehren:
                return std::system(befehl.c_str()) == 0;
            case Privileg::Verweigern:
                return false;
            case Privileg::OhneWirkung:
                break;
        }
        return true;
    };
}

std::vector<std::string> Flow::werkzeugAufrufe() const {
    std::vector<std::string> zeilen;
    std::istringstream text(inhalt(werkzeugOrdner_ + "/aufrufe"));
    for (std::string zeile; std::getline(text, zeile);) {
        zeilen.push_back(zeile);
    }
    return zeilen;
}

std::string Flow::starterLog() const {
    return inhalt(daten() + "/logs/starter.log");
}

int Flow::serverStarts() const {
    std::istringstream text(starterLog());
    int zahl = 0;
    for (std::string zeile; std::getline(text, zeile);) {
        if (zeile.find("  Starte PHP auf ") != std::string::npos) {
            ++zahl;
        }
    }
    return zahl;
}

std::shared_ptr<FensterProtokoll> Flow::hauptfensterProtokoll() {
    if (!starter().hauptfenster) {
        return nullptr;
    }
    return p.protokoll(&starter().hauptfenster->fenster());
}

void Flow::schliessenAnfragen(const std::shared_ptr<FensterProtokoll>& fenster) {
    ASSERT_NE(fenster, nullptr);
    ASSERT_NE(fenster->fenster, nullptr);
    p.schliessenKlicken(*fenster->fenster);
}

}  // namespace wh::test
