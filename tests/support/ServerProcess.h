#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vh::test {

// One of our server programs run as a child process, as scripts/run runs them: started with its
// arguments, its first line of output (the address it serves at) read, stopped with SIGTERM.
// Its standard error goes to the test's own.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // False when it did not start or printed no line within `seconds`.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               double seconds = 10);
    // SIGTERM, then waits for it: its exit code, -1 when it did not exit normally or never ran.
    int Stop();
    bool running() const { return pid_ > 0; }

    const std::string& firstLine() const { return line_; }
    // The number after the last ':' of the first line (its port); 0 when there is none.
    int port() const;

private:
    pid_t pid_ = -1;
    std::string line_;
};

}  // namespace vh::test
