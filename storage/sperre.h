// An advisory lock on a file that a process holds for as long as the object lives.
#pragma once

#include <optional>
#include <string>

#include "storage/deskriptor.h"

namespace wh {

class Sperre {
public:
    Sperre() = default;

    // Takes the exclusive lock (flock) on the regular file at `pfad`, creating it, without waiting. False when the
    // caller must not go on as the holder: another open file, in this process or another, holds the lock, or the
    // file cannot be locked at all (fehler() then says why): it cannot be opened or made, or it is a symbolic
    // link, a FIFO, a folder or anything else but a regular file, which is never followed or used. Only a file
    // system that knows no locks gives true without a lock, as it guards nothing for anyone. The descriptor is
    // closed on exec, so no child keeps the lock after its owner.
    bool nehmen(const std::string& pfad);
    bool gehalten() const { return datei_.gueltig(); }
    // After a failed nehmen(): why the file cannot be locked, a German sentence that names it; nothing when another
    // holder was the reason.
    const std::optional<std::string>& fehler() const { return fehler_; }

    // Releasing closes the file and with it the lock. The file stays: removing it would let the next holder lock a
    // new file while someone still waits on the old one.

private:
    Deskriptor datei_;
    std::optional<std::string> fehler_;
};

}  // namespace wh
