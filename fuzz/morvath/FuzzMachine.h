#pragma once

#include <cstdint>

namespace morvath::fuzz {

// The ROM id of the built-in test ROM that fuzzed states run on.
uint32_t TestRomId();
// Runs a few frames of a decoded state and draws it: any state must run without faults.
void RunState(uint8_t* state);

}  // namespace morvath::fuzz
