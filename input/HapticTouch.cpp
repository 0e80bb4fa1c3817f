/*
 * Plays vibration pulses at a strength kept in shared static state and in the stored preferences,
 * so each instance and each static caller works with the same mode.
 */
#include "input/HapticTouch.h"

#include "engine/input/Haptics.h"
#include "engine/io/Prefs.h"
#include "framework/MyLocalizationManager.h"

void HapticTouch::Initialise() {
    hapticTouchClass = engine::Haptics::available();
    mode = engine::Prefs::GetInt(KEY_VIBRATION_MODE, OFF);
    initialised = true;
}

void HapticTouch::OnEnable() {
    if (!initialised) Initialise();
}

void HapticTouch::Vibrate(int64_t durationMs, int32_t amplitude) {
    // While the vibrator is unreached each call tries again, and that also rereads the stored
    // mode, so the mode test has to come after it.
    if (!hapticTouchClass) Initialise();
    if (mode == OFF || !hapticTouchClass) return;
    engine::Haptics::Vibrate(durationMs, amplitude);
}

void HapticTouch::Vibrate() {
    if (!hapticTouchClass) Initialise();
    if (mode == OFF) return;
    if (mode == STRONG)
        Vibrate(20, -1);
    else if (mode == WEAK)
        Vibrate(10, -1);
    else
        Vibrate(0, -1);
}

void HapticTouch::SaveVibrationSetting(int value) {
    mode = value;
    engine::Prefs::SetInt(KEY_VIBRATION_MODE, value);
}

void HapticTouch::SwitchMode() {
    // Cycles through the three modes: 0 gives 1, 1 gives 2, and 2 or more gives 0.
    SaveVibrationSetting(mode >= STRONG ? OFF : mode + 1);
}

std::string HapticTouch::ModeName() {
    if (mode == OFF) return MyLocalizationManager::LoadKey("_HAPTIC_OFF");
    if (mode == WEAK) return MyLocalizationManager::LoadKey("_HAPTIC_WEAK");
    return MyLocalizationManager::LoadKey("_HAPTIC_STRONG");
}

void HapticTouch::ResetForTesting() {
    mode = OFF;
    hapticTouchClass = false;
    initialised = false;
}
