#pragma once

#include <string>
#include <vector>

// The platform's share sheet for a text (a "text/plain" send). The desktop has none: it keeps
// what it was given, in order, for whoever asks.
class ShareSheet {
public:
    static void ShareText(const std::string& text);
    static std::vector<std::string> Shared();
    static void ResetForTesting();
};
