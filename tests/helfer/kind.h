// A child process for the tests that start a program themselves (an interpreter, a server) rather than through the
// shell's own process code.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wh::test {

// A child process in its own process group, ended with SIGTERM and reaped when the owner goes.
class Kind {
public:
    Kind(const std::vector<std::string>& argumente, const std::vector<std::string>& umgebung,
         const std::filesystem::path& ordner, int ausgabe = -1) {
        std::vector<char*> argv;
        for (const auto& a : argumente) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& e : umgebung) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (ausgabe >= 0) {
                dup2(ausgabe, STDOUT_FILENO);
                dup2(ausgabe, STDERR_FILENO);
            }
            if (chdir(ordner.c_str()) == 0) {
                execve(argv[0], argv.data(), envp.data());
            }
            _exit(127);
        }
        // Set here as well, so that the group exists even if the owner ends it before the child ran.
        if (pid_ > 0) {
            setpgid(pid_, pid_);
        }
    }
    Kind(const Kind&) = delete;
    Kind& operator=(const Kind&) = delete;
    ~Kind() {
        if (pid_ > 0 && !beendet_) {
            kill(-pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool laeuft() {
        if (pid_ <= 0 || beendet_) {
            return false;
        }
        beendet_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return !beendet_;
    }
    // Waits for the end of a short-lived child; its exit status, or -1.
    int warten() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        beendet_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool beendet_ = false;
};

}  // namespace wh::test
