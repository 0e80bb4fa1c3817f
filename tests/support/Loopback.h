#pragma once

namespace vh::test {

// A TCP socket listening on 127.0.0.1 at a free port; -1 when none could be opened.
int ListenOnLoopback(int backlog, int& port);

}  // namespace vh::test
