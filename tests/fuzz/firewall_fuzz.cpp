// The port ranges of the firewalls' answers: whatever ranges a firewall reports open, `deckt` must agree with a
// port-by-port count, and the parsers must take any text (ufw's status output, a service's port) without fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "firewall/regeln.h"
#include "fuzz/pruefen.h"

namespace {

using wh::Firewall::Bereich;
using wh::fuzz::pruefen;

Bereich bereich(FuzzedDataProvider& eingabe) {
    const auto a = eingabe.ConsumeIntegral<std::uint16_t>();
    const auto b = eingabe.ConsumeIntegral<std::uint16_t>();
    return a <= b ? Bereich{a, b} : Bereich{b, a};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    FuzzedDataProvider eingabe(daten, groesse);
    // Narrow ranges near each other, so that gaps and overlaps are common.
    const auto basis = eingabe.ConsumeIntegral<std::uint16_t>();
    auto nah = [&eingabe, basis] {
        const unsigned von = basis + eingabe.ConsumeIntegralInRange<unsigned>(0, 60);
        const unsigned bis = von + eingabe.ConsumeIntegralInRange<unsigned>(0, 20);
        return Bereich{static_cast<std::uint16_t>(std::min(von, 65535U)),
                       static_cast<std::uint16_t>(std::min(bis, 65535U))};
    };
    std::vector<Bereich> offen;
    const auto anzahl = eingabe.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < anzahl; ++i) {
        offen.push_back(eingabe.ConsumeBool() ? nah() : bereich(eingabe));
    }
    const Bereich noetig = nah();
    bool alle = true;
    for (unsigned port = noetig.von; port <= noetig.bis && alle; ++port) {
        bool drin = false;
        for (const Bereich& b : offen) {
            drin = drin || (b.von <= port && port <= b.bis);
        }
        alle = drin;
    }
    pruefen(wh::Firewall::deckt(offen, noetig) == alle, "deckt agrees with counting port by port",
            std::to_string(noetig.von) + "-" + std::to_string(noetig.bis), std::to_string(offen.size()));

    const std::string text = eingabe.ConsumeRemainingBytesAsString();
    if (const auto b = wh::Firewall::portBereich(text)) {
        pruefen(b->von <= b->bis, "a parsed range is ordered", text);
    }
    wh::Firewall::ufwLaesstZu(text, noetig);
    wh::Firewall::ufwProfilPorts(text);
    return 0;
}
