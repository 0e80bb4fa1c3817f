// Input-action sets in their JSON form, as the play controls build theirs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/InputAction.h"
#include "fuzz/FuzzSupport.h"

// Builds an action set from the bytes; a refusal must give a reason, and the maps of an accepted
// set must be found by name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vh::fuzz::DataDir();
    std::string error;
    auto asset = engine::InputActionAsset::FromJson(vh::fuzz::Text(data, size), &error);
    if (!asset) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& map : asset->actionMaps()) {
        if (!map) __builtin_trap();
        // Only null traps, so two maps sharing a name may resolve to either.
        if (asset->FindActionMap(map->name()) == nullptr) __builtin_trap();
    }
    return 0;
}
