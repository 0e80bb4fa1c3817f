/*
 * Checks how HapticTouch turns its vibration mode into pulse requests. A test sets a mode, asks
 * for a vibration and reads the engine's request log, so no real vibrator is needed. The mode and
 * the log are process-wide, and the base fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Haptics.h"
#include "engine/io/Prefs.h"
#include "input/HapticTouch.h"
#include "tests/input/InputFixture.h"

using namespace engine;

namespace {

class HapticsTest : public input_test::InputTest {
protected:
    static std::vector<std::pair<int64_t, int>> Pulses() {
        std::vector<std::pair<int64_t, int>> out;
        for (auto& r : Haptics::requests()) out.emplace_back(r.durationMs(), r.amplitude());
        return out;
    }
};

TEST_F(HapticsTest, NoStoredModeMeansNoPulse) {
    // Adding the component is enough to initialise the static state; no explicit Initialise call
    // is made here.
    GameObject::Create("Haptic")->AddComponent<HapticTouch>();
    EXPECT_TRUE(HapticTouch::initialised);
    HapticTouch::Vibrate();
    EXPECT_TRUE(Pulses().empty());
}

TEST_F(HapticsTest, PulseLengthFollowsTheMode) {
    struct Case {
        int mode;
        std::vector<std::pair<int64_t, int>> pulses;
    };
    HapticTouch::Initialise();
    // Mode 5 is none of the named modes: it still sends a request, but with length 0, whereas OFF
    // sends none.
    for (auto c : {Case{HapticTouch::WEAK, {{10, -1}}}, Case{HapticTouch::STRONG, {{20, -1}}},
                   Case{5, {{0, -1}}}, Case{HapticTouch::OFF, {}}}) {
        // Without this, the pulses of earlier cases would still be in the log.
        Haptics::ClearRequests();
        HapticTouch::SetTemporaryVibrationMode(c.mode);
        HapticTouch::Vibrate();
        EXPECT_EQ(Pulses(), c.pulses) << c.mode;
    }
}

TEST_F(HapticsTest, TemporaryModeLastsTheRunButIsNotStored) {
    Prefs::SetInt(HapticTouch::KEY_VIBRATION_MODE, HapticTouch::WEAK);
    HapticTouch::Initialise();
    EXPECT_EQ(HapticTouch::mode, HapticTouch::WEAK);
    HapticTouch::SetTemporaryVibrationMode(HapticTouch::STRONG);
    HapticTouch::Vibrate();
    EXPECT_EQ(Pulses(), (std::vector<std::pair<int64_t, int>>{{20, -1}}));
    // The running mode is strong while the stored one is still weak.
    EXPECT_EQ(Prefs::GetInt(HapticTouch::KEY_VIBRATION_MODE), HapticTouch::WEAK);

    HapticTouch::SwitchMode();  // strong -> off, stored
    EXPECT_EQ(HapticTouch::mode, HapticTouch::OFF);
    EXPECT_EQ(Prefs::GetInt(HapticTouch::KEY_VIBRATION_MODE, -1), HapticTouch::OFF);
    // The cycle wraps from off to weak, and each switch is stored.
    HapticTouch::SwitchMode();
    EXPECT_EQ(Prefs::GetInt(HapticTouch::KEY_VIBRATION_MODE), HapticTouch::WEAK);
    EXPECT_FALSE(HapticTouch::ModeName().empty());
}

TEST_F(HapticsTest, WithoutAVibratorRequestsDoNothingAndRetry) {
    Haptics::SetAvailable(false);
    HapticTouch::SaveVibrationSetting(HapticTouch::STRONG);
    HapticTouch::Vibrate();
    EXPECT_TRUE(Pulses().empty());
    // The failed lookup leaves this unset, which lets the next request try again.
    EXPECT_FALSE(HapticTouch::hapticTouchClass);
    Haptics::SetAvailable(true);
    HapticTouch::Vibrate();  // the next request reaches it
    EXPECT_EQ(Pulses(), (std::vector<std::pair<int64_t, int>>{{20, -1}}));
}

}  // namespace
