// The release command's quoting under any interpreter path.
//
// A path (any bytes but NUL, which no path and no shell argument can hold) is quoted as the release does it and
// handed to the real /bin/sh: printf '%s' with the quoted path must print exactly the path, and the whole release
// command, run with printf standing in for the firewall tool, must give the tool exactly the four arguments
// --add <path> --unblockapp <path>. The AppleScript escaping must read back to the command: a string literal
// parser that knows only the escapes \\ and \" ends at the closing quote and yields the command unchanged.
#include <fuzzer/FuzzedDataProvider.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "firewall/firewall.h"
#include "fuzz/pruefen.h"

extern char** environ;

namespace {

using wh::fuzz::pruefen;

// What `/bin/sh -c befehl` writes to its standard output; nothing when it could not run or did not exit with 0.
std::optional<std::string> shellAusgabe(const std::string& befehl) {
    int enden[2];
    if (::pipe(enden) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_adddup2(&aktionen, enden[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&aktionen, enden[0]);
    posix_spawn_file_actions_addclose(&aktionen, enden[1]);
    char sh[] = "/bin/sh";
    char c[] = "-c";
    std::string text = befehl;
    char* argv[] = {sh, c, text.data(), nullptr};
    pid_t pid = -1;
    const int fehler = posix_spawn(&pid, "/bin/sh", &aktionen, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&aktionen);
    ::close(enden[1]);
    std::string ausgabe;
    char puffer[4096];
    for (;;) {
        const ssize_t n = ::read(enden[0], puffer, sizeof puffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        ausgabe.append(puffer, static_cast<std::size_t>(n));
    }
    ::close(enden[0]);
    if (fehler != 0) {
        return std::nullopt;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return ausgabe;
}

// The text of an AppleScript string literal that starts at `anfang` (just after its opening quote), with the
// escapes \\ and \" undone, and the position after its closing quote; nothing when it never closes.
std::optional<std::pair<std::string, std::size_t>> literalLesen(const std::string& quelle, std::size_t anfang) {
    std::string text;
    for (std::size_t i = anfang; i < quelle.size(); ++i) {
        if (quelle[i] == '"') {
            return std::make_pair(text, i + 1);
        }
        if (quelle[i] == '\\') {
            if (i + 1 >= quelle.size() || (quelle[i + 1] != '\\' && quelle[i + 1] != '"')) {
                return std::nullopt;
            }
            ++i;
        }
        text += quelle[i];
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    FuzzedDataProvider eingabe(daten, groesse);
    const std::string pfad = eingabe.ConsumeRemainingBytesAsString();
    if (pfad.find('\0') != std::string::npos) {
        return 0;
    }

    const std::string zitat = wh::Firewall::shellZitat(pfad);
    const auto gedruckt = shellAusgabe("printf '%s' " + zitat);
    pruefen(gedruckt == pfad, "the shell receives exactly the quoted path", pfad, gedruckt.value_or("<kein Lauf>"));

    // printf '%s\0' stands in for the tool: it prints each argument it receives, ended by NUL.
    const std::string befehl = wh::Firewall::freigabeBefehl("printf '%s\\0'", pfad);
    const std::string erwartet = std::string("--add") + '\0' + pfad + '\0' + "--unblockapp" + '\0' + pfad + '\0';
    const auto argumente = shellAusgabe(befehl);
    pruefen(argumente == erwartet, "the release command gives the tool exactly its arguments", befehl,
            argumente.value_or("<kein Lauf>"));

    const std::string skript = wh::Firewall::freigabeSkript(befehl);
    const std::string anfang = "do shell script \"";
    const std::string ende = " with administrator privileges";
    pruefen(skript.compare(0, anfang.size(), anfang) == 0, "the script starts with the command's literal", skript);
    const auto literal = literalLesen(skript, anfang.size());
    pruefen(literal.has_value(), "the command's literal is well formed and closes", skript);
    pruefen(literal->first == befehl, "the literal reads back to the command", befehl, literal->first);
    pruefen(skript.substr(literal->second) == ende, "the literal closes just before the privileges clause", skript);
    return 0;
}
