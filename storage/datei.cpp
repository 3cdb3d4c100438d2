#include "storage/datei.h"

#include <fstream>
#include <sstream>

namespace wh {

std::optional<std::string> dateiLesen(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) {
        return std::nullopt;
    }
    std::ostringstream inhalt;
    inhalt << datei.rdbuf();
    return inhalt.str();
}

}  // namespace wh
