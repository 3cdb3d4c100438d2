// Faults while the shell runs, on the test double with the real interpreter: the interpreter killed behind the
// shell's back, and many restarts through the network toggle, which must not leak descriptors, processes or
// windows.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "flows/umgebung.h"
#include "server/server.h"

namespace wh::test {
namespace {

// Open descriptors of this process.
std::size_t offeneDeskriptoren() {
    return eintraege("/proc/self/fd").size();
}

// Child processes of this process, zombies included: a child that was never reaped is a leak too.
std::vector<pid_t> kinder() {
    std::vector<pid_t> liste;
    for (const std::string& name : eintraege("/proc")) {
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char z) { return z >= '0' && z <= '9'; })) {
            continue;
        }
        const std::string text = dateiLesen("/proc/" + name + "/stat").value_or("");
        const std::size_t klammer = text.rfind(')');
        char zustand = 0;
        long eltern = 0;
        if (klammer != std::string::npos && klammer + 2 < text.size() &&
            std::sscanf(text.c_str() + klammer + 2, "%c %ld", &zustand, &eltern) == 2 && eltern == ::getpid()) {
            liste.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return liste;
}

class Fehler : public Flow {
protected:
    // The interpreters of this test: their command line carries its temporary folder.
    std::vector<pid_t> interpreter() const { return prozesseMit(wurzel()); }

    // Windows the shell still holds; every other record has been released.
    std::size_t gehalteneFenster() const {
        return static_cast<std::size_t>(
            std::count_if(p.fenster.begin(), p.fenster.end(), [](const auto& f) { return !f->freigegeben; }));
    }
};

TEST_F(Fehler, GetoeteterInterpreterKommtMitDemNeustartZurueck) {
    starten();
    ASSERT_TRUE(portAntwortet(starter().server().port()));
    const std::vector<pid_t> vorher = interpreter();
    ASSERT_EQ(vorher.size(), 1u);

    ASSERT_EQ(::kill(vorher.front(), SIGKILL), 0);
    // The shell learns of the end through the guard of the process group, a moment after the interpreter ended.
    ASSERT_TRUE(warten([&] { return !prozessLebt(vorher.front()) && !starter().server().laeuft(); }));
    EXPECT_FALSE(portAntwortet(starter().server().port()));

    // The shell goes on answering its commands while nothing serves.
    starter().oeffentlich();
    EXPECT_EQ(p.fenster.back()->adresse(), "http://127.0.0.1:" + std::to_string(starter().server().port()) + "/");

    starter().netzwerkUmschalten();
    EXPECT_TRUE(starter().server().laeuft());
    EXPECT_TRUE(portAntwortet(starter().server().port()));
    const std::vector<pid_t> nachher = interpreter();
    ASSERT_EQ(nachher.size(), 1u);
    EXPECT_NE(nachher.front(), vorher.front());
    ASSERT_FALSE(p.alarme.empty());
    EXPECT_EQ(p.alarme.back().alarm.nachricht, "Im Netzwerk freigegeben");
    const std::vector<pid_t> jetzt = kinder();
    EXPECT_EQ(std::count(jetzt.begin(), jetzt.end(), vorher.front()), 0) << "the killed one was reaped";
}

TEST_F(Fehler, VieleNeustarteLassenNichtsLiegen) {
    constexpr int umschaltungen = 200;
    starten();
    // Two switches first, so that whatever the first of each kind opens for good is in the baseline.
    starter().netzwerkUmschalten();
    starter().netzwerkUmschalten();
    const std::size_t deskriptoren = offeneDeskriptoren();
    const std::size_t weitere = starter().weitereFenster().size();
    ASSERT_EQ(kinder().size(), 1u) << "only the interpreter";

    for (int i = 0; i < umschaltungen && !HasFailure(); ++i) {
        starter().netzwerkUmschalten();
        ASSERT_TRUE(portAntwortet(starter().server().port())) << "switch " << i;
        ASSERT_EQ(kinder().size(), 1u) << "switch " << i;
        ASSERT_EQ(interpreter().size(), 1u) << "switch " << i;
    }

    EXPECT_EQ(offeneDeskriptoren(), deskriptoren);
    EXPECT_EQ(serverStarts(), 1 + 2 + umschaltungen);
    // Each switch-on keeps its addresses window; each switch-off replaces the main window.
    EXPECT_EQ(starter().weitereFenster().size(), weitere + umschaltungen / 2);
    // The replaced main windows are released from the event loop.
    p.spaeterAusfuehren();
    EXPECT_EQ(gehalteneFenster(), starter().weitereFenster().size() + (starter().hauptfenster() ? 1u : 0u));
    EXPECT_TRUE(starter().hauptfenster());
}

}  // namespace
}  // namespace wh::test
