/*
 * Runs a session on the real core with a recording output installed, checking that its sound
 * reaches the mix and that the mix goes quiet with the sound setting off.
 */
#include "engine/audio/AudioOutput.h"
#include "tests/emulation/session/SessionFixture.h"

namespace sessiontest {
namespace {

class SoundTest : public SessionTest {};

TEST_F(SoundTest, TheMachinesSoundReachesTheEngineMix) {
    auto recording = std::make_unique<engine::RecordingAudioOutput>(1.0);
    auto* out = recording.get();
    ASSERT_TRUE(engine::Audio::SetOutput(std::move(recording)));
    CorvaneManager* h = StartSession();
    ASSERT_EQ(h->State(), ConsoleState::Playing);
    ASSERT_TRUE(player.WaitUntil([&] { return CoreFrame() > 30; }));
    out->ClearRecording();
    player.Linger(0.5);
    EXPECT_GT(out->peak(), 0.01f) << "the running title is heard";

    gm()->SaveSoundSetting(false);
    h->PauseGame();
    h->ResumeGame();  // the sound switch follows the setting
    player.Linger(0.3);
    // Cleared only after 0.3 s, so sound still on its way when the switch changed does not count.
    out->ClearRecording();
    player.Linger(0.3);
    EXPECT_LT(out->peak(), 1e-4f) << "silent once sound is off";
    engine::Audio::SetOutput(std::make_unique<engine::RecordingAudioOutput>());
}

}  // namespace
}  // namespace sessiontest
