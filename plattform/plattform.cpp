#include "plattform/plattform.h"

#include <cstdio>
#include <cstdlib>

namespace wh::plattform {

namespace {
Plattform* aktuelle = nullptr;
}

Plattform& aktiv() {
    if (aktuelle == nullptr) {
        // A part of the shell ran before the process entry installed a platform: a programming error.
        std::fputs("wettkampfhaus: keine Plattform gesetzt\n", stderr);
        std::abort();
    }
    return *aktuelle;
}

void setzen(Plattform* plattform) {
    aktuelle = plattform;
}

AlarmAntwort Plattform::alarmModal(const Alarm& alarm) {
    // Counted, not flagged: an alert may come up while another waits (a failed download reported from inside
    // the close question), and the commands stay held until the outermost one is answered.
    struct Zaehler {
        int& stand;
        explicit Zaehler(int& s) : stand(++s) {}
        Zaehler(const Zaehler&) = delete;
        Zaehler& operator=(const Zaehler&) = delete;
        ~Zaehler() { --stand; }
    } offen(modaleAlarme_);
    return modalZeigen(alarm);
}

bool Plattform::ausloesen(const std::function<void()>& befehl) {
    if (modalOffen() || !befehl) {
        return false;
    }
    befehl();
    return true;
}

}  // namespace wh::plattform
