/*
 * Runs checks as the account nobody, either through external programs or in a forked child that
 * changes its own ids and sends a text back through a pipe. ohneZweitesKonto has to be asked
 * first, as the other two functions take root rights and the account's existence as given.
 */
#include "helfer/konto.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "helfer/programm.h"

namespace wh::test {

namespace {

const passwd* zweitesKonto() {
    return ::getpwnam("nobody");
}

}  // namespace

std::optional<std::string> ohneZweitesKonto() {
    if (::geteuid() != 0) {
        return "the test does not run as root";
    }
    if (zweitesKonto() == nullptr) {
        return "there is no account nobody";
    }
    return std::nullopt;
}

bool zweitesKontoLiest(const std::string& pfad) {
    const passwd* konto = zweitesKonto();
    const auto ergebnis = befehl({"setpriv", "--reuid=" + std::to_string(konto->pw_uid),
                                  "--regid=" + std::to_string(konto->pw_gid), "--clear-groups", "--", "cat", pfad});
    // A failed change of account gives false as well, just like a file that cannot be read.
    return ergebnis && WIFEXITED(ergebnis->status) && WEXITSTATUS(ergebnis->status) == 0;
}

std::string alsZweitesKonto(const std::function<std::string()>& lauf) {
    const passwd* konto = zweitesKonto();
    const uid_t uid = konto->pw_uid;
    const gid_t gid = konto->pw_gid;
    int rohr[2];
    if (::pipe2(rohr, O_CLOEXEC) != 0) {
        return "pipe: " + std::string(std::strerror(errno));
    }
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(rohr[0]);
        std::string antwort;
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. Setting real, effective and saved ids together leaves no way back to root.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
            antwort = "the account could not be changed: " + std::string(std::strerror(errno));
        } else {
            antwort = lauf();
        }
        // write may take only part of the text, so the loop continues where it stopped.
        for (std::size_t geschrieben = 0; geschrieben < antwort.size();) {
            const ssize_t n = ::write(rohr[1], antwort.data() + geschrieben, antwort.size() - geschrieben);
            if (n <= 0) {
                break;
            }
            geschrieben += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(rohr[1]);
    std::string antwort;
    char puffer[4096];
    // Reading comes before waitpid: an answer larger than the pipe's buffer would otherwise block
    // the child while the parent waits for it. The end is seen only because the parent has closed
    // its own write end.
    for (ssize_t n; (n = ::read(rohr[0], puffer, sizeof puffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        antwort.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(rohr[0]);
    if (kind > 0) {
        ::waitpid(kind, nullptr, 0);
    }
    return kind < 0 ? "fork: " + std::string(std::strerror(errno)) : antwort;
}

}  // namespace wh::test
