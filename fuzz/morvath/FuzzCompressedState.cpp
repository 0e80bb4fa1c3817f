// Compressed machine states as they arrive from a peer or a server: one LZ4 block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/morvath/FuzzMachine.h"
#include "platform/morvath/Machine.h"
#include "platform/morvath/StateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> state(morvath::kStateSize);
    if (morvath::DecodeCompressedState(data, size, state.data()))
        morvath::fuzz::RunState(state.data());
    return 0;
}
