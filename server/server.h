// The supervised PHP built-in web server: port choice, launch, readiness, port file, stop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace wh {

inline constexpr const char* appVersion = "1.4.0";

// The one kind of error the shell throws: a failed server start. what() is the text for the user.
class ServerFehler : public std::runtime_error {
public:
    ServerFehler(std::string domaene, int code, const std::string& text)
        : std::runtime_error(text), domaene(std::move(domaene)), code(code) {}

    std::string domaene;  // "WH" for the server's own errors, "POSIX" when the system refused the launch
    int code;             // 1 no free port, 2 interpreter missing, 3 ended at once, 4 no answer; or the errno
};

class Prozess;

class Server {
public:
    Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    // Stops the server, so that no interpreter outlives its owner.
    ~Server();

    std::uint16_t port = 0;
    bool netzwerk;

    // Stops what runs, chooses a port, launches the interpreter, writes the port file and waits (at most 20
    // seconds) until the port answers. Throws ServerFehler; after errors 3 and 4 the process and the port file
    // are kept until the next stop. `waehrenddessen` runs once the interpreter has been launched, before the
    // first look at the port: work done there overlaps the interpreter's own start.
    void starten(const std::function<void()>& waehrenddessen = {});
    // Ends the interpreter and every process of its group, waiting without a time limit, and removes the port
    // file. Never fails.
    void stoppen();
    bool laeuft() const;

private:
    std::unique_ptr<Prozess> prozess;
};

// Whether the port cannot be bound on 127.0.0.1.
bool portBelegt(std::uint16_t port);
// Whether a connection to 127.0.0.1 on the port succeeds.
bool portAntwortet(std::uint16_t port);

// The start port of the setting's text: a decimal number 0–65535, optionally with "+" ("-" only for zero);
// anything else gives 8765.
std::uint16_t startPort(const std::string& einstellung);

// The first of the 40 candidates from `start` upward that `belegt` calls free. Candidates end at 65535; port 0
// is never a candidate, because binding it always succeeds and says nothing about the port the server gets.
std::optional<std::uint16_t> portWaehlen(std::uint16_t start, const std::function<bool(std::uint16_t)>& belegt);

}  // namespace wh
