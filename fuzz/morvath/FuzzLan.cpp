// The local-network peer's byte stream as a host or a guest receives it: framing, handshake,
// HELLO, SYNC (an LZ4 state, run on the machine when adopted), INPUT, PAUSE, RESUME, QUIT.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/morvath/FuzzMachine.h"
#include "platform/morvath/Lan.h"
#include "platform/morvath/Machine.h"

namespace {
struct Host : morvath::LanHost {
    void LanSnapshot(uint8_t* state) override {
        for (size_t i = 0; i < morvath::kStateSize; ++i) state[i] = static_cast<uint8_t>(i * 7);
    }
    void LanApply(const uint8_t* state) override {
        std::vector<uint8_t> copy(state, state + morvath::kStateSize);
        morvath::fuzz::RunState(copy.data());
    }
    void LanDialog(int, const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    static morvath::Lan lan(host);
    if (size < 1) return 0;
    const bool asHost = data[0] & 1;
    const size_t chunk = 1 + (data[0] >> 1) * 16;
    lan.ReceiveForTesting(asHost, morvath::fuzz::TestRomId(), data + 1, size - 1, chunk);
    return 0;
}
