#include "browser/entscheidungen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wh {
namespace {

using plattform::Antwortentscheidung;
using plattform::Navigationsentscheidung;

struct NavigationsFall {
    std::optional<std::string> url;
    bool herunterladen;
    Navigationsentscheidung erwartet;
    bool anSystem;
};

TEST(Navigationsentscheidung, FolgtDerErstenPassendenRegel) {
    const std::vector<NavigationsFall> faelle = {
        {"https://example.invalid/seite", false, Navigationsentscheidung::Abbrechen, true},
        {"http://example.invalid/", true, Navigationsentscheidung::Abbrechen, true},  // rule 1 before download
        {"http://127.0.0.1:8765/admin/", false, Navigationsentscheidung::Erlauben, false},
        {"http://localhost:9999/x", false, Navigationsentscheidung::Erlauben, false},      // any port is local
        {"http://192.168.1.20:8765/", false, Navigationsentscheidung::Abbrechen, true},    // own LAN address is foreign
        {"http://[::1]:8765/", false, Navigationsentscheidung::Abbrechen, true},           // only the two texts count
        {"ftp://example.invalid/datei", false, Navigationsentscheidung::Erlauben, false},  // not a web scheme
        {"mailto:turnier@example.invalid", false, Navigationsentscheidung::Abbrechen, true},
        {"tel:+49301234567", false, Navigationsentscheidung::Abbrechen, true},
        {"mailto://localhost/x", false, Navigationsentscheidung::Abbrechen, true},  // mailto whatever its host
        {"http://127.0.0.1:8765/liste.txt", true, Navigationsentscheidung::Herunterladen, false},
        {"about:blank", false, Navigationsentscheidung::Erlauben, false},
        {"data:text/plain,hallo", false, Navigationsentscheidung::Erlauben, false},
        {"file:///etc/hosts", false, Navigationsentscheidung::Erlauben, false},  // no host
        {"http://user:pw@example.invalid:80/", false, Navigationsentscheidung::Abbrechen, true},
        {"http://user@127.0.0.1/", false, Navigationsentscheidung::Erlauben, false},
        {std::nullopt, false, Navigationsentscheidung::Erlauben, false},
        {std::nullopt, true, Navigationsentscheidung::Herunterladen, false},
        {"", false, Navigationsentscheidung::Erlauben, false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.url.value_or("<keine URL>"));
        Navigationsurteil urteil = navigationEntscheiden(fall.url, fall.herunterladen);
        EXPECT_EQ(urteil.entscheidung, fall.erwartet);
        EXPECT_EQ(urteil.anSystem, fall.anSystem);
    }
}

struct AntwortFall {
    plattform::Antwort antwort;
    Antwortentscheidung erwartet;
    const char* warum;
};

TEST(Antwortentscheidung, AnhangOderNichtZeigbarWirdDownload) {
    const std::vector<AntwortFall> faelle = {
        {{true, "attachment; filename=\"bericht.pdf\"", true}, Antwortentscheidung::Herunterladen, "attachment"},
        {{true, "ATTACHMENT", true}, Antwortentscheidung::Herunterladen, "lower-cased first"},
        {{true, "inline; filename=\"attachment.txt\"", true}, Antwortentscheidung::Herunterladen, "substring test"},
        {{true, "inline", true}, Antwortentscheidung::Erlauben, "inline and showable"},
        {{true, std::nullopt, true}, Antwortentscheidung::Erlauben, "no header, showable"},
        {{true, std::nullopt, false}, Antwortentscheidung::Herunterladen, "type cannot be shown"},
        {{false, "attachment", true}, Antwortentscheidung::Erlauben, "not HTTP: the flag alone"},
        {{false, std::nullopt, false}, Antwortentscheidung::Herunterladen, "not HTTP, not showable"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.warum);
        EXPECT_EQ(antwortEntscheiden(fall.antwort), fall.erwartet);
    }
}

struct PopupFall {
    std::optional<std::string> url;
    bool fensterMachen;
    bool anSystem;
};

TEST(Popupentscheidung, NurLokaleOderHostloseAdressenBekommenEinFenster) {
    const std::vector<PopupFall> faelle = {
        {"https://example.invalid/", false, true},
        {"ftp://example.invalid/", false, true},  // the scheme is not looked at
        {"http://127.0.0.1:8765/", true, false},
        {"http://localhost/", true, false},
        {"about:blank", true, false},
        {"mailto:turnier@example.invalid", true, false},  // no host: a window, whose navigation hands it on
        {"", true, false},
        {std::nullopt, true, false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.url.value_or("<keine URL>"));
        Popupurteil urteil = popupEntscheiden(fall.url);
        EXPECT_EQ(urteil.fensterMachen, fall.fensterMachen);
        EXPECT_EQ(urteil.anSystem, fall.anSystem);
    }
}

TEST(Spurlos, NurDieRuecksetzseiteHinterlaesstNichtsAufDerPlatte) {
    const struct {
        const char* pfad;
        bool spurlos;
    } faelle[] = {
        {"/_wh/?passwort=0123456789abcdef", true},
        {"/_wh/", true},
        {"/admin/", false},
        {"/", false},
        {"/turniere.php", false},
        {"/admin/desktop.php", false},
        {"/x/_wh/", false},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(spurlos(fall.pfad), fall.spurlos) << fall.pfad;
    }
}

}  // namespace
}  // namespace wh
