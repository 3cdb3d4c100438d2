// What a browser window gives, met in the running program as a user meets it: keys and mouse buttons from xdotool,
// the menu bar's rows through the session bus. The pages are the test's own, in the data folder's programm; each
// puts what the test must see into its title, which the window takes over when a load has finished.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "helfer/helfer.h"
#include "helfer/programm.h"
#include "helfer/programmnamen.h"
#include "helfer/sitzung.h"
#include "helfer/xfenster.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

class Browsertest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sitzung.fehler(), "");
        std::filesystem::create_directories(daten + "/programm/admin");
    }

    void TearDown() override {
        if (programm) {
            EXPECT_EQ(fehlerAusgaben(programm->ausgabe()), "") << programm->ausgabe();
            programm->signal(SIGTERM);
            programm->endeAbwarten(30s);
        }
    }

    // The main window's page, in place of the stand-in's administration area.
    void seite(const std::string& php) { dateiSchreiben(daten + "/programm/admin/index.php", php); }

    // Starts the program and waits for its main window with this title.
    void starten(const std::string& titel) {
        dateiSchreiben(daten + "/einstellungen.ini", "port=" + std::to_string(freiePorts(40)) + "\n");
        programm = std::make_unique<Programm>(home.pfad());
        fenster = fensterAbwarten(programm->pid(), titel, wartegrenze);
        ASSERT_TRUE(fenster) << programm->ausgabe();
    }

    // Waits until the main window carries this title.
    bool titelAbwarten(const std::string& titel) {
        return fensterAbwarten(programm->pid(), titel, wartegrenze) == fenster;
    }

    bool tasten(const std::string& welche) { return tastenDruecken(*fenster, welche); }

    // A mouse button over the middle of the page, with keys held down meanwhile (xdotool's names, "ctrl").
    bool maustaste(int taste, const std::string& gehalten = {}) {
        std::vector<std::string> befehl = {"xdotool",  "windowfocus", "--sync", *fenster, "mousemove",
                                           "--window", *fenster,      "400",    "400"};
        if (!gehalten.empty()) {
            befehl.insert(befehl.end(), {"keydown", gehalten});
        }
        befehl.insert(befehl.end(), {"click", std::to_string(taste)});
        if (!gehalten.empty()) {
            befehl.insert(befehl.end(), {"keyup", gehalten});
        }
        return gelungen(wh::test::befehl(befehl));
    }

    Sitzung sitzung;
    TempOrdner home{"wh-browser"};
    const std::string daten = home.pfad() + "/.local/share/WettkampfHaus";
    std::unique_ptr<Programm> programm;
    std::optional<std::string> fenster;
};

// The page tells its width in CSS pixels, which the zoom changes: a larger zoom shows fewer of them.
const char* breitenseite = R"(<?php $b = $_GET['b'] ?? ''; ?>
<!doctype html><html><head><meta charset="utf-8"><title>Breite <?= htmlspecialchars($b) ?></title></head>
<body><p>Zoom</p><script>
setInterval(() => {
  if (String(innerWidth) !== <?= json_encode($b) ?>) location.replace('?b=' + innerWidth);
}, 100);
</script></body></html>
)";

TEST_F(Browsertest, TastenRadUndMenueZoomenDasFenster) {
    seite(breitenseite);
    // The window opens at 1320 points; the page knows its width once it has loaded.
    ASSERT_NO_FATAL_FAILURE(starten("Breite 1320"));

    struct Schritt {
        const char* wie;
        const char* titel;
    };
    // 1320 / 1.1 = 1200; 1320 / 0.9 = 1466.
    const Schritt schritte[] = {
        {"ctrl+plus", "Breite 1200"},  {"ctrl+0", "Breite 1320"},   {"ctrl+minus", "Breite 1466"},
        {"rad hoch", "Breite 1320"},   {"rad hoch", "Breite 1200"}, {"rad runter", "Breite 1320"},
        {"ctrl+equal", "Breite 1200"},  // "+" on a keyboard where it shares a key with "="
        {"menue", "Breite 1320"},
    };
    for (const Schritt& s : schritte) {
        const std::string wie = s.wie;
        if (wie == "rad hoch" || wie == "rad runter") {
            ASSERT_TRUE(maustaste(wie == "rad hoch" ? 4 : 5, "ctrl"));
        } else if (wie == "menue") {
            ASSERT_TRUE(sitzung.menueleisteKlicken(anwendung, "Darstellung", "Originalgröße"));
        } else {
            ASSERT_TRUE(tasten(wie));
        }
        ASSERT_TRUE(titelAbwarten(s.titel)) << wie << " → " << s.titel << "\n" << programm->ausgabe();
    }
    // The rows of the menu zoom too.
    ASSERT_TRUE(sitzung.menueleisteKlicken(anwendung, "Darstellung", "Vergrößern"));
    ASSERT_TRUE(titelAbwarten("Breite 1200"));
    ASSERT_TRUE(sitzung.menueleisteKlicken(anwendung, "Darstellung", "Verkleinern"));
    ASSERT_TRUE(titelAbwarten("Breite 1320"));
    // Without Control the wheel scrolls the page: the zoom stays.
    ASSERT_TRUE(maustaste(4));
    ASSERT_TRUE(tasten("ctrl+plus"));
    EXPECT_TRUE(titelAbwarten("Breite 1200"));
}

TEST_F(Browsertest, ZurueckUndVorMitTastenUndMaustasten) {
    // Seite A goes on to Seite B once; back on A it stays.
    seite(R"(<?php $b = isset($_GET['b']); ?>
<!doctype html><html><head><meta charset="utf-8"><title><?= $b ? 'Seite B' : 'Seite A' ?></title></head>
<body><p>Verlauf</p><script>
if (!<?= $b ? 'true' : 'false' ?> && !sessionStorage.getItem('weiter')) {
  sessionStorage.setItem('weiter', '1');
  addEventListener('load', () => setTimeout(() => { location.href = '?b=1'; }, 0));
}
</script></body></html>
)");
    ASSERT_NO_FATAL_FAILURE(starten("Seite B"));
    struct Schritt {
        const char* tasten;  // xdotool's keys, or nullptr for the mouse button
        int maustaste;
        const char* titel;
    };
    const Schritt schritte[] = {
        {"alt+Left", 0, "Seite A"},
        {"alt+Right", 0, "Seite B"},
        {nullptr, 8, "Seite A"},  // the mouse's back button
        {nullptr, 9, "Seite B"},  // and its forward button
    };
    for (const Schritt& s : schritte) {
        if (s.tasten != nullptr) {
            ASSERT_TRUE(tasten(s.tasten));
        } else {
            ASSERT_TRUE(maustaste(s.maustaste));
        }
        ASSERT_TRUE(titelAbwarten(s.titel))
            << (s.tasten != nullptr ? s.tasten : "Maustaste") << " → " << s.titel << "\n"
            << programm->ausgabe();
    }
}

TEST_F(Browsertest, EineSeiteMitUngesichertenEingabenFragtVorDemVerlassen) {
    // The title counts the loads; the page asks before it is left once its field holds text.
    seite(R"(<?php
$datei = __DIR__ . '/ladungen';
$n = (int) @file_get_contents($datei) + 1;
file_put_contents($datei, (string) $n);
?>
<!doctype html><html><head><meta charset="utf-8"><title>Formular <?= $n ?></title></head>
<body><input id="feld" autofocus><script>
addEventListener('beforeunload', (e) => {
  if (document.getElementById('feld').value !== '') { e.preventDefault(); e.returnValue = ''; }
});
</script></body></html>
)");
    ASSERT_NO_FATAL_FAILURE(starten("Formular 1"));
    // F5 reloads, and a page without input is left without a question.
    ASSERT_TRUE(tasten("F5"));
    ASSERT_TRUE(titelAbwarten("Formular 2")) << programm->ausgabe();

    for (const char* t : {"a", "b", "c"}) {
        ASSERT_TRUE(tasten(t));
    }
    ASSERT_TRUE(tasten("F5"));
    auto frage = fensterAbwarten(programm->pid(), alarmtitel, wartegrenze);
    ASSERT_TRUE(frage) << "keine Frage vor dem Verlassen\n" << programm->ausgabe();
    // Escape stays.
    ASSERT_TRUE(tastenDruecken(*frage, "Escape"));
    ASSERT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));

    ASSERT_TRUE(tasten("ctrl+r"));
    frage = fensterAbwarten(programm->pid(), alarmtitel, wartegrenze);
    ASSERT_TRUE(frage) << programm->ausgabe();
    // "Verlassen" is the default button.
    ASSERT_TRUE(tastenDruecken(*frage, "Return"));
    ASSERT_TRUE(titelAbwarten("Formular 3")) << programm->ausgabe();
    EXPECT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
    // Had the first question let the page go, this were the fourth load.
    EXPECT_EQ(dateiLesen(daten + "/programm/admin/ladungen").value_or(""), "3");
}

// A page's confirm() with a short question: its sheet is wide enough for its title bar to show the title whole
// beside the window manager's buttons ("WettkampfHaus", not "Wettka… fHaus").
TEST_F(Browsertest, EinKurzesBlattZeigtSeinenTitelGanz) {
    seite(R"(<!doctype html><meta charset="utf-8"><title>Frage</title>
<script>addEventListener('keydown', (e) => { if (e.key === 'k') { confirm('Ok?'); } });</script>)");
    ASSERT_NO_FATAL_FAILURE(starten("Frage"));
    ASSERT_TRUE(tasten("k"));
    const auto blatt = fensterAbwarten(programm->pid(), alarmtitel, wartegrenze);
    ASSERT_TRUE(blatt) << programm->ausgabe();
    const std::optional<Flaeche> flaeche = ohneRahmen(*blatt);
    ASSERT_TRUE(flaeche);
    fensterFoto("root", "blatt-bestaetigung");
    // Openbox's title bar takes about 100 pixels for its buttons and the icon; the bold title some 110 more.
    EXPECT_GE(flaeche->breite, 320) << "zu schmal für seinen Titel";
    ASSERT_TRUE(tastenDruecken(*blatt, "Escape"));
    EXPECT_TRUE(fensterZuAbwarten(programm->pid(), alarmtitel, wartegrenze));
}

TEST_F(Browsertest, DieSucheFindetAufDerSeite) {
    // The page tells what is selected, which is where the find bar's match is.
    seite(R"(<?php $g = $_GET['g'] ?? ''; ?>
<!doctype html><html><head><meta charset="utf-8"><title>Gefunden: <?= $g === '' ? 'nichts' : htmlspecialchars($g) ?></title></head>
<body><p>Birne und Apfelkuchen</p><script>
document.addEventListener('selectionchange', () => {
  const s = getSelection().toString();
  if (s !== '' && s !== <?= json_encode($g) ?>) location.replace('?g=' + encodeURIComponent(s));
});
</script></body></html>
)");
    ASSERT_NO_FATAL_FAILURE(starten("Gefunden: nichts"));
    ASSERT_TRUE(tasten("ctrl+f"));
    for (const char* t : {"a", "p", "f", "e", "l"}) {
        ASSERT_TRUE(tasten(t));
    }
    ASSERT_TRUE(titelAbwarten("Gefunden: Apfel")) << programm->ausgabe();
    ASSERT_TRUE(sitzung.menueleisteKlicken(anwendung, "Bearbeiten", "Suchen …"));
}

TEST_F(Browsertest, DruckenZeigtDenDruckdialogAlsBlatt) {
    seite(R"(<!doctype html><html><head><meta charset="utf-8"><title>Druckseite</title></head>
<body><p>Zu drucken</p></body></html>
)");
    ASSERT_NO_FATAL_FAILURE(starten("Druckseite"));
    ASSERT_TRUE(tasten("ctrl+p"));
    auto dialog = fensterAbwarten(programm->pid(), "Drucken", wartegrenze);
    ASSERT_TRUE(dialog) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*dialog, "Escape"));
    ASSERT_TRUE(fensterZuAbwarten(programm->pid(), "Drucken", wartegrenze));

    ASSERT_TRUE(sitzung.menueleisteKlicken(anwendung, "Fenster", "Drucken …"));
    dialog = fensterAbwarten(programm->pid(), "Drucken", wartegrenze);
    ASSERT_TRUE(dialog) << programm->ausgabe();
    ASSERT_TRUE(tastenDruecken(*dialog, "Escape"));
    EXPECT_TRUE(fensterZuAbwarten(programm->pid(), "Drucken", wartegrenze));
}

}  // namespace

}  // namespace wh::test
