// What PHP's built-in server writes to its standard error, read for the supervision: whether it got as far as
// listening, and the connection it accepted last and has not closed, which is the one a crash of the server names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wh {

class Serverausgabe {
public:
    // Takes the next piece of the output, in any split; only whole lines count.
    void aufnehmen(std::string_view stueck);
    // Whether the server said that it listens ("… Development Server (http://…) started").
    bool gelauscht() const { return gelauscht_; }
    // The address (without the port) of the connection that was accepted last and is still open; nothing when
    // none is.
    std::optional<std::string> letzteVerbindung() const;

private:
    void zeile(std::string_view text);

    std::string rest_;
    bool gelauscht_ = false;
    // Open connections as "address:port", oldest first.
    std::vector<std::string> offen_;
};

}  // namespace wh
