/*
 * Runs a command line through popen, reads its merged output to the end and only then collects the
 * exit code with pclose.
 */
#include "tests/support/Shell.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace vh::test {

ShellRun Shell(const std::string& command) {
    ShellRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace vh::test
