#pragma once

#include <string_view>

namespace engine {

// Keyboard keys by their position on a US layout. Each has a control on the keyboard whose name
// is what control paths use ("<Keyboard>/a", "<Keyboard>/8", "<Keyboard>/leftArrow").
// clang-format off
enum class Key {
    None = 0,
    Space, Enter, Tab, Backquote, Quote, Semicolon, Comma, Period, Slash, Backslash,
    LeftBracket, RightBracket, Minus, Equals,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
    LeftShift, RightShift, LeftAlt, RightAlt, LeftCtrl, RightCtrl, LeftMeta, RightMeta,
    ContextMenu, Escape,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    Backspace, PageDown, PageUp, Home, End, Insert, Delete,
    CapsLock, NumLock, PrintScreen, ScrollLock, Pause,
    NumpadEnter, NumpadDivide, NumpadMultiply, NumpadPlus, NumpadMinus, NumpadPeriod, NumpadEquals,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on

// The control name of a key ("space", "a", "1", "leftArrow"); "" for None and Count.
std::string_view KeyControlName(Key key);
// The key whose control name is `name` (case-insensitive); Key::None when there is none.
Key KeyFromControlName(std::string_view name);

}  // namespace engine
