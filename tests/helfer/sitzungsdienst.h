// A service of the desktop that a test stands in for on a session bus: one object under a well-known name, on a
// connection and a thread of its own, so that it answers while the test waits. Each call is answered by the test's
// function and recorded; the test emits the service's signals.
#pragma once

#include <glib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wh::test {

class Busdienst {
public:
    // Answers a call with the reply's parameters (a floating tuple; nullptr for none), on the service's thread.
    using Antwort = std::function<GVariant*(const std::string& methode, GVariant* parameter)>;

    // `xml`: the introspection data of the object's interfaces. Returns once the name is owned, or could not be.
    Busdienst(const std::string& busAdresse, const std::string& name, const std::string& pfad, const std::string& xml,
              Antwort antwort);
    Busdienst(const Busdienst&) = delete;
    Busdienst& operator=(const Busdienst&) = delete;
    // Its connection closes: the name is gone from the bus.
    ~Busdienst();

    bool bereit() const;
    // The calls so far: the method and its parameters as GVariant prints them.
    struct Aufruf {
        std::string methode;
        std::string parameter;
    };
    std::vector<Aufruf> aufrufe() const;
    // Waits until a call of `methode` has come that was not among the first `bekannt` calls; answers its index.
    std::optional<std::size_t> aufrufAbwarten(const std::string& methode, std::size_t bekannt = 0,
                                              std::chrono::milliseconds grenze = std::chrono::seconds(60)) const;
    // Emits a signal of the object to every listener (`parameter` floating).
    void signal(const std::string& schnittstelle, const std::string& name, GVariant* parameter);

private:
    struct Zustand;
    std::shared_ptr<Zustand> zustand_;
};

}  // namespace wh::test
