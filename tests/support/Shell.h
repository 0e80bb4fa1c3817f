#pragma once

#include <string>

namespace vh::test {

struct ShellRun {
    int code = -1;       // the exit code; -1 when it did not run or did not exit normally
    std::string output;  // stdout and stderr together
};

// Runs a command line made of our own paths and options (tests only).
ShellRun Shell(const std::string& command);

}  // namespace vh::test
