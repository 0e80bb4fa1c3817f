// The configuration files: "config.txt" and the controller-mapping presets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backend/CorvaneReplies.h"

namespace r = corvane_replies;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    r::ReadRegionList(text);
    if (r::IsUsableControllerMapping(text)) {
        // What is accepted is a JSON object with an "Android" object of objects.
        auto doc = r::ParseJson(text);
        if (!doc || !doc->is_object()) __builtin_trap();
        auto it = doc->find("Android");
        if (it == doc->end() || !it->is_object()) __builtin_trap();
        for (const auto& preset : *it)
            if (!preset.is_object()) __builtin_trap();
    }
    return 0;
}
