#pragma once

#include "engine/input/Key.h"

namespace engine::desktop {

// SDL scancodes (positions on a US layout, as Key names them) to keys and back. Escape and the
// Android back key both give Key::Escape. Key::None for scancodes without a key.
Key KeyFromScancode(int scancode);
// 0 (SDL_SCANCODE_UNKNOWN) for None and Count.
int ScancodeFromKey(Key key);

}  // namespace engine::desktop
