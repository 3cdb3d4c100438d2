// The password reset: the token file and the reset window.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>

#include "app/passwort.h"
#include "flows/umgebung.h"

namespace wh::test {
namespace {

class Passwort : public Flow {
protected:
    std::string datei() const { return datenOrdner() + "/passwort-token.json"; }
    static std::int64_t jetzt() {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

TEST_F(Passwort, ZweiMalHintereinander) {
    starten();
    const std::string basis = "http://127.0.0.1:" + std::to_string(starter().server().port()) + "/_wh/?passwort=";
    const std::regex inhaltMuster(R"re(\{"token":"([0-9a-f]{64})","zeit":([0-9]+)\})re");
    const int aktivierungen = p.aktivierungen;

    std::vector<std::string> tokens;
    for (int i = 0; i < 2; ++i) {
        // Let the file exist with wider permissions first: the reset must leave it private all the same.
        if (i == 1) {
            ::chmod(datei().c_str(), 0644);
        }
        const std::int64_t vorher = jetzt();
        ASSERT_TRUE(p.statusKlick("Passwort zurücksetzen …"));
        const std::int64_t nachher = jetzt();

        const std::string text = inhalt(datei());
        std::smatch treffer;
        ASSERT_TRUE(std::regex_match(text, treffer, inhaltMuster)) << text;
        tokens.push_back(treffer[1]);
        const std::int64_t zeit = std::stoll(treffer[2]);
        EXPECT_GE(zeit, vorher);
        EXPECT_LE(zeit, nachher);

        struct stat angaben {};
        ASSERT_EQ(::stat(datei().c_str(), &angaben), 0);
        EXPECT_EQ(angaben.st_mode & 07777, 0600u);
    }
    EXPECT_NE(tokens[0], tokens[1]);

    ASSERT_EQ(starter().weitereFenster().size(), 2u);
    const auto fenster = p.fensterMitTitel("WettkampfHaus – Passwort");
    ASSERT_EQ(fenster.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fenster[i]->adresse(), basis + tokens[i]);
        EXPECT_EQ(fenster[i]->parameter.rahmen.breite, 1320);
        EXPECT_EQ(fenster[i]->parameter.rahmen.hoehe, 880);
        EXPECT_TRUE(fenster[i]->parameter.spurlos) << "the token in the address must not reach the disk cache";
        EXPECT_TRUE(fenster[i]->sichtbar) << "the older reset window stays open";
    }
    // Only the second window carries the token that the file now holds.
    const std::string imFile = inhalt(datei()).substr(10, 64);
    EXPECT_EQ(fenster[1]->adresse(), basis + imFile);
    EXPECT_NE(fenster[0]->adresse(), basis + imFile);
    EXPECT_EQ(p.aktivierungen, aktivierungen + 2);
    EXPECT_TRUE(p.alarme.empty());

    // Nothing but the token file is left in the folder: the atomic write cleaned up after itself.
    std::vector<std::string> namen;
    for (const auto& eintrag : std::filesystem::directory_iterator(datenOrdner())) {
        namen.push_back(eintrag.path().filename());
    }
    EXPECT_EQ(namen, std::vector<std::string>{"passwort-token.json"});
}

TEST_F(Passwort, OhneOrdnerOeffnetDasFensterTrotzdem) {
    starten();
    std::filesystem::remove_all(datenOrdner());
    starter().passwortZuruecksetzen();
    EXPECT_FALSE(std::filesystem::exists(datei()));
    ASSERT_EQ(starter().weitereFenster().size(), 1u);
    EXPECT_NE(p.fenster.back()->adresse().find("/_wh/?passwort="), std::string::npos);
    EXPECT_TRUE(p.alarme.empty());
}

// Lets every write of this process into a file fail (as on a full or read-only disk) for the scope: a file size
// limit of zero, with the signal of its breach ignored so that the write reports the error.
class SchreibenScheitert {
public:
    SchreibenScheitert() {
        ::getrlimit(RLIMIT_FSIZE, &alt_);
        rlimit keine = alt_;
        keine.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &keine);
        altesSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SchreibenScheitert() {
        ::setrlimit(RLIMIT_FSIZE, &alt_);
        std::signal(SIGXFSZ, altesSignal_);
    }
    SchreibenScheitert(const SchreibenScheitert&) = delete;
    SchreibenScheitert& operator=(const SchreibenScheitert&) = delete;

private:
    rlimit alt_{};
    void (*altesSignal_)(int) = SIG_DFL;
};

TEST_F(Passwort, EinVerweisAnStelleDerTokendateiWirdNichtVerfolgt) {
    starten();
    const std::string anderswo = wurzel() + "/anderswo.txt";
    dateiSchreiben(anderswo, "fremd\n", 0644);
    std::filesystem::create_symlink(anderswo, datei());
    {
        // The atomic write fails, so the link stays where the token file should be.
        SchreibenScheitert scheitert;
        starter().passwortZuruecksetzen();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(datei()));
    struct stat angaben {};
    ASSERT_EQ(::stat(anderswo.c_str(), &angaben), 0);
    EXPECT_EQ(angaben.st_mode & 07777, 0644u) << "the mode of the link's target was changed";
    EXPECT_EQ(inhalt(anderswo), "fremd\n");
    EXPECT_EQ(starter().weitereFenster().size(), 1u) << "the reset window opens all the same";
}

TEST(Token, ZweiUuidsVierterVersion) {
    const std::regex uuidMuster("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (int i = 0; i < 50; ++i) {
        const auto uuid = uuidV4();
        ASSERT_TRUE(uuid);
        EXPECT_TRUE(std::regex_match(*uuid, uuidMuster)) << *uuid;
    }
    // Each half of a token is one such UUID without its hyphens.
    const std::regex tokenMuster("([0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}){2}");
    const auto token = passwortToken();
    ASSERT_TRUE(token);
    EXPECT_TRUE(std::regex_match(*token, tokenMuster)) << *token;
}

}  // namespace
}  // namespace wh::test
