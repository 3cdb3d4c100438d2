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

}  // namespace wh::plattform
