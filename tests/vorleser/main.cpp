// What a screen reader is to a page: `vorleser TEXT SEKUNDEN` looks through the desktop's accessibility tree (AT-SPI)
// for an object whose name or text holds TEXT, again and again until it is found or SEKUNDEN have passed. It prints
// the roles on the way to it and ends with 0 when found, 1 otherwise.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

std::string text(AtspiAccessible* objekt) {
    std::string ergebnis;
    if (gchar* name = atspi_accessible_get_name(objekt, nullptr)) {
        ergebnis = name;
        g_free(name);
    }
    if (AtspiText* inhalt = atspi_accessible_get_text_iface(objekt)) {
        const gint laenge = atspi_text_get_character_count(inhalt, nullptr);
        if (gchar* zeichen = atspi_text_get_text(inhalt, 0, laenge, nullptr)) {
            ergebnis += "\n";
            ergebnis += zeichen;
            g_free(zeichen);
        }
        g_object_unref(inhalt);
    }
    return ergebnis;
}

bool suchen(AtspiAccessible* objekt, const std::string& gesucht, int tiefe, std::string& weg) {
    if (tiefe > 60) {
        return false;
    }
    gchar* rolle = atspi_accessible_get_role_name(objekt, nullptr);
    const std::string hier = rolle != nullptr ? rolle : "?";
    g_free(rolle);
    if (text(objekt).find(gesucht) != std::string::npos) {
        weg = hier;
        return true;
    }
    const gint kinder = atspi_accessible_get_child_count(objekt, nullptr);
    for (gint i = 0; i < kinder && i < 500; ++i) {
        AtspiAccessible* kind = atspi_accessible_get_child_at_index(objekt, i, nullptr);
        if (kind == nullptr) {
            continue;
        }
        const bool gefunden = suchen(kind, gesucht, tiefe + 1, weg);
        g_object_unref(kind);
        if (gefunden) {
            weg = hier + " > " + weg;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || atspi_init() < 0) {
        return 2;
    }
    const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    do {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        std::string weg;
        const bool gefunden = suchen(desktop, argv[1], 0, weg);
        g_object_unref(desktop);
        if (gefunden) {
            std::cout << weg << "\n";
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < frist);
    return 1;
}
