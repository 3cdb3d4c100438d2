/*
 * Runs a private D-Bus system bus and a firewalld on it, with their configuration, socket and log
 * in one folder of the test. The constructor brings up the bus, which firewalld and firewall-cmd
 * then find through the environment variable. Starting firewalld and mounting the folders over the
 * system's paths use the same two configuration folders, and whichever comes first creates them.
 */
#include "helfer/firewalld.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "helfer/lan.h"
#include "prozesse/umgebung.h"

namespace wh::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The constructor puts the socket path in place of @BUS@. The marker has to stay in the text, as
// replace throws std::out_of_range when find does not meet it.
constexpr const char* politik = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@BUS@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow send_type="method_call"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow send_type="signal"/>
  </policy>
</busconfig>
)";

// The environment is fetched anew at each start. The error number is dropped, so callers learn of
// a failure only from the empty optional.
std::optional<Prozess> starten(const std::string& programm, const std::vector<std::string>& argumente) {
    Prozess::Parameter parameter;
    parameter.programm = programm;
    parameter.argumente = argumente;
    parameter.umgebung = eigeneUmgebung();
    int fehler = 0;
    return Prozess::starten(parameter, fehler);
}

}  // namespace

// A bus that does not come up throws nothing here; it only fills fehler_, which the test has to
// ask for before going on.
TestFirewalld::TestFirewalld(const std::string& ordner) : ordner_(ordner) {
    const std::string bus = ordner_ + "/systembus";
    adresse_ = "unix:path=" + bus;
    std::string text = politik;
    text.replace(text.find("@BUS@"), 5, bus);
    dateiSchreiben(ordner_ + "/systembus.conf", text);
    busVariable_ = std::make_unique<Umgebung>("DBUS_SYSTEM_BUS_ADDRESS", adresse_);
    // Without test:: the name would find the member starten(), which takes no arguments.
    bus_ = test::starten("/usr/bin/dbus-daemon", {"--config-file=" + ordner_ + "/systembus.conf", "--nofork"});
    if (!bus_ || !warten([&bus] { return existiert(bus); })) {
        fehler_ = "the system bus did not start";
    }
}

TestFirewalld::~TestFirewalld() {
    // firewalld ends first, while its bus still runs: bus_ is destroyed only after this body.
    beenden();
    // The machine's folders again, for a further test in this process.
    if (anDenOrten_) {
        ::umount2("/etc/firewalld", MNT_DETACH);
        ::umount2("/usr/lib/firewalld", MNT_DETACH);
    }
}

// The defaults as the packages install them: firewalld's, with the shell's service beside them as the build put it.
void TestFirewalld::vorgabenAnlegen() {
    const std::string vorgaben = ordner_ + "/firewalld-vorgaben";
    // The folder's existence marks the work as done. This also matters after the bind mount, when
    // /usr/lib/firewalld shows this very copy.
    if (!fs::exists(vorgaben)) {
        fs::copy("/usr/lib/firewalld", vorgaben, fs::copy_options::recursive);
        fs::copy_file(std::string(WH_TEST_PAKET) + "/firewall/wettkampfhaus.xml",
                      vorgaben + "/services/wettkampfhaus.xml");
        fs::create_directories(ordner_ + "/firewalld-system");
    }
}

std::string TestFirewalld::anDieOrteDesSystems() {
    vorgabenAnlegen();
    const std::string vorgaben = ordner_ + "/firewalld-vorgaben";
    const std::string system = ordner_ + "/firewalld-system";
    std::error_code fehler;
    // Has to come before the mounts, which hide the machine's /etc/firewalld. A failed copy is
    // ignored, and a firewalld.conf already in the test's folder is kept.
    fs::copy_file("/etc/firewalld/firewalld.conf", system + "/firewalld.conf", fs::copy_options::skip_existing, fehler);
    for (const auto& [quelle, ziel] :
         {std::pair{vorgaben, "/usr/lib/firewalld"}, std::pair{system, "/etc/firewalld"}}) {
        if (::mount(quelle.c_str(), ziel, nullptr, MS_BIND, nullptr) != 0) {
            return std::string("mount --bind ") + quelle + " " + ziel + ": " + std::strerror(errno);
        }
        // Set after the first mount already, so that the destructor also undoes it when the second
        // one fails.
        anDenOrten_ = true;
    }
    return {};
}

bool TestFirewalld::starten() {
    vorgabenAnlegen();
    const std::string vorgaben = ordner_ + "/firewalld-vorgaben";
    const std::string system = ordner_ + "/firewalld-system";
    const std::string protokoll = ordner_ + "/firewalld.log";
    firewalld_ =
        test::starten("/usr/sbin/firewalld", {"--nofork", "--nopid", "--system-config", system, "--default-config",
                                              vorgaben, "--log-target", "file", "--log-file", protokoll});
    // A started process is not yet a ready one, so firewall-cmd is asked over the test's bus until
    // it exits with 0. On failure the log becomes part of fehler_.
    if (!firewalld_ || !warten([] { return befehl("firewall-cmd --state >/dev/null 2>&1") == 0; }, 60s, 50ms)) {
        fehler_ = "firewalld did not start: " + dateiLesen(protokoll).value_or("");
        return false;
    }
    return true;
}

// Does nothing when firewalld is not running, so the destructor may call it again after a test
// has. The folders stay, and a later starten() uses them again.
void TestFirewalld::beenden() {
    if (firewalld_) {
        firewalld_->beenden();
        firewalld_.reset();
    }
}

}  // namespace wh::test
