// The machine's firewall: does it filter incoming connections, do they reach the ports the server may listen on,
// and opening those ports with administrator rights. Every answer is asked of the firewall afresh.
//
// The firewall releases ports, not a program: the server chooses its port anew at each start from the 40
// candidates of the setting "port", and a release made before that choice (switching sharing on asks before the
// restart) must hold for whichever port it gets, and for every later start. So a release covers all 40.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wh::Firewall {

// TCP ports `von` to `bis`, both included.
struct Bereich {
    std::uint16_t von = 0;
    std::uint16_t bis = 0;
    friend bool operator==(const Bereich&, const Bereich&) = default;
};

// The candidates from `startport` upward: 40 ports, the last at most 65535.
Bereich kandidaten(std::uint16_t startport);

// How the texts about the firewall name it: the firewall that decides at that moment, who asks for the
// administrator's password, and what an administrator does by hand where the shell's release did not run.
struct Worte {
    // "Die … ist eingeschaltet.", "WettkampfHaus ist in der … bereits freigegeben."
    std::string name = "Firewall";
    // "… fragt gleich nach dem Administrator-Passwort."
    std::string system = "Das System";
    // After "Alternativ: ", up to the full stop.
    std::string vonHand;
};

// How the firewall is reached: the backend's two queries and its privileged step. The rules between them (off
// means released, a release counts only when asked afterwards) are kept here, once. An empty member counts as
// "no firewall".
struct Zugang {
    // Whether a firewall filters incoming connections. One that is there but cannot be asked counts as on.
    std::function<bool()> an;
    // Asked only while on: whether incoming connections reach every port of the range. Unaskable counts as not.
    std::function<bool(const Bereich&)> erlaubt;
    // Opens the range permanently and at once, with administrator rights; false when it did not run (cancelled,
    // refused, failed). Whether it took effect is asked afterwards through `erlaubt`.
    std::function<bool(const Bereich&)> privilegiert;
    // The words for the firewall that decides now, for a release of the range.
    std::function<Worte(const Bereich&)> worte;
};

// The words for the firewall that decides now, for the candidate ports; the plain ones where the access names none.
Worte worte(const Zugang& zugang);
// Whether the firewall is on. False where there is none.
bool an(const Zugang& zugang);
// Whether connections reach the server's candidate ports; true whenever the firewall is off.
bool freigegeben(const Zugang& zugang);
// Opens the candidate ports with administrator rights; true when they are open afterwards. A cancelled or
// refused request gives false without asking the firewall again.
bool freigeben(const Zugang& zugang);

// Runs `programm` with exactly these arguments (no shell) and returns what it wrote to standard output and
// standard error together. Every problem, and output that is not UTF-8, gives the empty text.
std::string ausfuehren(const std::string& programm, const std::vector<std::string>& argumente);

}  // namespace wh::Firewall
