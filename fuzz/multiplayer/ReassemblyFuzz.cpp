// Frame reassembly gives the same messages, and fails the same way, however the stream is cut.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "multiplayer/FrameReassembler.h"

namespace {

struct Outcome {
    bool ok;
    std::vector<SocketMessage> messages;
};

bool Same(const Outcome& a, const Outcome& b) {
    if (a.ok != b.ok || a.messages.size() != b.messages.size()) return false;
    for (size_t i = 0; i < a.messages.size(); ++i) {
        const auto &x = a.messages[i], &y = b.messages[i];
        if (x.groupId != y.groupId || x.command != y.command || x.buffer != y.buffer) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    static FrameReassembler whole, cut;  // the 1 MiB buffers are allocated once

    whole.Reset();
    Outcome a{true, {}};
    a.ok = whole.Feed(stream, a.messages);

    cut.Reset();
    Outcome b{true, {}};
    std::minstd_rand rng(data[0]);
    const size_t maxPiece = 1 + (data[0] % 64);
    for (size_t at = 0; b.ok && at < stream.size();) {
        const size_t piece = 1 + rng() % maxPiece;
        b.ok = cut.Feed(stream.substr(at, piece), b.messages);
        at += piece;
    }
    // A failure before the end stops the cut feed early; the whole feed stopped at the same
    // frame.
    if (!Same(a, b)) std::abort();
    for (const auto& m : a.messages)
        if (m.groupId < 0 || m.groupId > 3 || m.command < 0 || m.command > 31) std::abort();
    return 0;
}
