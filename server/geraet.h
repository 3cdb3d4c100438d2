// Which machine the web application runs on: a stable opaque identifier and the display name.
#pragma once

#include <optional>
#include <string>

namespace wh {

// The sources of the machine text, in the order they are tried.
struct Maschinenquellen {
    std::optional<std::string> maschinenKennung;  // /etc/machine-id (or D-Bus's copy), trimmed
    std::optional<std::string> anzeigename;       // the pretty host name, else the host name
    std::optional<std::string> loginname;
};

// The identifier: the first 16 bytes of SHA-256 over "WettkampfHaus|" + machine text, as 32 lowercase hex
// digits. The machine text is the first non-empty of machine identifier and display name, else the login name.
std::string kennungAus(const Maschinenquellen& quellen);
// The display name, or `ohneNamen` (the desktop's word for a computer) when there is none.
std::string computerNameAus(const std::optional<std::string>& anzeigename, const std::string& ohneNamen);
// PRETTY_HOSTNAME of a machine-info file (shell-style assignments, optionally quoted); absent when unset or empty.
std::optional<std::string> schoenerNameAus(const std::string& machineInfo);

// The sources as this machine gives them now.
Maschinenquellen maschinenquellen();

std::string geraeteKennung();
std::string computerName(const std::string& ohneNamen);

}  // namespace wh
