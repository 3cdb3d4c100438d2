// What a further window costs: the proportional set size of WebKit's web processes, with one process for all
// windows and with a process per window. The figures are printed for a person. The test holds what is certain:
// shared, further windows start no process. With a process per window WebKit may reuse the cached processes of
// windows closed before, so their number is not fixed.
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "gui/gui_umgebung.h"

namespace wh::test {

namespace {

struct Webprozesse {
    int anzahl = 0;
    long pssKb = 0;
};

// The web processes among this process's children, and their PSS summed.
Webprozesse webprozesse() {
    Webprozesse w;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return w;
    }
    while (dirent* e = readdir(proc)) {
        std::string pid = e->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string stat = dateiLesen("/proc/" + pid + "/stat").value_or("");
        std::size_t klammer = stat.rfind(')');
        if (klammer == std::string::npos || stat.find("(WebKitWebProces") == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(klammer + 2));
        std::string zustand;
        pid_t eltern = 0;
        rest >> zustand >> eltern;
        if (eltern != getpid() || zustand == "Z") {
            continue;
        }
        ++w.anzahl;
        std::ifstream rollup("/proc/" + pid + "/smaps_rollup");
        std::string zeile;
        while (std::getline(rollup, zeile)) {
            if (zeile.rfind("Pss:", 0) == 0) {
                w.pssKb += std::stol(zeile.substr(4));
            }
        }
    }
    closedir(proc);
    return w;
}

using Speichertest = GuiTest;

TEST_F(Speichertest, WeitereFensterMitGemeinsamemUndEigenemWebprozess) {
    constexpr int weitere = 3;
    struct Fall {
        const char* name;
        bool teilen;
    };
    const std::vector<Fall> faelle = {
        {"ein Webprozess für alle Fenster", true},
        {"ein Webprozess je Fenster", false},
    };
    for (const Fall& fall : faelle) {
        plattform().gtk().webprozesseTeilen(fall.teilen);
        oeffnen("/admin/");
        // The first window's page settles before the count starts.
        abarbeiten();
        Webprozesse vorher = webprozesse();
        for (int i = 0; i < weitere; ++i) {
            oeffnen("/admin/");
        }
        abarbeiten();
        Webprozesse nachher = webprozesse();
        long jeFenster = (nachher.pssKb - vorher.pssKb) / weitere;
        std::cout << "[ Speicher ] " << fall.name << ": " << nachher.anzahl - vorher.anzahl << " neue Webprozesse, "
                  << jeFenster / 1024 << " MiB PSS je weiteres Fenster (Webprozesse zusammen " << vorher.pssKb / 1024
                  << " → " << nachher.pssKb / 1024 << " MiB)\n";
        RecordProperty(std::string(fall.teilen ? "geteilt" : "eigen") + "_kib_je_fenster", std::to_string(jeFenster));
        if (fall.teilen) {
            // Processes of windows closed before may end meanwhile; none is added.
            EXPECT_LE(nachher.anzahl, vorher.anzahl);
        }
        eigene.clear();
        abarbeiten();
    }
    plattform().gtk().webprozesseTeilen(false);
}

}  // namespace

}  // namespace wh::test
