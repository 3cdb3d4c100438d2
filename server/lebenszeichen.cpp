/*
 * Connects to the loopback port without blocking, sends a few bytes once the connection stands and
 * looks for a reaction. The constructor starts this and repeated calls of beantwortet carry it on,
 * each polling with a timeout of zero.
 */
#include "server/lebenszeichen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string_view>

namespace wh {

namespace {

// Not a request line: PHP's server closes the connection on reading it and logs nothing but to its null output.
constexpr std::string_view frage = "x\r\n\r\n";

}  // namespace

Lebenszeichen::Lebenszeichen(std::uint16_t port)
    : sock_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    if (!sock_) {
        return;
    }
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock_.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0) {
        gesendet_ = ::send(sock_.fd(), frage.data(), frage.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frage.size());
    } else if (errno != EINPROGRESS) {
        sock_.schliessen();
    }
}

bool Lebenszeichen::beantwortet() {
    if (!sock_) {
        return true;
    }
    // Writability matters only until the bytes are sent: it tells that the connect has finished.
    pollfd p{sock_.fd(), static_cast<short>(POLLIN | (gesendet_ ? 0 : POLLOUT)), 0};
    if (::poll(&p, 1, 0) <= 0) {
        return false;
    }
    // Tested before writability, because a refused connect can report both and must not lead to a
    // send.
    if ((p.revents & (POLLERR | POLLHUP | POLLIN)) != 0) {
        return true;
    }
    if (!gesendet_ && (p.revents & POLLOUT) != 0) {
        gesendet_ = ::send(sock_.fd(), frage.data(), frage.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frage.size());
        // Bytes just sent still await their reply; a failed send counts as answered.
        return !gesendet_;
    }
    return false;
}

}  // namespace wh
