// The download name rule under any suggested name and any set of names already taken.
//
// Whatever the web view suggests, the destination lies directly in the Downloads folder: its folder part is the
// folder itself and its name is a single component ("", ".", ".." and any "/" or NUL are impossible). The name is
// the suggested one unchanged when that already is a plain file name, the first candidate that is not taken wins,
// and the candidates of one download are all different, so the search always ends.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "browser/downloads.h"
#include "fuzz/pruefen.h"

namespace {

using wh::fuzz::pruefen;

bool einfacherName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    FuzzedDataProvider eingabe(daten, groesse);
    // How many candidates are taken; a folder with a trailing part that looks like a name, too.
    const unsigned belegtBis = eingabe.ConsumeIntegralInRange<unsigned>(0, 40);
    const std::string ordner = eingabe.ConsumeBool() ? "/home/nutzer/Downloads" : "/tmp/a b/Dow(2)nloads.d";
    const std::string vorgeschlagen = eingabe.ConsumeRemainingBytesAsString();

    std::vector<std::string> gefragt;
    const std::string ziel = wh::downloadZielWaehlen(ordner, vorgeschlagen, [&](const std::string& pfad) {
        gefragt.push_back(pfad);
        pruefen(gefragt.size() <= belegtBis + 1, "the search asks once per taken candidate and once more", pfad);
        return gefragt.size() <= belegtBis;
    });

    pruefen(ziel.size() > ordner.size() + 1 && ziel.compare(0, ordner.size() + 1, ordner + "/") == 0,
            "the destination lies in the folder", ziel);
    const std::string name = ziel.substr(ordner.size() + 1);
    pruefen(einfacherName(name), "the destination's name is one plain component", vorgeschlagen, name);
    pruefen(!gefragt.empty() && gefragt.back() == ziel, "the destination is the first free candidate", ziel);
    for (const std::string& kandidat : gefragt) {
        pruefen(kandidat.compare(0, ordner.size() + 1, ordner + "/") == 0 &&
                    einfacherName(kandidat.substr(ordner.size() + 1)),
                "every candidate lies directly in the folder", kandidat);
        pruefen(kandidat.size() - ordner.size() - 1 <= wh::ueblicheNamensgrenze,
                "every candidate's name fits the file system", kandidat);
    }

    const std::string erster = wh::einDateiname(vorgeschlagen);
    // What follows holds for the names that need no shortening: a shortened name may end in text that looks
    // like a counter, so that two candidates can coincide (the search then simply goes on).
    if (erster.size() + std::string(" (40)").size() > wh::ueblicheNamensgrenze) {
        return 0;
    }
    pruefen(std::set<std::string>(gefragt.begin(), gefragt.end()).size() == gefragt.size(),
            "the candidates are all different", vorgeschlagen);
    pruefen(gefragt.front() == ordner + "/" + erster, "the first candidate is the plain name", erster);
    if (einfacherName(vorgeschlagen)) {
        pruefen(erster == vorgeschlagen, "a plain name is kept unchanged", vorgeschlagen, erster);
    }
    const auto [basis, endung] = wh::nameZerlegen(erster);
    pruefen((endung.empty() ? basis : basis + "." + endung) == erster, "base and extension give the name back", basis,
            endung);
    pruefen(endung.find('.') == std::string::npos, "the extension is only the last one", endung);
    if (belegtBis >= 1) {
        const std::string zweiter = basis + " (2)" + (endung.empty() ? "" : "." + endung);
        pruefen(gefragt[1] == ordner + "/" + zweiter, "the second candidate carries the counter 2", gefragt[1]);
    }
    return 0;
}
