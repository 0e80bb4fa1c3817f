/*
 * Converts between 32-bit numbers and base-36 text, both ways through CharList.
 */
#include "multiplayer/Base36.h"

std::string Base36::EncodeBase36(uint32_t value) {
    std::string digits;
    do {
        // Remainders come lowest digit first, hence the insert at the front: 71 gives "z", then
        // "1z".
        digits.insert(digits.begin(), CharList[value % 36]);
        value /= 36;
    } while (value != 0);
    return digits;
}

std::optional<uint32_t> Base36::DecodeBase36(std::string_view text) {
    // Seven digits stay below 36^7, about 7.8e10, so the 64-bit sum cannot wrap before the range
    // test.
    if (text.size() > 7) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const size_t digit = CharList.find(lower);
        if (digit == std::string_view::npos) return std::nullopt;
        value = value * 36 + digit;
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}
