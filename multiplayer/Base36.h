#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Room and host codes in base 36 (digits, then lower-case letters).
struct Base36 {
    static constexpr std::string_view CharList = "0123456789abcdefghijklmnopqrstuvwxyz";

    // 0 gives "0", 35 "z", 36 "10"; at most 7 characters.
    static std::string EncodeBase36(uint32_t value);
    // Either case; the empty text is 0. None for a character outside the alphabet, more than 7
    // characters, or a value above 2^32 - 1.
    static std::optional<uint32_t> DecodeBase36(std::string_view text);
};
