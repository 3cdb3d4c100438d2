#include "plattform/plattform.h"

#include <unistd.h>

#include <climits>

namespace wh::plattform {

std::size_t Plattform::downloadNamensgrenze(const std::string& ordner) {
    long grenze = pathconf(ordner.c_str(), _PC_NAME_MAX);
    // Without an answer the folder is taken to allow what the usual file systems do.
    return grenze > 0 ? static_cast<std::size_t>(grenze) : NAME_MAX;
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

Fenster* Plattform::schluesselFenster() {
    for (Fenster* fenster : zuletztVorne_) {
        if (fenster->sichtbar()) {
            return fenster;
        }
    }
    return nullptr;
}

void Plattform::fensterVorne(Fenster& fenster) {
    fensterAbgemeldet(fenster);
    zuletztVorne_.insert(zuletztVorne_.begin(), &fenster);
}

void Plattform::fensterAbgemeldet(Fenster& fenster) {
    std::erase(zuletztVorne_, &fenster);
}

bool Plattform::ausloesen(const std::function<void()>& befehl) {
    if (modalOffen() || !befehl) {
        return false;
    }
    befehl();
    return true;
}

}  // namespace wh::plattform
