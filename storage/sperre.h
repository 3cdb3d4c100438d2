// An advisory lock on a file that a process holds for as long as the object lives.
#pragma once

#include <string>

#include "storage/deskriptor.h"

namespace wh {

class Sperre {
public:
    Sperre() = default;

    // Takes the exclusive lock (flock) on the file at `pfad`, creating the file, without waiting. False only when
    // another open file, in this process or another, holds the lock. A file that cannot be opened at all (in a
    // folder that cannot be written, say) gives no lock and true: the caller goes on without the guard, as every
    // other file of such a folder is best effort too. The descriptor is closed on exec, so no child keeps the lock
    // after its owner.
    bool nehmen(const std::string& pfad);
    bool gehalten() const { return datei_.gueltig(); }

    // Releasing closes the file and with it the lock. The file stays: removing it would let the next holder lock a
    // new file while someone still waits on the old one.

private:
    Deskriptor datei_;
};

}  // namespace wh
