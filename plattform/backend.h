// The platform of the backend the build chose (CMake's WH_BACKEND): the process entry names no toolkit. Each
// backend's folder implements this one function.
#pragma once

#include <memory>
#include <string>

#include "plattform/plattform.h"

namespace wh::plattform {

// The platform as the program ships with it; `ressourcen` is the program's resource folder, `beschriftungen` the
// shell's words in what the backend builds of its own. With `sandkasten` the
// web pages run in the web engine's own sandbox; without, where the machine cannot build one (no user namespaces),
// as before: a sandbox that cannot start would leave every window without its page.
std::unique_ptr<Plattform> erzeugen(const std::string& ressourcen, const Identitaet& identitaet,
                                    const Beschriftungen& beschriftungen, bool sandkasten);

}  // namespace wh::plattform
