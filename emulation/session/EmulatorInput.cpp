/*
 * Unpacks the pad manager's two arrays into the raw-pointer overload, index 0 first.
 */
#include "emulation/session/Emulator.h"
#include "input/GameInputController.h"

void Emulator::UpdateInput(GameInputController& inputController) {
    const auto& keys = inputController.PlayerKeys();
    UpdateInput(keys[0].data(), keys[1].data());
}
