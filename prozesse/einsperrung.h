// The narrow view of the machine that the PHP server runs in. A hole in a web application (an upload that lands as a
// script, an include of a path from a request) must reach no more than the data folder: not the rest of the home
// folder, not other accounts' homes, not the session bus or the other sockets of /run/user/<uid>, not the desktop's
// processes. bubblewrap builds the view (mount, PID and IPC namespaces of its own, the network shared, so that the
// server still listens on the LAN and reaches databases and mail servers); Landlock, where the kernel scopes them
// (Linux 6.12 and later), keeps the desktop's abstract sockets (the X server's, a session bus's) out of reach, which
// live in the shared network namespace and which no mount can hide.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/deskriptor.h"

namespace wh {

// What the view holds, gathered from the machine; bubblewrap's arguments follow from it alone.
struct Sichtplan {
    struct Systemordner {
        std::string pfad;
        // The target of a link in its place (merged /usr: /bin is usr/bin), which the view holds as the same link;
        // empty for a folder, which the view holds as it is, with the account's own rights on it.
        std::string verweis;
    };
    // The system's folders that exist here, in their order.
    std::vector<Systemordner> system;
    // Folders inside the system's folders that the view replaces by an empty one: /run/user (the session bus, the
    // Wayland and PulseAudio sockets), the runtime folder and the home folder where they lie inside them.
    std::vector<std::string> verborgen;
    // Seen read-only: the resource folder.
    std::vector<std::string> lesbar;
    // Seen read and write: the data folder.
    std::vector<std::string> schreibbar;
    // The program's working folder inside the view.
    std::string arbeitsordner;
    // Run by root: bubblewrap takes every capability away, so binding a port below 1024 is given back.
    bool verwalter = false;
};

// bubblewrap's arguments for the plan, up to and including the "--" that the program follows. The mounts come in the
// order in which each may lie inside an earlier one: the system's folders, what they hide, a private /tmp, then the
// resource and the data folder, which may lie anywhere (below /tmp in a test, below the hidden home).
std::vector<std::string> sichtArgumente(const Sichtplan& plan);

// The plan for this machine: the system's folders as they exist (/usr, the library and program folders or their
// links, /etc, /var, /opt, /srv, /run), `home` and `laufzeit` (XDG_RUNTIME_DIR) hidden where they lie inside one
// of them, and the folders given.
Sichtplan sichtplanFuer(const std::string& daten, const std::string& ressourcen, const std::string& arbeitsordner,
                        const std::optional<std::string>& home, const std::optional<std::string>& laufzeit);

// The bubblewrap program that builds the view.
const std::string& bwrap();

// Why no view can be built here: a German sentence for the starter log (bubblewrap missing, or a bubblewrap that
// cannot make its namespaces, as without user namespaces); nothing when it can. Asked of the machine by one run of
// bubblewrap, once per process.
const std::optional<std::string>& einsperrungUnmoeglich();

// A Landlock ruleset that scopes abstract Unix sockets: a process that enforces it reaches only those made inside
// its own domain. Invalid where the kernel offers no such scope (before Linux 6.12, or Landlock switched off).
Deskriptor abstraktAbschotten();

// Test seam: the bubblewrap program to use instead of the system's; the answer of einsperrungUnmoeglich is asked
// anew. Only tests call it.
void bwrapSetzen(std::string pfad);

}  // namespace wh
