/*
 * Runs a program as a child process and waits for its first line of output, which marks it as
 * ready and holds the port. Start stops any earlier child first, so one object owns at most one
 * process, and the destructor stops the last.
 */
#include "tests/support/ServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace vh::test {

ServerProcess::~ServerProcess() {
    Stop();
}

bool ServerProcess::Start(const std::string& program, const std::vector<std::string>& args,
                          double seconds) {
    Stop();
    line_.clear();
    int out[2];
    if (::pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return false;
    }
    pid_ = pid;
    // One deadline covers the whole line, not each byte.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool gotLine = false;
    while (!gotLine) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char c;
        // End of file can arrive only because the parent closed its own write end after the spawn.
        if (::read(out[0], &c, 1) != 1) break;  // closed: the program ended
        if (c == '\n')
            gotLine = true;
        else
            line_ += c;
    }
    // The rest of its output is not read; it goes nowhere once the pipe is closed.
    ::close(out[0]);
    // A timeout or an early exit leaves no child behind, though line_ keeps the partial text.
    if (!gotLine) {
        Stop();
        return false;
    }
    return true;
}

int ServerProcess::Stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, 0);
    // Reset so that a second Stop returns -1 without signalling an old process id.
    pid_ = -1;
    // A program that dies from the signal instead of exiting also gives -1.
    if (done <= 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int ServerProcess::port() const {
    const auto colon = line_.rfind(':');
    if (colon == std::string::npos) return 0;
    return std::atoi(line_.c_str() + colon + 1);
}

}  // namespace vh::test
