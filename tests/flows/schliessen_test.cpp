// The close policy of the main window: the stored choice, the question, its check box and the check mark.
#include <filesystem>

#include "flows/umgebung.h"

namespace wh::test {
namespace {

// Sends close requests to the main window on the test platform and checks the outcome in the
// window, the alert, the settings file, the check mark and the server. One table covers the single
// close from stored choice to end of program, and the tests after it cover repeated closes, a
// reopened window and the menu row that toggles the question. The order matters: settings are
// written first, answers are queued before the close request, and p.spaeterAusfuehren() must run
// before the end of the application can be seen.
constexpr const char* lokalText =
    "WettkampfHaus ganz beenden (alle Fenster schließen) oder oben in der Menüleiste weiterlaufen lassen (Symbol "
    "neben der Uhr)?";
constexpr const char* netzText =
    "WettkampfHaus ist im Netzwerk freigegeben – Tablets und Handys sind ggf. noch verbunden. Läuft WettkampfHaus "
    "in der Menüleiste weiter, bleiben sie verbunden.";

// Must differ from every index a row answers with, the computed one of "OhneKnopfBeendet"
// included, because the test reads this value as "no question".
constexpr int keinDialog = -2;

// The first five fields set up a case, the rest is expected. bleibtOffen and endet are separate
// because the window can go while the server runs on: "OhneDateiLeiste" has both false. merken has
// no effect where knopf is keinDialog.
struct Schliessfall {
    const char* name;
    const char* gespeichert;  // nullptr: the settings file has no line "schliessen"
    bool netzwerk;
    int knopf;  // button index answered in the dialog; keinDialog: no dialog expected
    bool merken;
    bool bleibtOffen;
    const char* danach;  // the stored value afterwards; "<keine>" for none
    bool hakenDanach;
    bool endet;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Schliessfall; failures then show the name of the case.
void PrintTo(const Schliessfall& fall, std::ostream* aus) {
    *aus << fall.name;
}

// The check mark is on exactly where the value afterwards is "fragen" or missing. Other unknown
// values act like "leiste" and stay in the file as they were written: "LEISTE" is not rewritten.
const Schliessfall schliessfaelle[] = {
    {"OhneDateiGanzBeenden", nullptr, false, 0, false, false, "<keine>", true, true},
    {"OhneDateiGanzBeendenGemerkt", nullptr, false, 0, true, false, "beenden", false, true},
    {"OhneDateiLeiste", nullptr, false, 1, false, false, "<keine>", true, false},
    {"OhneDateiLeisteGemerkt", nullptr, false, 1, true, false, "leiste", false, false},
    {"AbbrechenGemerktSpeichertNichts", nullptr, false, 2, true, true, "<keine>", true, false},
    {"Abbrechen", "fragen", false, 2, false, true, "fragen", true, false},
    // A dialog ended without a button (Escape, closed) chooses nothing, like "Abbrechen".
    {"OhneKnopfBeendet", "fragen", false, plattform::abgebrochen - plattform::ersterKnopf, true, true, "fragen", true,
     false},
    {"FreigegebenFragtMitNetztext", "fragen", true, 1, false, false, "fragen", true, false},
    {"GespeichertBeenden", "beenden", false, keinDialog, false, false, "beenden", false, true},
    {"GespeichertLeiste", "leiste", false, keinDialog, false, false, "leiste", false, false},
    {"GrossgeschriebenWieLeiste", "LEISTE", false, keinDialog, false, false, "LEISTE", false, false},
    {"UnbekanntWieLeiste", "tschüss", true, keinDialog, false, false, "tschüss", false, false},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside that of Flow.
class Schliessregel : public Flow, public ::testing::WithParamInterface<Schliessfall> {};

TEST_P(Schliessregel, Entscheidungstabelle) {
    const Schliessfall& fall = GetParam();
    if (fall.gespeichert != nullptr) {
        einstellen("schliessen", fall.gespeichert);
    }
    // Written in each case, so even the "OhneDatei" rows have a setting stored; what they lack is
    // the line "schliessen".
    einstellen("netzwerk", fall.netzwerk ? "1" : "0");
    starten();
    // Fetched before the close, since the record is still read after the starter may have let go
    // of its main window.
    auto haupt = hauptfensterProtokoll();
    // The question is modal and decided within schliessenAnfragen(), so its answer has to be
    // waiting beforehand.
    if (fall.knopf != keinDialog) {
        p.antworte(fall.knopf, fall.merken);
    }

    schliessenAnfragen(haupt);

    if (fall.knopf == keinDialog) {
        EXPECT_TRUE(p.alarme.empty());
    } else {
        ASSERT_EQ(p.alarme.size(), 1u);
        const auto& dialog = p.alarme[0];
        EXPECT_TRUE(dialog.modal()) << "the close question is never a sheet";
        EXPECT_EQ(dialog.alarm.nachricht, "WettkampfHaus schließen?");
        EXPECT_EQ(dialog.alarm.information, fall.netzwerk ? netzText : lokalText);
        // The table's knopf values count in this order: 0 ends, 1 keeps running in the menu bar, 2
        // cancels.
        EXPECT_EQ(dialog.alarm.knoepfe,
                  (std::vector<std::string>{"Ganz beenden", "In der Menüleiste weiterlaufen", "Abbrechen"}));
        EXPECT_EQ(dialog.alarm.unterdrueckung, "Auswahl merken (änderbar im Menüleisten-Symbol)");
    }
    EXPECT_EQ(haupt->sichtbar, fall.bleibtOffen);
    EXPECT_EQ(einstellung("schliessen"), fall.danach);
    EXPECT_EQ(haken(starter().fragenMenue()), fall.hakenDanach);

    // The end is deferred: the window has closed before the application terminates.
    EXPECT_EQ(p.beendenAufrufe, 0);
    p.spaeterAusfuehren();
    EXPECT_EQ(p.wirdBeendetZahl, fall.endet ? 1 : 0);
    EXPECT_EQ(starter().server().laeuft(), !fall.endet);
    EXPECT_EQ(std::filesystem::exists(daten() + "/port.txt"), !fall.endet);
}

// The names become part of the test names, so they must be unique and free of spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(Faelle, Schliessregel, ::testing::ValuesIn(schliessfaelle),
                         [](const auto& fall) { return std::string(fall.param.name); });

class Schliessen : public Flow {};

// Where the status item's rows are is asked at the moment of the question: the item while a panel shows it, the
// place the platform carries its menu while none does.
TEST_F(Schliessen, DieFrageNenntDenOrtDesStatusmenuesImAugenblick) {
    // The first wording goes into the label of the check box, the second into the parentheses of
    // the question.
    p.woerter.verborgen = {"Menü „WH“", "ein neuer Start holt das Fenster zurück"};
    starten();
    auto haupt = hauptfensterProtokoll();
    // Going back to false shows that the wording is worked out anew for each question and not kept
    // from an earlier one.
    for (const bool angezeigt : {false, true, false}) {
        p.statusSymbole.back()->angezeigt = angezeigt;
        p.antworte(2);
        schliessenAnfragen(haupt);
        const auto& dialog = p.alarme.back();
        EXPECT_EQ(dialog.alarm.unterdrueckung, angezeigt ? "Auswahl merken (änderbar im Menüleisten-Symbol)"
                                                         : "Auswahl merken (änderbar im Menü „WH“)");
        EXPECT_EQ(dialog.alarm.information, angezeigt ? std::string(lokalText)
                                                      : "WettkampfHaus ganz beenden (alle Fenster schließen) oder oben "
                                                        "in der Menüleiste weiterlaufen lassen (ein neuer Start holt "
                                                        "das Fenster zurück)?");
        EXPECT_TRUE(haupt->sichtbar);
    }
}

TEST_F(Schliessen, GemerkteLeisteGiltFuerDasNaechsteHauptfenster) {
    starten();
    p.antworte(1, true);
    schliessenAnfragen(hauptfensterProtokoll());
    ASSERT_EQ(p.alarme.size(), 1u);
    starter().oeffnen();
    // The reopened window has a record of its own; the old one would only show the window already
    // closed.
    auto neues = hauptfensterProtokoll();
    schliessenAnfragen(neues);
    EXPECT_EQ(p.alarme.size(), 1u) << "no second question";
    EXPECT_FALSE(neues->sichtbar);
    // Only the releases of the closed windows were queued, no end of the application.
    p.spaeterAusfuehren();
    EXPECT_EQ(p.beendenAufrufe, 0);
    EXPECT_TRUE(starter().server().laeuft());
}

TEST_F(Schliessen, AbbrechenFragtBeimNaechstenMalWieder) {
    starten();
    // The ticked box must not count together with "Abbrechen", or the second close would go
    // through without a question.
    p.antworte(2, true);
    p.antworte(2, false);
    schliessenAnfragen(hauptfensterProtokoll());
    schliessenAnfragen(hauptfensterProtokoll());
    EXPECT_EQ(p.alarme.size(), 2u);
    EXPECT_TRUE(hauptfensterProtokoll()->sichtbar);
    EXPECT_EQ(hauptfensterProtokoll()->schliessenAbgelehnt, 2);
}

TEST_F(Schliessen, FragenUmschalten) {
    struct Fall {
        const char* vorher;  // nullptr: no line
        const char* nachher;
        bool haken;
    };
    // A missing line counts as "fragen" and so switches to "leiste"; any other value here switches
    // to "fragen".
    const std::vector<Fall> faelle = {
        {nullptr, "leiste", false}, {"fragen", "leiste", false},
        {"leiste", "fragen", true}, {"beenden", "fragen", true},  // switching asking on forgets a remembered "beenden"
        {"LEISTE", "fragen", true},
    };
    starter().statusSymbol();
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.vorher == nullptr ? "<keine>" : fall.vorher);
        std::filesystem::remove(daten() + "/einstellungen.ini");
        if (fall.vorher != nullptr) {
            einstellen("schliessen", fall.vorher);
        }
        // The row outlives the cases, so its mark is first set wrong: where false is expected it
        // starts at true, and only the click can correct it.
        p.statusPunkt("Beim Schließen des Fensters fragen")->zustandSetzen(!fall.haken);
        ASSERT_TRUE(p.statusKlick("Beim Schließen des Fensters fragen"));
        EXPECT_EQ(einstellung("schliessen"), fall.nachher);
        EXPECT_EQ(haken(starter().fragenMenue()), fall.haken);
    }
}

TEST_F(Schliessen, UmschaltenUndFragenSpielenZusammen) {
    starten();
    starter().fragenUmschalten();  // fragen → leiste
    schliessenAnfragen(hauptfensterProtokoll());
    EXPECT_TRUE(p.alarme.empty());
    starter().fragenUmschalten();  // leiste → fragen
    EXPECT_TRUE(haken(starter().fragenMenue()));
    // The close under "leiste" took the window away, so a new one is needed to ask about.
    starter().oeffnen();
    p.antworte(2);
    schliessenAnfragen(hauptfensterProtokoll());
    EXPECT_EQ(p.alarme.size(), 1u);
}

}  // namespace
}  // namespace wh::test
