#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

// A short vibration when the player presses a control copy in the touch layout editor, at the
// strength chosen there (off, weak, strong). All state is per process.
class HapticTouch : public engine::Component {
public:
    static constexpr int OFF = 0;
    static constexpr int WEAK = 1;
    static constexpr int STRONG = 2;
    static constexpr const char* KEY_VIBRATION_MODE = "KEY_VIBRATION_MODE";

    static inline int mode = OFF;
    // The device's vibrator was reached.
    static inline bool hapticTouchClass = false;
    static inline bool initialised = false;

    // Reaches the vibrator and reads the stored mode.
    static void Initialise();
    // Nothing while the mode is OFF or the vibrator cannot be reached.
    static void Vibrate(int64_t durationMs, int32_t amplitude);
    // One pulse for the current mode: 20 ms strong, 10 ms weak.
    static void Vibrate();
    static void SaveVibrationSetting(int value);
    static void SetTemporaryVibrationMode(int tempMode) { mode = tempMode; }
    static void SwitchMode();
    static std::string ModeName();

    void OnEnable() override;

    static void ResetForTesting();
};

// Kept for scene data; it has no behaviour.
class GravityController : public engine::Component {};
