// Writes cut short by kill -9. A child process writes new values in a loop and is killed at a random moment; the
// file must then read as one complete state (the last one written or the one before), keep everything written
// before, and leave at most one temporary file behind. While the child writes, the test reads the file over and
// over: every read must see a complete state too, and how many reads it makes decides when the kill comes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "helfer/helfer.h"
#include "storage/atomar.h"
#include "storage/einstellung.h"
#include "storage/log.h"
#include "storage/pfade.h"

namespace wh {
namespace {

constexpr int runden = 200;
constexpr long unbegrenzt = 1L << 40;

// A child that calls `schreiben(n)` for n = erster, erster + 1, … until it is killed. After `anzahl` calls it
// only waits for the kill, so that a test slowed down by a loaded machine does not see files that grew without
// bound.
class Schreiber {
public:
    Schreiber(long erster, long anzahl, const std::function<void(long)>& schreiben) : pid_(::fork()) {
        if (pid_ == 0) {
            for (long n = erster; n < erster + anzahl; ++n) {
                schreiben(n);
            }
            for (;;) {
                ::pause();
            }
        }
    }
    Schreiber(const Schreiber&) = delete;
    Schreiber& operator=(const Schreiber&) = delete;
    ~Schreiber() { toeten(); }

    bool laeuft() const { return pid_ > 0; }

    // SIGKILL and reaping; answers whether the child was still writing when the signal came.
    bool toeten() {
        if (pid_ <= 0) {
            return false;
        }
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_;
};

// The number that ends `text` after `praefix`, when the text is exactly that.
std::optional<long> zahlNach(const std::string& text, const std::string& praefix, const std::string& ende) {
    if (text.size() <= praefix.size() + ende.size() || text.compare(0, praefix.size(), praefix) != 0 ||
        text.compare(text.size() - ende.size(), ende.size(), ende) != 0) {
        return std::nullopt;
    }
    const std::string ziffern = text.substr(praefix.size(), text.size() - praefix.size() - ende.size());
    if (!std::all_of(ziffern.begin(), ziffern.end(), [](unsigned char z) { return std::isdigit(z); })) {
        return std::nullopt;
    }
    return std::stol(ziffern);
}

class Abbruch : public ::testing::Test {
protected:
    void SetUp() override {
        daten = test::wurzelnIn(ordner);
        const unsigned saat = std::random_device{}();
        zufall.seed(saat);
        RecordProperty("saat", std::to_string(saat));
    }

    // Names in the data folder that start with `praefix` and are not the file itself: left-over temporary files.
    std::vector<std::string> reste(const std::string& datei) const {
        std::vector<std::string> liste;
        for (const std::string& name : test::eintraege(daten)) {
            if (name != datei && name.rfind(datei, 0) == 0) {
                liste.push_back(name);
            }
        }
        return liste;
    }

    // Starts the writer, waits for its first write (`begonnen`), reads a random number of times while it goes on
    // (each read checked by `lesen`) and kills it.
    void abbrechen(long erster, long anzahl, const std::function<void(long)>& schreiben,
                   const std::function<bool()>& begonnen, const std::function<void()>& lesen) {
        Schreiber schreiber(erster, anzahl, schreiben);
        ASSERT_TRUE(schreiber.laeuft());
        ASSERT_TRUE(test::warten(begonnen)) << "the writer never wrote";
        const int lesungen = std::uniform_int_distribution<int>(0, 40)(zufall);
        for (int i = 0; i < lesungen; ++i) {
            lesen();
        }
        EXPECT_TRUE(schreiber.toeten()) << "the writer did not end by the kill";
    }

    test::TempOrdner ordner{"wh-abbruch"};
    std::string daten;
    std::mt19937 zufall;
};

TEST_F(Abbruch, EinstellungenBleibenGanz) {
    Einstellung::setzen("a", "1");
    Einstellung::setzen("b", "zwei Wörter");
    Einstellung::setzen("zaehler", "0");
    const std::string praefix = "a=1\nb=zwei Wörter\nzaehler=";
    long stand = 0;
    // The file as a whole: the two earlier keys unchanged and a counter no lower than before the round.
    auto pruefen = [&](long mindestens) {
        const std::string text = test::dateiLesen(Pfade::einstellungen()).value_or("<fehlt>");
        const std::optional<long> zahl = zahlNach(text, praefix, "\n");
        EXPECT_TRUE(zahl && *zahl >= mindestens) << "torn or old content: \"" << text << "\"";
        return zahl.value_or(-1);
    };
    for (int runde = 0; runde < runden && !HasFailure(); ++runde) {
        const long vorher = stand;
        abbrechen(
            vorher + 1, unbegrenzt, [](long n) { Einstellung::setzen("zaehler", std::to_string(n)); },
            [&] { return Einstellung::lesen("zaehler", "") != std::to_string(vorher); }, [&] { pruefen(vorher); });
        stand = pruefen(vorher + 1);
        EXPECT_EQ(Einstellung::lesen("a", ""), "1");
        EXPECT_EQ(Einstellung::lesen("b", ""), "zwei Wörter");
        EXPECT_LE(reste("einstellungen.ini").size(), 1u) << "round " << runde;
    }
}

TEST_F(Abbruch, PortdateiBleibtGanz) {
    ASSERT_TRUE(atomarSchreiben(Pfade::portDatei(), "10000"));
    long stand = 10000;
    auto pruefen = [&](long mindestens) {
        const std::string text = test::dateiLesen(Pfade::portDatei()).value_or("<fehlt>");
        const std::optional<long> zahl = zahlNach(" " + text, " ", "");
        EXPECT_TRUE(zahl && *zahl >= mindestens) << "torn or old content: \"" << text << "\"";
        return zahl.value_or(-1);
    };
    for (int runde = 0; runde < runden && !HasFailure(); ++runde) {
        const long vorher = stand;
        abbrechen(
            vorher + 1, unbegrenzt, [](long n) { atomarSchreiben(Pfade::portDatei(), std::to_string(n)); },
            [&] { return test::dateiLesen(Pfade::portDatei()) != std::to_string(vorher); }, [&] { pruefen(vorher); });
        stand = pruefen(vorher + 1);
        EXPECT_LE(reste("port.txt").size(), 1u) << "round " << runde;
    }
}

// The log keeps every line written before, and the lines of the killed writer are whole and in order; only the
// very last may be cut off inside the kernel's write, and then it is the beginning of the next line.
TEST_F(Abbruch, LogZeilenBleibenGanz) {
    int abgeschnitten = 0;
    for (int runde = 0; runde < runden && !HasFailure(); ++runde) {
        // Far below the size limit, so that no round starts a new file by the limit's rule.
        if (std::filesystem::exists(Pfade::starterLog()) && std::filesystem::file_size(Pfade::starterLog()) > 100'000) {
            std::filesystem::remove(Pfade::starterLog());
        }
        log("Runde " + std::to_string(runde));
        const std::string vorher = test::dateiLesen(Pfade::starterLog()).value_or("");
        ASSERT_FALSE(vorher.empty());
        // Answers whether the content ends in a cut line.
        auto groesse = [] {
            std::error_code fehler;
            const auto bytes = std::filesystem::file_size(Pfade::starterLog(), fehler);
            return fehler ? 0 : bytes;
        };
        auto frueheresDa = [&](const std::string& text) {
            EXPECT_EQ(text.compare(0, vorher.size(), vorher), 0) << "earlier lines were lost or changed";
        };
        auto pruefen = [&]() {
            const std::string text = test::dateiLesen(Pfade::starterLog()).value_or("");
            frueheresDa(text);
            std::size_t anfang = vorher.size();
            for (long n = 1; anfang < text.size(); ++n) {
                const std::size_t ende = text.find('\n', anfang);
                const std::string zeile = text.substr(anfang, ende == std::string::npos ? ende : ende - anfang);
                const std::string erwartet = "  zeile " + std::to_string(n);
                const bool ganz = zeile.size() == 19 + erwartet.size() &&
                                  zeile.compare(19, erwartet.size(), erwartet) == 0 && zeile[4] == '-' &&
                                  zeile[13] == ':';
                if (ende == std::string::npos) {
                    EXPECT_TRUE(zeile.size() <= 19 + erwartet.size() &&
                                (zeile.size() <= 19 || erwartet.compare(0, zeile.size() - 19, zeile.substr(19)) == 0))
                        << "an unended line that is not the beginning of line " << n << ": \"" << zeile << "\"";
                    return true;
                }
                EXPECT_TRUE(ganz) << "line " << n << " of round " << runde << ": \"" << zeile << "\"";
                if (!ganz) {
                    return false;
                }
                anfang = ende + 1;
            }
            return false;
        };
        // The writer stops well before the file reaches the size limit, which would start a new file.
        const long anzahl = static_cast<long>(900'000 - vorher.size()) / 40;
        abbrechen(
            1, anzahl, [](long n) { log("zeile " + std::to_string(n)); }, [&] { return groesse() > vorher.size(); },
            [&] { frueheresDa(test::dateiLesen(Pfade::starterLog()).value_or("")); });
        abgeschnitten += pruefen() ? 1 : 0;
    }
    RecordProperty("abgeschnitten", abgeschnitten);
}

}  // namespace
}  // namespace wh
