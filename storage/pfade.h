// Every place on disk that the shell reads or writes.
//
// Two roots: the read-only resource folder that is installed beside the program (it carries the PHP interpreter
// and the web application's runtime files) and the per-user data folder, which holds everything that changes.
// Every writable location derives from the data folder. Accessing a location never touches the disk.
#pragma once

#include <optional>
#include <string>

namespace wh::Pfade {

// The roots are computed once per process, on first use, and stay fixed afterwards.
const std::string& ressourcen();
const std::string& daten();
// The guard program that leads the server's process group, installed in LIBEXECDIR/wettkampfhaus/. Found once, from
// the running executable; wurzelnSetzen leaves it alone.
const std::string& waechter();

// The interpreter: php/php of the resource folder.
std::string php();

std::string programm();
std::string datenOrdner();
std::string tmp();
std::string logs();
std::string portDatei();
// The lock file of the process that runs the server on this data folder.
std::string sperrDatei();
std::string einstellungen();
std::string starterLog();
// The password-reset token of the web application, in the folder daten.
std::string passwortDatei();

// Creates the data folder and its four subfolders with any missing parents. The data folder holds the database,
// the logs and the sessions of the web application, so it is made 0700, and an existing one loses every right of
// group and others; its parents and everything inside it keep what their makers gave them. Failures are dropped
// silently: unbeschreibbar() says whether the data folder can be used.
void anlegen();

// Why files cannot be made in the data folder: a German sentence that names the folder in the way and says that it
// cannot be written, or is no folder. Nothing when the data folder is a folder that this process can write. Leaves
// nothing on the disk.
std::optional<std::string> unbeschreibbar();

// Test seam: fixes both roots instead of the computation. Only tests call it.
void wurzelnSetzen(std::string ressourcen, std::string daten);

// The data folder for the given environment: $XDG_DATA_HOME when it is set, non-empty and absolute, else the
// home folder (from $HOME, else from the user database) + "/.local/share"; then the product folder.
std::string datenFuer(const std::optional<std::string>& xdgDataHome, const std::optional<std::string>& home,
                      const std::optional<std::string>& benutzerHome);

// <the folder of the program file `programmDatei`>/`relativ`, canonical where the folders exist.
std::string nebenDemProgramm(const std::string& programmDatei, const std::string& relativ);
// The resource folder and the guard program for the program file `programmDatei`, by the paths of the install
// directories that the build was configured with (DATADIR/wettkampfhaus, LIBEXECDIR/wettkampfhaus/waechter).
std::string ressourcenFuer(const std::string& programmDatei);
std::string waechterFuer(const std::string& programmDatei);

}  // namespace wh::Pfade
