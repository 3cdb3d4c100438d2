#include "storage/einstellung.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "helfer/helfer.h"
#include "storage/pfade.h"

namespace wh {
namespace {

struct LeseFall {
    std::string inhalt;
    std::string key;
    std::string vorgabe;
    std::string erwartet;
};

TEST(EinstellungLesen, Zeilenregeln) {
    const std::vector<LeseFall> faelle = {
        {"", "schliessen", "fragen", "fragen"},
        {"  \t netzwerk \t =  1 \t\n", "netzwerk", "0", "1"},
        {"port=8800\nport=8900\n", "port", "8765", "8800"},
        {"vertrieb=a=b\n", "vertrieb", "", "a=b"},
        {"==netzwerk=1\n", "netzwerk", "0", "1"},
        {"port=\n", "port", "8765", "8765"},  // nothing after the sign: one piece, no match
        {"port= \n", "port", "8765", ""},     // a space is a piece that trims to empty
        {"netzwerk\n", "netzwerk", "0", "0"},
        {"Netzwerk=1\n", "netzwerk", "0", "0"},
        {"#netzwerk=1\n", "netzwerk", "0", "0"},
        {"\n\n\nport=9000\n\n", "port", "8765", "9000"},
        {"port=9000", "port", "8765", "9000"},  // no final line feed
        {"\xC2\xA0port\xE3\x80\x80=\xE2\x80\x83"
         "9000\xC2\xA0\n",
         "port", "8765", "9000"},  // Zs: NBSP, ideographic, em
        {"port=\xE2\x80\x8B"
         "9000\n",
         "port", "8765",
         "\xE2\x80\x8B"
         "9000"},  // zero-width space is not Zs
        {"port=9000\r\nnetzwerk=1\r\n", "netzwerk", "0", "1"},
        {"port=9000\r\n", "port", "8765", "9000"},
        {"port=9000\r", "port", "8765", "9000"},             // a CR ends the last line too, as it does after a rewrite
        {"a=\xFF\nport=9000\n", "port", "8765", "9000"},     // an invalid line does not spoil the others
        {"port=\xFF\nport=9000\n", "port", "8765", "9000"},  // an invalid line never matches
        {"port=\xC0\x80\n", "port", "8765", "8765"},         // overlong NUL
        {"port=\xED\xA0\x80\n", "port", "8765", "8765"},     // a surrogate
        {"=\n==\n", "", "x", "x"},
    };
    for (const LeseFall& f : faelle) {
        EXPECT_EQ(Einstellung::wertSuchen(f.inhalt, f.key, f.vorgabe), f.erwartet) << "content: " << f.inhalt;
    }
}

struct SchreibFall {
    std::string inhalt;
    std::string key;
    std::string wert;
    std::string erwartet;
};

TEST(EinstellungSetzen, Zeilenregeln) {
    const std::vector<SchreibFall> faelle = {
        {"", "schliessen", "leiste", "schliessen=leiste\n"},
        {"port=1\nnetzwerk=0\nport=2\n", "port", "3", "port=3\nnetzwerk=0\nport=3\n"},
        {"netzwerk\n", "netzwerk", "1", "netzwerk=1\n"},
        {"a=1\n\n\nb=2\n", "c", "3", "a=1\nb=2\nc=3\n"},
        {"# Kommentar\nport=1\n", "port", "2", "# Kommentar\nport=2\n"},
        {"  port  = 1\n", "port", " 2 ", "port= 2 \n"},  // the value is written unchanged
        {"Port=1\n", "port", "2", "Port=1\nport=2\n"},
        {"a=1\r\nport=1\r\nb=2\r\n", "port", "2", "a=1\nport=2\nb=2\n"},
        {"a=\xFF\xFE\nport=1\n", "port", "2", "a=\xFF\xFE\nport=2\n"},  // kept byte for byte
        {"port=\xFF\n", "port", "2", "port=\xFF\nport=2\n"},            // an invalid line never matches
        {"a=1", "b", "2", "a=1\nb=2\n"},
    };
    for (const SchreibFall& f : faelle) {
        EXPECT_EQ(Einstellung::wertErsetzen(f.inhalt, f.key, f.wert), f.erwartet) << "content: " << f.inhalt;
    }
}

class EinstellungDatei : public ::testing::Test {
protected:
    void SetUp() override { Pfade::wurzelnSetzen(ordner / "res", ordner / "data"); }
    test::TempOrdner ordner;
};

TEST_F(EinstellungDatei, OhneDateiVorgabeUndNeueDatei) {
    EXPECT_EQ(Einstellung::lesen("schliessen", "fragen"), "fragen");
    std::filesystem::create_directories(Pfade::daten());
    Einstellung::setzen("schliessen", "leiste");
    EXPECT_EQ(test::dateiLesen(Pfade::einstellungen()), "schliessen=leiste\n");
    EXPECT_EQ(Einstellung::lesen("schliessen", "fragen"), "leiste");
    EXPECT_EQ(test::eintraege(Pfade::daten()), std::vector<std::string>{"einstellungen.ini"})
        << "no temporary file is left behind";
}

TEST_F(EinstellungDatei, HandbearbeitungWirdGelesenUndBleibt) {
    std::filesystem::create_directories(Pfade::daten());
    test::dateiSchreiben(Pfade::einstellungen(), "vertrieb = Verein\r\nname=\xFF\r\nport=9000\r\n");
    EXPECT_EQ(Einstellung::lesen("vertrieb", ""), "Verein");
    Einstellung::setzen("netzwerk", "1");
    EXPECT_EQ(test::dateiLesen(Pfade::einstellungen()), "vertrieb = Verein\nname=\xFF\nport=9000\nnetzwerk=1\n");
}

TEST_F(EinstellungDatei, OhneDatenordnerNichtsGeschrieben) {
    Einstellung::setzen("netzwerk", "1");
    EXPECT_FALSE(test::existiert(Pfade::daten()));
    EXPECT_EQ(Einstellung::lesen("netzwerk", "0"), "0");
}

TEST_F(EinstellungDatei, UnlesbareDateiBleibtUnberuehrt) {
    // A folder where the file should be cannot be read; setzen must not replace it by a file of one line.
    std::filesystem::create_directories(Pfade::einstellungen());
    Einstellung::setzen("netzwerk", "1");
    EXPECT_TRUE(std::filesystem::is_directory(Pfade::einstellungen()));
    EXPECT_EQ(Einstellung::lesen("netzwerk", "0"), "0");
}

// Runs `tat` and answers whether it ended within a generous bound. If it did not, `befreien` is called until it
// has, so that a blocked read makes the test fail instead of hanging it.
bool binnenFrist(const std::function<void()>& tat, const std::function<void()>& befreien) {
    auto fertig = std::async(std::launch::async, tat);
    const bool rechtzeitig = fertig.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (fertig.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        befreien();
    }
    fertig.get();
    return rechtzeitig;
}

TEST_F(EinstellungDatei, NurEineGewoehnlicheDateiBisEinMiBWirdGelesen) {
    constexpr std::size_t mib = 1024 * 1024;
    const std::string zeile = "port=9000\n";
    struct Fall {
        const char* name;
        std::function<void(const std::string&)> anlegen;
        std::string erwartet;  // what lesen("port", "8765") gives
        bool umgeschrieben;    // whether setzen replaced the file
    };
    const std::vector<Fall> faelle = {
        // A FIFO would block the start before any window until something wrote to it.
        {"FIFO", [](const std::string& pfad) { ASSERT_EQ(::mkfifo(pfad.c_str(), 0644), 0); }, "8765", false},
        // A device behind a link never ends: reading it whole would fill the memory.
        {"Verweis auf /dev/zero", [](const std::string& pfad) { std::filesystem::create_symlink("/dev/zero", pfad); },
         "8765", false},
        {"1 MiB und ein Byte",
         [&](const std::string& pfad) {
             test::dateiSchreiben(pfad, zeile + std::string(mib + 1 - zeile.size(), '\n'));
         },
         "8765", false},
        {"genau 1 MiB",
         [&](const std::string& pfad) { test::dateiSchreiben(pfad, zeile + std::string(mib - zeile.size(), '\n')); },
         "9000", true},
        {"Verweis auf eine gewöhnliche Datei",
         [&](const std::string& pfad) {
             test::dateiSchreiben(pfad + ".ziel", zeile);
             std::filesystem::create_symlink(pfad + ".ziel", pfad);
         },
         "9000", true},
    };
    std::filesystem::create_directories(Pfade::daten());
    const std::string pfad = Pfade::einstellungen();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::filesystem::remove(pfad);
        f.anlegen(pfad);
        struct stat vorher {};
        ASSERT_EQ(::lstat(pfad.c_str(), &vorher), 0);
        // What unblocks a reader that waits on the FIFO: a writer that comes and goes.
        const auto befreien = [&pfad] {
            const int fd = ::open(pfad.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
            }
        };
        std::string gelesen;
        EXPECT_TRUE(binnenFrist([&] { gelesen = Einstellung::lesen("port", "8765"); }, befreien));
        EXPECT_EQ(gelesen, f.erwartet);

        EXPECT_TRUE(binnenFrist([] { Einstellung::setzen("netzwerk", "1"); }, befreien));
        struct stat nachher {};
        ASSERT_EQ(::lstat(pfad.c_str(), &nachher), 0);
        EXPECT_EQ(nachher.st_ino != vorher.st_ino, f.umgeschrieben);
        if (!f.umgeschrieben) {
            EXPECT_EQ(nachher.st_mode, vorher.st_mode);
            EXPECT_EQ(nachher.st_size, vorher.st_size);
            EXPECT_EQ(Einstellung::lesen("netzwerk", "0"), "0");
        } else {
            EXPECT_EQ(Einstellung::lesen("netzwerk", "0"), "1");
        }
        std::filesystem::remove(pfad + ".ziel");
    }
}

}  // namespace
}  // namespace wh
