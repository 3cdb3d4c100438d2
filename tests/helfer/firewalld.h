// firewalld for a test, on a system bus of the test's own: the bus (dbus-daemon with a policy that lets everyone
// own and call everything, so that firewalld's own checks decide) and firewalld with Debian's defaults and the
// package's service beside them, its state in a folder of the test. Run in a network of the test's own (lan.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "helfer/helfer.h"
#include "prozesse/prozess.h"

namespace wh::test {

class TestFirewalld {
public:
    // Starts the bus in `ordner` and points the test process's DBUS_SYSTEM_BUS_ADDRESS at it for the life of the
    // object; `starten()` brings firewalld up on it.
    explicit TestFirewalld(const std::string& ordner);
    TestFirewalld(const TestFirewalld&) = delete;
    TestFirewalld& operator=(const TestFirewalld&) = delete;
    ~TestFirewalld();

    // Empty when the bus (and after starten() firewalld) runs; else what failed.
    const std::string& fehler() const { return fehler_; }
    const std::string& busAdresse() const { return adresse_; }
    // Starts firewalld and waits until it reports that it runs; false, with fehler(), when it did not.
    bool starten();
    // Puts the test's configuration where firewalld's own tools and the package's scripts look for it, in the
    // test's mount table: the defaults over /usr/lib/firewalld, the administrator's over /etc/firewalld (with the
    // machine's firewalld.conf). Empty when done; else what failed.
    std::string anDieOrteDesSystems();
    // Ends firewalld, waiting for its end.
    void beenden();

private:
    void vorgabenAnlegen();

    std::string ordner_;
    std::string adresse_;
    std::string fehler_;
    std::optional<Prozess> bus_;
    std::optional<Prozess> firewalld_;
    std::unique_ptr<Umgebung> busVariable_;
    bool anDenOrten_ = false;
};

}  // namespace wh::test
