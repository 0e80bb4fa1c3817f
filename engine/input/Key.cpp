/*
 * Translates between key codes and control names through one table indexed by the numeric value of
 * Key. A code becomes a name by direct lookup, and a name becomes a code by a linear search that
 * ignores case. The order of the names must therefore follow the order of the enum; the
 * static_assert compares only the counts, so two swapped names would still compile.
 */
#include "engine/input/Key.h"

#include <iterator>

#include "common/Strings.h"
#include "engine/input/ControlPath.h"

namespace engine {

namespace {

// clang-format off
constexpr std::string_view kNames[] = {
    "",
    "space", "enter", "tab", "backquote", "quote", "semicolon", "comma", "period", "slash", "backslash",
    "leftBracket", "rightBracket", "minus", "equals",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z",
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "leftShift", "rightShift", "leftAlt", "rightAlt", "leftCtrl", "rightCtrl", "leftMeta", "rightMeta",
    "contextMenu", "escape",
    "leftArrow", "rightArrow", "upArrow", "downArrow",
    "backspace", "pageDown", "pageUp", "home", "end", "insert", "delete",
    "capsLock", "numLock", "printScreen", "scrollLock", "pause",
    "numpadEnter", "numpadDivide", "numpadMultiply", "numpadPlus", "numpadMinus", "numpadPeriod",
    "numpadEquals",
    "numpad0", "numpad1", "numpad2", "numpad3", "numpad4", "numpad5", "numpad6", "numpad7", "numpad8",
    "numpad9",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
};
// clang-format on
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count), "one name per key");

}  // namespace

std::string_view KeyControlName(Key key) {
    auto i = static_cast<size_t>(key);
    // The bound check covers values cast from outside the enum, which give an empty name.
    return i < std::size(kNames) ? kNames[i] : std::string_view{};
}

Key KeyFromControlName(std::string_view name) {
    if (name.empty()) return Key::None;
    // Starts at 1 because slot 0 holds the empty name, which stands for no key.
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (common::EqualsNoCase(kNames[i], name)) return static_cast<Key>(i);
    return Key::None;
}

}  // namespace engine
