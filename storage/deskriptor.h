// Owner of one file descriptor: closes it when it goes out of scope.
#pragma once

#include <unistd.h>

#include <utility>

namespace wh {

class Deskriptor {
public:
    Deskriptor() = default;
    explicit Deskriptor(int fd) : fd_(fd) {}
    Deskriptor(const Deskriptor&) = delete;
    Deskriptor& operator=(const Deskriptor&) = delete;
    Deskriptor(Deskriptor&& anderer) noexcept : fd_(std::exchange(anderer.fd_, -1)) {}
    Deskriptor& operator=(Deskriptor&& anderer) noexcept {
        if (this != &anderer) {
            schliessen();
            fd_ = std::exchange(anderer.fd_, -1);
        }
        return *this;
    }
    ~Deskriptor() { schliessen(); }

    int fd() const { return fd_; }
    bool gueltig() const { return fd_ >= 0; }
    explicit operator bool() const { return gueltig(); }

    // Closes now and reports whether the close succeeded; a later close does nothing.
    bool schliessen() {
        if (fd_ < 0) {
            return true;
        }
        const int ergebnis = ::close(std::exchange(fd_, -1));
        return ergebnis == 0;
    }

private:
    int fd_ = -1;
};

// Writes all of `laenge` bytes, going on after interrupted and partial writes. False on any other failure.
bool allesSchreiben(int fd, const char* daten, std::size_t laenge);

}  // namespace wh
