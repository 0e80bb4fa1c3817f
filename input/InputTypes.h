#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Console buttons: the index into a pad array. BTN_C1..BTN_C3 are combination actions and
// NONE marks an unbound physical button; neither is ever a pad index.
enum class BUTTON : int32_t {
    BTN_A = 0,
    BTN_B = 1,
    BTN_C = 2,
    BTN_X = 3,
    BTN_Y = 4,
    BTN_Z = 5,
    BTN_START = 6,
    BTN_MODE = 7,
    BTN_UP = 8,
    BTN_DOWN = 9,
    BTN_LEFT = 10,
    BTN_RIGHT = 11,
    BTN_REWIND = 12,
    BTN_C1 = 13,  // B and C
    BTN_C2 = 14,  // A and B
    BTN_C3 = 15,  // A and C
    NONE = 16
};

// Bytes of one pad array (BTN_A..BTN_REWIND); 1 pressed, 0 released. The same layout goes to
// the core, the netplay input message and each server frame.
inline constexpr int NUM_KEYS = 13;
using PadArray = std::array<uint8_t, NUM_KEYS>;

enum class InputMode : int32_t { TOUCH = 0, HANDHELD = 1 };

// "BTN_A" .. "NONE"; "" for a value outside the enumeration.
std::string_view ButtonName(BUTTON b);
