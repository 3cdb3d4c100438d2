// The program's identity as the build names it, for the platform.
#pragma once

#include "plattform/plattform.h"

namespace wh {

plattform::Identitaet programmIdentitaet();

}  // namespace wh
