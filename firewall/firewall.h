// The application firewall: is it on, may the interpreter receive connections, and releasing it with
// administrator rights. Every answer is asked of the system's firewall tool afresh.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wh::Firewall {

extern const std::string werkzeug;  // "/usr/libexec/ApplicationFirewall/socketfilterfw"

// The privileged run of the release command as this system makes it: "pkexec /bin/sh -c <command>". Answers
// whether it ran (false: cancelled, refused, failed).
bool mitPkexec(const std::string& befehl);

// How the firewall is reached: the tool that is asked and that the release command names, and the privileged run
// of that command. The shell uses the system's; a test puts in stand-ins.
struct Zugang {
    std::string werkzeug = Firewall::werkzeug;
    std::function<bool(const std::string& befehl)> privilegiert = mitPkexec;
};

// Runs the tool with exactly these arguments (no shell) and returns what it wrote to standard output and
// standard error together. Every problem, and output that is not UTF-8, gives the empty text.
std::string ausfuehren(const Zugang& zugang, const std::vector<std::string>& argumente);

// Whether the firewall is on. False where there is no tool.
bool an(const Zugang& zugang);
// Whether the interpreter may receive connections; true whenever the firewall is off.
bool freigegeben(const Zugang& zugang);
// Releases the interpreter with administrator rights; true when it is allowed afterwards. A cancelled or
// refused request gives false without asking the tool again.
bool freigeben(const Zugang& zugang);

// The decisions on the tool's text (compared lower-cased).
bool ausgabeAn(const std::string& ausgabe);
bool ausgabeErlaubt(const std::string& ausgabe);

// The texts of the release, step by step.
// `text` between single quotes for a POSIX shell, each ' inside written as '\''.
std::string shellZitat(const std::string& text);
// werkzeug --add 'php' ; werkzeug --unblockapp 'php'
std::string freigabeBefehl(const std::string& werkzeug, const std::string& php);
// Backslashes doubled first, then each " preceded by a backslash.
std::string appleScriptText(const std::string& text);
// do shell script "<command>" with administrator privileges
std::string freigabeSkript(const std::string& befehl);

}  // namespace wh::Firewall
