#pragma once

#include <cstdint>
#include <string>

// The lobby's answer (its `data` record): the match server to connect to and the token of the
// login there. The backend client fills it; the session hub connects with it.
struct LoobyDataResult {
    std::string domain;  // host name or address of the match server
    int32_t port = 0;
    std::string token;        // access code of the match-server login
    int64_t expiredTime = 0;  // carried, never read

    // A server and a token to use: a host, a TCP port and a token.
    bool IsUsable() const {
        return !domain.empty() && port >= 1 && port <= 65535 && !token.empty();
    }
};
