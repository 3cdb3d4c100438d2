#include "app/identitaet.h"

#include "programm.h"

namespace wh {

plattform::Identitaet programmIdentitaet() {
    plattform::Identitaet identitaet;
    identitaet.name = appName;
    identitaet.anwendungsId = appId;
    identitaet.symbol = appSymbol;
    // The icon is installed into the theme under the application id, as desktop entries look it up.
    identitaet.symbolname = appId;
    identitaet.statussymbolname = appStatussymbol;
    return identitaet;
}

}  // namespace wh
