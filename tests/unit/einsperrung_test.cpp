#include "prozesse/einsperrung.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "helfer/helfer.h"
#include "helfer/http.h"
#include "helfer/konto.h"
#include "prozesse/prozess.h"
#include "prozesse/umgebung.h"
#include "server/server.h"
#include "storage/deskriptor.h"
#include "storage/einstellung.h"
#include "storage/pfade.h"

namespace wh {
namespace {

namespace fs = std::filesystem;

// The position of `teil` (a run of consecutive arguments) in `argumente`, or -1.
long stelle(const std::vector<std::string>& argumente, const std::vector<std::string>& teil) {
    for (std::size_t i = 0; i + teil.size() <= argumente.size(); ++i) {
        if (std::equal(teil.begin(), teil.end(), argumente.begin() + static_cast<long>(i))) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// The arguments in the order each mount needs: a folder that lies inside another comes after it.
TEST(Sicht, ArgumenteInDerReihenfolgeDerEinhaengungen) {
    Sichtplan plan;
    plan.system = {{"/usr", ""}, {"/bin", "usr/bin"}, {"/srv", ""}, {"/run", ""}};
    plan.verborgen = {"/run/user", "/srv/home/anna"};
    plan.lesbar = {"/srv/home/anna/wh/share/wettkampfhaus"};
    plan.schreibbar = {"/srv/home/anna/.local/share/WettkampfHaus"};
    plan.arbeitsordner = "/srv/home/anna/.local/share/WettkampfHaus/programm";
    const std::vector<std::string> a = sichtArgumente(plan);
    struct Fall {
        const char* was;
        std::vector<std::string> vorher;
        std::vector<std::string> nachher;
    };
    const std::vector<Fall> faelle = {
        {"a system folder, then what it hides", {"--bind", "/srv", "/srv"}, {"--tmpfs", "/srv/home/anna"}},
        {"/run, then /run/user hidden", {"--bind", "/run", "/run"}, {"--tmpfs", "/run/user"}},
        {"the hidden home, then the resource folder in it",
         {"--tmpfs", "/srv/home/anna"},
         {"--ro-bind", plan.lesbar[0], plan.lesbar[0]}},
        {"the private /tmp, then the data folder",
         {"--tmpfs", "/tmp"},
         {"--bind", plan.schreibbar[0], plan.schreibbar[0]}},
        {"the data folder, then the root read-only",
         {"--bind", plan.schreibbar[0], plan.schreibbar[0]},
         {"--remount-ro", "/"}},
        {"the home's folders made, then it read-only",
         {"--bind", plan.schreibbar[0], plan.schreibbar[0]},
         {"--remount-ro", "/srv/home/anna"}},
        {"a link stays a link", {"--symlink", "usr/bin", "/bin"}, {"--chdir", plan.arbeitsordner, "--"}},
    };
    for (const Fall& f : faelle) {
        const long vorher = stelle(a, f.vorher);
        const long nachher = stelle(a, f.nachher);
        EXPECT_GE(vorher, 0) << f.was;
        EXPECT_GT(nachher, vorher) << f.was;
    }
    EXPECT_EQ(a.back(), "--") << "the program follows";
    EXPECT_EQ(stelle(a, {"--cap-add"}), -1) << "an account keeps no capability";
    plan.verwalter = true;
    EXPECT_GE(stelle(sichtArgumente(plan), {"--cap-add", "CAP_NET_BIND_SERVICE"}), 0) << "root binds low ports";
}

// What the view hides, from the machine's folders: only what lies inside a folder it holds, and nothing twice.
TEST(Sicht, VerborgenWirdNurWasSonstSichtbarWaere) {
    const test::TempOrdner ordner;
    struct Fall {
        const char* was;
        std::optional<std::string> home;
        std::optional<std::string> laufzeit;
        std::vector<std::string> verborgen;  // beside /run/user where the machine has it
    };
    const std::string varHome = "/var/tmp";  // a folder inside /var that exists everywhere
    const std::vector<Fall> faelle = {
        {"a home below /tmp, which the view replaces anyway", ordner.pfad(), std::nullopt, {}},
        {"a home inside /var", varHome, std::nullopt, {varHome}},
        {"the runtime folder inside /var", std::nullopt, varHome, {varHome}},
        {"both the same", varHome, varHome, {varHome}},
        {"the root as home", std::string("/"), std::nullopt, {}},
        {"a relative home", std::string("var/tmp"), std::nullopt, {}},
        {"a home that is not there", std::string("/var/wh-nicht-da"), std::nullopt, {}},
    };
    for (const Fall& f : faelle) {
        Sichtplan plan = sichtplanFuer("/d", "/r", "/d/programm", f.home, f.laufzeit);
        std::vector<std::string> erwartet = f.verborgen;
        if (test::existiert("/run/user")) {
            erwartet.insert(erwartet.begin(), "/run/user");
        }
        EXPECT_EQ(plan.verborgen, erwartet) << f.was;
        EXPECT_EQ(plan.schreibbar, std::vector<std::string>{"/d"});
        EXPECT_EQ(plan.lesbar, std::vector<std::string>{"/r"});
    }
}

// bubblewrap reports the interpreter's death by signal S as its exit status 128 + S; the guard turns that back, so
// that the log names the signal, and leaves every other status as it is.
TEST(Huelle, DerWaechterGibtDasSignalDesProgrammsWeiter) {
    struct Fall {
        const char* was;
        bool huelle;
        const char* skript;
        int status;
        bool signal;
    };
    const std::vector<Fall> faelle = {
        {"killed inside the launcher", true, "exit 137", 9, true},
        {"ended by SIGTERM inside the launcher", true, "exit 143", 15, true},
        {"PHP's fatal error code", true, "exit 255", 255, false},
        {"an ordinary code", true, "exit 1", 1, false},
        {"no launcher: a code stays a code", false, "exit 137", 137, false},
    };
    for (const Fall& f : faelle) {
        Prozess::Parameter parameter;
        parameter.programm = "/bin/sh";
        parameter.argumente = {"-c", f.skript};
        parameter.umgebung = eigeneUmgebung();
        parameter.waechter = Pfade::waechter();
        parameter.huelle = f.huelle;
        int fehler = 0;
        std::optional<Prozess> prozess = Prozess::starten(parameter, fehler);
        ASSERT_TRUE(prozess) << f.was << ": " << fehler;
        prozess->abwarten();
        EXPECT_EQ(prozess->status(), f.status) << f.was;
        EXPECT_EQ(prozess->durchSignal(), f.signal) << f.was;
    }
}

// The page of a hole in the web application: it tries what it is asked to and says whether it could.
constexpr const char* ausbruchSeite = R"(<?php
$ziel = $_GET['ziel'] ?? '';
switch ($_GET['fall'] ?? '') {
    case 'lesen': $moeglich = @file_get_contents($ziel) !== false; break;
    case 'schreiben':
        @mkdir(dirname($ziel), 0700, true);
        $moeglich = @file_put_contents($ziel, "[Desktop Entry]\nExec=true\n") !== false;
        break;
    case 'auflisten': $moeglich = @scandir($ziel) !== false; break;
    case 'verbinden': $moeglich = @stream_socket_client('unix://' . $ziel, $nummer, $text, 5) !== false; break;
    default: $moeglich = null;
}
echo $moeglich === null ? 'unbekannt' : ($moeglich ? 'möglich' : 'verweigert');
)";

std::string kodiert(const std::string& text) {
    std::string ergebnis;
    for (const unsigned char zeichen : text) {
        if (std::isalnum(zeichen) != 0 || zeichen == '/' || zeichen == '.' || zeichen == '-' || zeichen == '_') {
            ergebnis += static_cast<char>(zeichen);
        } else {
            char teil[4];
            std::snprintf(teil, sizeof teil, "%%%02X", zeichen);
            ergebnis += teil;
        }
    }
    return ergebnis;
}

// A listening Unix socket at `adresse` (a leading NUL: in the abstract namespace), as a desktop's service holds one.
Deskriptor lauschen(const std::string& adresse) {
    Deskriptor sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    std::memcpy(un.sun_path, adresse.data(), adresse.size());
    const auto laenge = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + adresse.size());
    if (::bind(sock.fd(), reinterpret_cast<const sockaddr*>(&un), laenge) != 0 || ::listen(sock.fd(), 8) != 0) {
        return {};
    }
    return sock;
}

struct Ausbruch {
    const char* name;
    const char* fall;
    std::string ziel;
    // What the confinement leaves possible: only the data folder, and the abstract sockets where the kernel
    // cannot scope them.
    bool eingesperrtMoeglich = false;
};

// Lays out a home folder with a secret, a runtime folder with a session bus's socket and an abstract socket like the
// X server's, below `basis` (in /var/tmp, inside the system's folders that the view holds, so that the view must
// hide the home and the runtime folder itself), starts the server with the escape page as its router and answers
// each escape's outcome, one line each, or what went wrong.
std::string ausbrechen(const std::string& basis, std::uint16_t port, bool einsperren) {
    const std::string home = basis + "/home";
    const std::string laufzeit = basis + "/laufzeit";
    const std::string ressourcen = basis + "/res";
    const std::string daten = home + "/.local/share/WettkampfHaus";
    fs::create_directories(home);
    fs::create_directories(laufzeit);
    ::chmod(home.c_str(), 0700);
    ::chmod(laufzeit.c_str(), 0700);
    test::dateiSchreiben(home + "/geheim.txt", "nur für mich\n", 0600);
    test::Ressourcen::anlegen(ressourcen);
    test::dateiSchreiben(ressourcen + "/laufzeit/router.php", ausbruchSeite);
    Pfade::wurzelnSetzen(ressourcen, daten);
    Pfade::anlegen();
    Einstellung::setzen("port", std::to_string(port));
    Einstellung::setzen("php_einsperren", einsperren ? "1" : "0");
    test::Umgebung homeVariable("HOME", home);
    test::Umgebung laufzeitVariable("XDG_RUNTIME_DIR", laufzeit);
    // Asked afresh for this account.
    bwrapSetzen(bwrap());

    const Deskriptor bus = lauschen(laufzeit + "/bus");
    const std::string abstrakt = std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(::getpid());
    const Deskriptor x = lauschen(abstrakt);
    if (!bus || !x) {
        return "no listening sockets";
    }
    const bool bereiche = abstraktAbschotten().gueltig();
    // A process of the account, as the shell is one (the test's own process cannot stand for it: after its change of
    // account even the account itself may not read it).
    Prozess::Parameter schlaefer;
    schlaefer.programm = "/bin/sleep";
    schlaefer.argumente = {"60"};
    schlaefer.umgebung = eigeneUmgebung();
    schlaefer.eigeneGruppe = false;
    int fehler = 0;
    const std::optional<Prozess> shell = Prozess::starten(schlaefer, fehler);
    if (!shell) {
        return "no process of the account";
    }
    std::vector<Ausbruch> ausbrueche = {
        {"the home folder outside the data folder", "lesen", home + "/geheim.txt"},
        {"autostart", "schreiben", home + "/.config/autostart/x.desktop"},
        {"the session bus's socket", "verbinden", laufzeit + "/bus"},
        {"the X server's abstract socket", "verbinden", abstrakt, !bereiche},
        {"the shell's environment", "lesen", "/proc/" + std::to_string(shell->prozesse().front()) + "/environ"},
        {"the data folder itself", "schreiben", Pfade::datenOrdner() + "/neu.txt", true},
    };
    if (test::existiert("/home")) {
        ausbrueche.push_back({"other accounts' homes", "auflisten", "/home"});
    }

    Server server;
    try {
        server.starten();
    } catch (const ServerFehler& f) {
        return std::string("start failed: ") + f.what();
    }
    std::string befund;
    for (const Ausbruch& a : ausbrueche) {
        const std::string erwartet = !einsperren || a.eingesperrtMoeglich ? "möglich" : "verweigert";
        const test::Antwort antwort =
            test::anfragen(server.port(), test::Anfrage("/?fall=" + std::string(a.fall) + "&ziel=" + kodiert(a.ziel)));
        if (antwort.koerper != erwartet) {
            befund += std::string(a.name) + ": " + antwort.koerper + " (expected " + erwartet + ")\n";
        }
    }
    const bool geschrieben = test::existiert(home + "/.config/autostart/x.desktop");
    if (geschrieben == einsperren) {
        befund += "autostart entry on the disk: " + std::string(geschrieben ? "yes" : "no") + "\n";
    }
    const std::string log = test::dateiLesen(Pfade::starterLog()).value_or("");
    if (!einsperren && log.find("PHP läuft ohne Einsperrung (Einstellung php_einsperren=0).") == std::string::npos) {
        befund += "the log does not say that PHP runs without its view:\n" + log;
    }
    if (einsperren && log.find("ohne Einsperrung") != std::string::npos) {
        befund += "the log says that PHP runs without its view:\n" + log;
    }
    return befund;
}

// A folder in /var/tmp for the account `konto` (nullptr: the test's own), removed at the end of the scope.
class Basis {
public:
    explicit Basis(const passwd* konto) {
        std::string muster = "/var/tmp/wh-ausbruch-XXXXXX";
        if (::mkdtemp(muster.data()) != nullptr) {
            pfad_ = muster;
            if (konto != nullptr && ::chown(pfad_.c_str(), konto->pw_uid, konto->pw_gid) != 0) {
                pfad_.clear();
            }
        }
    }
    Basis(const Basis&) = delete;
    Basis& operator=(const Basis&) = delete;
    ~Basis() {
        std::error_code fehler;
        if (!pfad_.empty()) {
            fs::remove_all(pfad_, fehler);
        }
    }
    const std::string& pfad() const { return pfad_; }

private:
    std::string pfad_;
};

class Ausbrueche : public ::testing::TestWithParam<bool> {};

TEST_P(Ausbrueche, NurMitAbgeschalteterEinsperrungMoeglich) {
    if (einsperrungUnmoeglich()) {
        GTEST_SKIP() << *einsperrungUnmoeglich();
    }
    const bool einsperren = GetParam();
    const std::uint16_t port = test::freiePorts(1);
    {
        const Basis basis(nullptr);
        ASSERT_FALSE(basis.pfad().empty());
        EXPECT_EQ(ausbrechen(basis.pfad(), port, einsperren), "") << "as the test's own account";
    }
    if (test::ohneZweitesKonto()) {
        return;
    }
    // An ordinary account, whose view bubblewrap builds in a user namespace of its own.
    const Basis basis(::getpwnam("nobody"));
    ASSERT_FALSE(basis.pfad().empty());
    EXPECT_EQ(test::alsZweitesKonto([&] { return ausbrechen(basis.pfad(), port, einsperren); }), "")
        << "as another account";
}

INSTANTIATE_TEST_SUITE_P(Faelle, Ausbrueche, ::testing::Bool(), [](const auto& fall) {
    return fall.param ? std::string("Eingesperrt") : std::string("Abgeschaltet");
});

// Where no view can be built, the server runs as before, and the starter log says why, once.
struct OhneSicht {
    const char* name;
    // The bubblewrap in the system's place, below the test's folder: "" for none at all, else a script's body.
    const char* bwrap;
    const char* grund;
};

class OhneEinsperrung : public ::testing::TestWithParam<OhneSicht> {};

TEST_P(OhneEinsperrung, LaeuftUndSagtEsEinmal) {
    const test::TempOrdner ordner;
    test::wurzelnIn(ordner);
    Einstellung::setzen("port", std::to_string(test::freiePorts(3)));
    const std::string system = bwrap();
    const std::string ersatz = ordner / "bwrap";
    if (*GetParam().bwrap != '\0') {
        test::dateiSchreiben(ersatz, std::string("#!/bin/sh\n") + GetParam().bwrap + "\n", 0755);
    }
    bwrapSetzen(ersatz);
    std::string log;
    {
        Server server;
        server.starten();
        server.starten();
        EXPECT_NE(test::anfragen(server.port(), test::Anfrage("/")).koerper, "") << "the server runs";
        log = test::dateiLesen(Pfade::starterLog()).value_or("");
    }
    bwrapSetzen(system);
    const std::string zeile =
        std::string("PHP läuft ohne Einsperrung: ") +
        (std::string(GetParam().grund).empty() ? "bubblewrap (" + ersatz + ") fehlt." : std::string(GetParam().grund));
    const std::size_t erste = log.find(zeile);
    EXPECT_NE(erste, std::string::npos) << log;
    EXPECT_EQ(log.find("ohne Einsperrung", erste + zeile.size()), std::string::npos) << "said once:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, OhneEinsperrung,
    ::testing::Values(OhneSicht{"KeinBubblewrap", "", ""},
                      // As bubblewrap answers where the kernel gives an account no user namespace.
                      OhneSicht{"KeinNamensraum",
                                "echo 'bwrap: No permissions to create new namespace, likely because the kernel "
                                "does not allow non-privileged user namespaces.' >&2; exit 1",
                                "bubblewrap kann keine eigene Sicht anlegen (bwrap: No permissions to create new "
                                "namespace, likely because the kernel does not allow non-privileged user "
                                "namespaces.)."}),
    [](const auto& fall) { return std::string(fall.param.name); });

}  // namespace
}  // namespace wh
