/*
 * Translates between SDL scancodes and the engine's keys, in both directions, from the one list of
 * pairs in kKeys. The list is expanded once into two arrays, one indexed by scancode and one by
 * key, so a lookup is a range check and an array read. The directions are not exact inverses,
 * since two scancodes can share a key and the way back gives only the one listed first.
 */
#include "engine/desktop/KeyMap.h"

#include <SDL_scancode.h>

#include <array>
#include <utility>

namespace engine::desktop {

namespace {

// clang-format off
constexpr std::pair<SDL_Scancode, Key> kKeys[] = {
    {SDL_SCANCODE_SPACE, Key::Space}, {SDL_SCANCODE_RETURN, Key::Enter}, {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_GRAVE, Key::Backquote}, {SDL_SCANCODE_APOSTROPHE, Key::Quote},
    {SDL_SCANCODE_SEMICOLON, Key::Semicolon}, {SDL_SCANCODE_COMMA, Key::Comma},
    {SDL_SCANCODE_PERIOD, Key::Period}, {SDL_SCANCODE_SLASH, Key::Slash},
    {SDL_SCANCODE_BACKSLASH, Key::Backslash}, {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket}, {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equals},
    {SDL_SCANCODE_A, Key::A}, {SDL_SCANCODE_B, Key::B}, {SDL_SCANCODE_C, Key::C}, {SDL_SCANCODE_D, Key::D},
    {SDL_SCANCODE_E, Key::E}, {SDL_SCANCODE_F, Key::F}, {SDL_SCANCODE_G, Key::G}, {SDL_SCANCODE_H, Key::H},
    {SDL_SCANCODE_I, Key::I}, {SDL_SCANCODE_J, Key::J}, {SDL_SCANCODE_K, Key::K}, {SDL_SCANCODE_L, Key::L},
    {SDL_SCANCODE_M, Key::M}, {SDL_SCANCODE_N, Key::N}, {SDL_SCANCODE_O, Key::O}, {SDL_SCANCODE_P, Key::P},
    {SDL_SCANCODE_Q, Key::Q}, {SDL_SCANCODE_R, Key::R}, {SDL_SCANCODE_S, Key::S}, {SDL_SCANCODE_T, Key::T},
    {SDL_SCANCODE_U, Key::U}, {SDL_SCANCODE_V, Key::V}, {SDL_SCANCODE_W, Key::W}, {SDL_SCANCODE_X, Key::X},
    {SDL_SCANCODE_Y, Key::Y}, {SDL_SCANCODE_Z, Key::Z},
    {SDL_SCANCODE_1, Key::Digit1}, {SDL_SCANCODE_2, Key::Digit2}, {SDL_SCANCODE_3, Key::Digit3},
    {SDL_SCANCODE_4, Key::Digit4}, {SDL_SCANCODE_5, Key::Digit5}, {SDL_SCANCODE_6, Key::Digit6},
    {SDL_SCANCODE_7, Key::Digit7}, {SDL_SCANCODE_8, Key::Digit8}, {SDL_SCANCODE_9, Key::Digit9},
    {SDL_SCANCODE_0, Key::Digit0},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_LALT, Key::LeftAlt}, {SDL_SCANCODE_RALT, Key::RightAlt},
    {SDL_SCANCODE_LCTRL, Key::LeftCtrl}, {SDL_SCANCODE_RCTRL, Key::RightCtrl},
    {SDL_SCANCODE_LGUI, Key::LeftMeta}, {SDL_SCANCODE_RGUI, Key::RightMeta},
    {SDL_SCANCODE_APPLICATION, Key::ContextMenu}, {SDL_SCANCODE_ESCAPE, Key::Escape},
    {SDL_SCANCODE_LEFT, Key::LeftArrow}, {SDL_SCANCODE_RIGHT, Key::RightArrow},
    {SDL_SCANCODE_UP, Key::UpArrow}, {SDL_SCANCODE_DOWN, Key::DownArrow},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_PAGEUP, Key::PageUp}, {SDL_SCANCODE_HOME, Key::Home}, {SDL_SCANCODE_END, Key::End},
    {SDL_SCANCODE_INSERT, Key::Insert}, {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_CAPSLOCK, Key::CapsLock}, {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock},
    {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen}, {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock},
    {SDL_SCANCODE_PAUSE, Key::Pause},
    {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter}, {SDL_SCANCODE_KP_DIVIDE, Key::NumpadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, Key::NumpadMultiply}, {SDL_SCANCODE_KP_PLUS, Key::NumpadPlus},
    {SDL_SCANCODE_KP_MINUS, Key::NumpadMinus}, {SDL_SCANCODE_KP_PERIOD, Key::NumpadPeriod},
    {SDL_SCANCODE_KP_EQUALS, Key::NumpadEquals},
    {SDL_SCANCODE_KP_0, Key::Numpad0}, {SDL_SCANCODE_KP_1, Key::Numpad1}, {SDL_SCANCODE_KP_2, Key::Numpad2},
    {SDL_SCANCODE_KP_3, Key::Numpad3}, {SDL_SCANCODE_KP_4, Key::Numpad4}, {SDL_SCANCODE_KP_5, Key::Numpad5},
    {SDL_SCANCODE_KP_6, Key::Numpad6}, {SDL_SCANCODE_KP_7, Key::Numpad7}, {SDL_SCANCODE_KP_8, Key::Numpad8},
    {SDL_SCANCODE_KP_9, Key::Numpad9},
    {SDL_SCANCODE_F1, Key::F1}, {SDL_SCANCODE_F2, Key::F2}, {SDL_SCANCODE_F3, Key::F3}, {SDL_SCANCODE_F4, Key::F4},
    {SDL_SCANCODE_F5, Key::F5}, {SDL_SCANCODE_F6, Key::F6}, {SDL_SCANCODE_F7, Key::F7}, {SDL_SCANCODE_F8, Key::F8},
    {SDL_SCANCODE_F9, Key::F9}, {SDL_SCANCODE_F10, Key::F10}, {SDL_SCANCODE_F11, Key::F11},
    {SDL_SCANCODE_F12, Key::F12},
    // The Android back key is the game's Escape.
    {SDL_SCANCODE_AC_BACK, Key::Escape},
};
// clang-format on

struct Tables {
    // Indexed by scancode; a slot that no pair names holds Key::None.
    std::array<Key, SDL_NUM_SCANCODES> toKey{};
    // Indexed by key, so each key used in kKeys must have a value below Key::Count, or the
    // constructor would write past the end.
    std::array<int, static_cast<size_t>(Key::Count)> toScancode{};
    Tables() {
        // Empty braces give the key whose value is 0; the fill makes the default None without
        // relying on its number.
        toKey.fill(Key::None);
        // This value also marks a key as not yet set for the test in the loop, so the fill has to
        // come first.
        toScancode.fill(SDL_SCANCODE_UNKNOWN);
        for (auto [sc, key] : kKeys) {
            // Written without a test, unlike the other direction: the back key's slot gets
            // Key::Escape here, while toScancode for Escape keeps SDL_SCANCODE_ESCAPE from the
            // earlier pair.
            toKey[sc] = key;
            // The first scancode of a key wins (Escape over the back key).
            if (toScancode[static_cast<size_t>(key)] == SDL_SCANCODE_UNKNOWN)
                toScancode[static_cast<size_t>(key)] = sc;
        }
    }
};

const Tables& T() {
    // Built on the first call, once even if several threads arrive together, and constant from
    // then on.
    static const Tables t;
    return t;
}

}  // namespace

Key KeyFromScancode(int scancode) {
    // The negative test matters because the cast below would turn -1 into a huge index;
    // SDL_NUM_SCANCODES itself is one past the last slot.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return Key::None;
    return T().toKey[static_cast<size_t>(scancode)];
}

int ScancodeFromKey(Key key) {
    // Relies on None ordering below the real keys and Count above them. A key within the range
    // that kKeys does not list also gives SDL_SCANCODE_UNKNOWN, from the table's fill.
    if (key <= Key::None || key >= Key::Count) return SDL_SCANCODE_UNKNOWN;
    return T().toScancode[static_cast<size_t>(key)];
}

}  // namespace engine::desktop
