// A connection to a session bus on a thread of its own, with a main loop on a context of its own, so that a service a
// test stands in for answers while the test waits.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <thread>

namespace wh::test {

class Busfaden {
public:
    // Runs on the thread with the context as its default: `anfang` once the connection is open (nullptr when it
    // could not be opened), before the loop; `ende` after the loop, before the connection closes. Returns once
    // `anfang` has returned.
    Busfaden(const std::string& busAdresse, std::function<void(GDBusConnection*)> anfang,
             std::function<void(GDBusConnection*)> ende = {});
    Busfaden(const Busfaden&) = delete;
    Busfaden& operator=(const Busfaden&) = delete;
    // Ends the loop and the connection: the service's names are gone from the bus.
    ~Busfaden();

    // The connection, or nullptr; set before the constructor returns.
    GDBusConnection* bus() const { return bus_; }
    // Runs `was` on the thread.
    void aufrufen(std::function<void()> was);

private:
    void laufen(const std::string& adresse, const std::function<void(GDBusConnection*)>& anfang,
                const std::function<void(GDBusConnection*)>& ende);

    GMainContext* kontext_ = nullptr;
    GMainLoop* schleife_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::thread faden_;
};

}  // namespace wh::test
