// Asks the machine's firewall as the shell does, with the rights of whoever runs it, and prints the answers:
// "an=1 freigegeben=0 freigeben=0". The firewall tests run it as another account.
#include <cstdio>

#include "firewall/firewall.h"
#include "firewall/linux/linux.h"

int main() {
    const wh::Firewall::Zugang zugang = wh::Firewall::Linux::systemZugang();
    const bool an = wh::Firewall::an(zugang);
    const bool freigegeben = wh::Firewall::freigegeben(zugang);
    const bool freigeben = wh::Firewall::freigeben(zugang);
    std::printf("an=%d freigegeben=%d freigeben=%d\n", an, freigegeben, freigeben);
    return 0;
}
