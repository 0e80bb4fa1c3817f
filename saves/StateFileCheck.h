#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether bytes from outside (a cloud copy) are a save state the core would load for a title of
// the bundle: a state file of the core's format, whole and unchanged, written for that title's
// packaged ROM image. The store asks this before a file from outside takes a slot's place.
class StateFileCheck {
public:
    // Larger than any state file the core writes.
    static constexpr size_t kMaxStateFileBytes = 1 << 20;

    // True when `bytes` decode as a state file of title `titleIndex` (0-based); otherwise
    // false with *why (when given) saying what is wrong in a few words.
    static bool IsStateOfTitle(std::string_view bytes, int titleIndex, std::string* why = nullptr);
};
