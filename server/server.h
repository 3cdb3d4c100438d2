// The supervised PHP built-in web server: port choice, launch, readiness, port file, stop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "firewall/firewall.h"
#include "server/serverausgabe.h"
#include "server/startvertrag.h"
#include "storage/deskriptor.h"
#include "storage/sperre.h"
#include "storage/startport.h"

namespace wh {

// The one kind of error the shell throws: a failed server start. what() is the text for the user.
class ServerFehler : public std::runtime_error {
public:
    ServerFehler(std::string bereich, int nummer, const std::string& text)
        : std::runtime_error(text), domaene(std::move(bereich)), code(nummer) {}

    std::string domaene;  // "WH" for the server's own errors, "POSIX" when the system refused the launch
    // 1 no free port, 2 interpreter missing, 3 ended at once, 4 no answer, 5 data folder in use, 6 guard missing,
    // 7 ended after it had listened (a request ended it, as later in the run); or the errno
    int code;
};

class Prozess;

class Server {
public:
    // How long a start waits for the port to answer: 20 seconds, so that a slow machine's first start gets through.
    static constexpr std::chrono::milliseconds bereitGrenzeVorgabe{20000};

    Server() : Server(Firewall::Zugang{}) {}
    // The firewall's release state, which the interpreter's environment reports, is asked through `firewall`; a
    // start waits at most `bereitGrenze` for the port (tests of error 4 wait less).
    explicit Server(Firewall::Zugang firewall, std::chrono::milliseconds bereitGrenze = bereitGrenzeVorgabe);
    explicit Server(std::chrono::milliseconds bereitGrenze) : Server(Firewall::Zugang{}, bereitGrenze) {}
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    // Stops the server, so that no interpreter outlives its owner, and gives up the data folder.
    ~Server();

    // The port of the latest start that chose one; 0 before.
    std::uint16_t port() const { return port_; }
    // Whether a start shares the server on the LAN (all interfaces) or keeps it on loopback; made from the setting
    // "netzwerk", and changed for the next start.
    bool netzwerk() const { return netzwerk_; }
    void netzwerkSetzen(bool an) { netzwerk_ = an; }
    // The computer's name for the web application where the system gives none: the desktop's word for a computer
    // ("Computer" unless set).
    void computerWortSetzen(std::string wort) { computerWort_ = std::move(wort); }
    // What runs after every start that succeeded.
    void nachJedemStart(std::function<void()> gestartet) { gestartet_ = std::move(gestartet); }

    // Takes the data folder for this Server, for the rest of its life, unless it has it already: the lock that
    // keeps a second instance of the shell on the same data folder (the same home in a second session) from
    // running a server too. False when another process holds it; this Server then starts nothing.
    bool sperren();
    // After a failed sperren(): why the data folder's lock file cannot be used; nothing when another process holds it.
    const std::optional<std::string>& sperrfehler() const { return sperre_.fehler(); }

    // Takes the data folder (error 5 when another process holds it), stops what runs, chooses a port (free on loopback
    // and, with `netzwerk`, on all interfaces too, and with no listener on it), checks the interpreter (error 2) and
    // its guard (error 6), launches the interpreter, writes the port file and waits (at most the readiness limit) until
    // the interpreter's own processes listen on the port. When the interpreter ends because another listener took the
    // port first, the start goes on with the next candidate. Throws ServerFehler; after errors 3 and 4 the process and
    // the port file are kept until the next stop. `waehrenddessen` runs once the interpreter has been launched, before
    // the first look at the port: work done there overlaps the interpreter's own start. `gestartet` runs after every
    // start that succeeded. A reset token of the run before dies with it, but on `Neustart::nachAusfall`: the
    // supervision's restart of a server of this shell's own that ended by itself, whose reset window goes on with
    // the new server of the same run.
    enum class Neustart { vonHand, nachAusfall };
    void starten(const std::function<void()>& waehrenddessen = {}, Neustart art = Neustart::vonHand);
    // Ends the interpreter and every process of its group, waiting without a time limit, and removes the port
    // file. A Server that never took the data folder has started nothing and leaves the port file, which is then
    // another instance's, alone. Never fails.
    void stoppen();
    bool laeuft() const;

    // Counts the launches of the interpreter: each one is a run of its own.
    std::uint64_t lauf() const { return lauf_; }
    // Whether the interpreter of the current run has ended by itself (no stoppen() ended it).
    bool vonSelbstBeendet() const;
    // How the interpreter of the current run ended, for the log: "Code 1" for an exit status, "Signal 9" for a
    // signal; empty while it runs.
    std::string ende() const;
    // A descriptor that turns readable once the interpreter of the current run has ended; see Prozess::endeMelder.
    Deskriptor endeMelder() const;
    // Whether the interpreter has used up its descriptors, so that it accepts no more connections.
    bool erschoepft() const;
    // The files of the data folder that the latest start could not write (the port file, the starter log), each with
    // the errno of its failure; the server runs all the same.
    const std::vector<std::pair<std::string, int>>& schreibfehler() const { return schreibfehler_; }
    // Reads what the interpreter of the current run has written so far: its standard error goes into a pipe
    // whose writes never block it (a full pipe drops lines), so it is read at each look at the server and after
    // its end.
    void ausgabeLesen();
    // From that output: the address of the connection that the interpreter accepted last and had not closed.
    std::optional<std::string> letzteVerbindung() const { return ausgabe_.letzteVerbindung(); }

private:
    void anhalten(Neustart art);
    // One launch and its readiness wait on the chosen port: true when the interpreter listens, false when it
    // ended while another listener holds the port.
    bool einmalStarten(const std::function<void()>& waehrenddessen);
    // Waits until the started interpreter listens on the port: true then, false when it ended while another
    // process held the port; throws when it ended otherwise or did not listen in time.
    bool bereitAbwarten();

    std::uint16_t port_ = 0;
    bool netzwerk_;
    std::string computerWort_ = "Computer";
    std::function<void()> gestartet_;
    std::chrono::milliseconds bereitGrenze_;
    std::unique_ptr<Prozess> prozess;
    std::vector<std::pair<std::string, int>> schreibfehler_;
    Deskriptor ausgabeRohr_;
    Serverausgabe ausgabe_;
    Firewall::Zugang firewall_;
    Sperre sperre_;
    bool besitzer_ = false;
    std::uint64_t lauf_ = 0;
    // Whether the starter log already says that the interpreter runs without its narrow view.
    bool ohneEinsperrungGemeldet_ = false;
};

// Gathers the launch inputs now, in the order the contract asks for them: firewall state (only while sharing is
// on, asked through `firewall`), LAN addresses, device identifier, computer name, the setting `vertrieb`.
// `computerWort` is the computer's name where the system gives none.
Starteingaben starteingabenSammeln(std::uint16_t port, bool netzwerk, const Firewall::Zugang& firewall,
                                   const std::string& computerWort);

// The text of error 5: the data folder is in use by another running instance.
std::string datenordnerBelegt();

// Whether the port cannot be bound on 127.0.0.1.
bool portBelegt(std::uint16_t port);
// Whether the port cannot be bound on all interfaces (0.0.0.0): it is taken on some address of the machine.
bool portBelegtAufAllen(std::uint16_t port);
// Whether a connection to 127.0.0.1 on the port succeeds.
bool portAntwortet(std::uint16_t port);

// The first of the 40 candidates from `start` upward that `belegt` calls free. Candidates end at 65535; port 0
// is never a candidate, because binding it always succeeds and says nothing about the port the server gets.
std::optional<std::uint16_t> portWaehlen(std::uint16_t start, const std::function<bool(std::uint16_t)>& belegt);

}  // namespace wh
