#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// One lockstep frame step from the match server: the pad arrays (13 bytes) that apply from its
// frame on; none for a player whose input did not change.
struct FrameInfo {
    int32_t status = 0;  // not read by the emulation thread
    std::optional<std::vector<uint8_t>> input1;
    std::optional<std::vector<uint8_t>> input2;
};
