// A sign of life from the server, asked without blocking: a connection on loopback that sends a request line the
// built-in server rejects at once, before the router runs; its reply, or its close of the connection, shows that
// the server still reads its connections.
#pragma once

#include <cstdint>

#include "storage/deskriptor.h"

namespace wh {

class Lebenszeichen {
public:
    // Starts the question; nothing waits for the answer.
    explicit Lebenszeichen(std::uint16_t port);

    // Whether the server has answered by now (or the connection failed, which the server's end tells better).
    bool beantwortet();

private:
    Deskriptor sock_;
    bool gesendet_ = false;
};

}  // namespace wh
