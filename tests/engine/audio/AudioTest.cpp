/*
 * Tests the audio engine from mixer levels down to the stream a device reads. The fixture puts a
 * recording output in place, so what was mixed while Advance moved the world on can be read back
 * as samples and compared with worked-out gains. WAV input is built byte by byte, which lets a
 * test bend single header fields. The output fallback and the threaded stream are tested without a
 * world.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/Resources.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

class AudioTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        auto rec = std::make_unique<RecordingAudioOutput>(5.0);
        // Taken before the move, since Audio owns the object afterwards; recorder_ is usable only
        // while this output stays set.
        recorder_ = rec.get();
        Audio::SetOutput(std::move(rec));
    }
    AudioSource* MakeSource() { return GameObject::Create("speaker")->AddComponent<AudioSource>(); }
    // A mono clip holding one value throughout, so the gain of the mix can be read straight from
    // an output sample. 0.25 s at 24000 Hz makes 6000 frames.
    static std::shared_ptr<AudioClip> Constant(float value, float seconds, int rate = 48000) {
        auto c = AudioClip::Create("dc", static_cast<int>(seconds * rate), 1, rate);
        c->SetData(std::vector<float>(c->samples(), value), 0);
        return c;
    }
    RecordingAudioOutput* recorder_ = nullptr;
};

// RIFF WAVE bytes with a format chunk and the given sample bytes.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits,
                         const std::vector<uint8_t>& samples, int declaredDataSize = -1) {
    std::vector<uint8_t> b;
    // RIFF numbers go lowest byte first: 16 becomes the bytes 16, 0, 0, 0.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    u32(static_cast<uint32_t>(36 + samples.size()));
    tag("WAVE");
    tag("LIST");  // an unrelated chunk to skip, odd length with its pad byte
    u32(3);
    for (uint8_t c : {'a', 'b', 'c', '\0'}) b.push_back(c);
    tag("fmt ");
    u32(16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Byte rate and frame size follow from the other fields: 44100 Hz, 2 channels and 24 bits give
    // 264600 bytes a second and 6 bytes a frame.
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    tag("data");
    // A negative size stands for the true one. Passing 1000 with 6 sample bytes makes a chunk that
    // claims more than follows it.
    u32(declaredDataSize < 0 ? static_cast<uint32_t>(samples.size())
                             : static_cast<uint32_t>(declaredDataSize));
    for (uint8_t v : samples) b.push_back(v);
    return b;
}

TEST_F(AudioTest, MixerTransitionsMoveTheLevelOverTime) {
    auto mixer = AudioMixer::Create("Master");
    auto music = mixer->AddGroup("Music");
    auto down = mixer->AddSnapshot("VolumeDown", {{"Music", 0.2f}});
    auto up = mixer->AddSnapshot("VolumeUp", {{"Music", 1.0f}});
    EXPECT_FLOAT_EQ(music->level(), 1.0f);
    EXPECT_EQ(mixer->currentSnapshot(), nullptr);

    down->TransitionTo(0.3f);
    EXPECT_EQ(mixer->currentSnapshot(), down);
    EXPECT_EQ(mixer->lastTransition().snapshot, "VolumeDown");
    EXPECT_FLOAT_EQ(mixer->lastTransition().seconds, 0.3f);
    // Half of the 0.3 s: the level moves in a straight line, 1.0 + (0.2 - 1.0) * 0.5 = 0.6.
    Advance(0.15);
    EXPECT_NEAR(mixer->GetLevel("Music"), 0.6f, 1e-3);
    EXPECT_TRUE(mixer->inTransition());
    Advance(0.15);
    EXPECT_NEAR(mixer->GetLevel("Music"), 0.2f, 1e-4);
    EXPECT_FALSE(mixer->inTransition());

    // Interrupted half-way up, a new transition starts from the level reached.
    up->TransitionTo(0.3f);
    Advance(0.15);
    float mid = mixer->GetLevel("Music");
    EXPECT_NEAR(mid, 0.6f, 1e-3);
    down->TransitionTo(0.3f);
    EXPECT_NEAR(mixer->GetLevel("Music"), mid, 1e-4) << "no jump";
    Advance(0.3);
    EXPECT_NEAR(mixer->GetLevel("Music"), 0.2f, 1e-4);
    // Counts transitions begun, the interrupted one included: down, up, down.
    EXPECT_EQ(mixer->transitionCount(), 3);

    up->TransitionTo(0);
    EXPECT_FLOAT_EQ(mixer->GetLevel("Music"), 1.0f) << "no time: at once";
    // A name the mixer does not know reads as full level, not as silence.
    EXPECT_FLOAT_EQ(mixer->GetLevel("Unknown"), 1.0f);
}

TEST_F(AudioTest, MixerFollowsGameTimeUnlessUnscaled) {
    for (auto mode : {AudioMixer::UpdateMode::Normal, AudioMixer::UpdateMode::UnscaledTime}) {
        auto mixer = AudioMixer::Create("m");
        mixer->updateMode = mode;
        auto down = mixer->AddSnapshot("down", {{"Music", 0.0f}});
        // With game time stopped, the Normal mixer stays at 1.0 while the unscaled one covers 0.5
        // s of its 1 s and reaches 0.5. No group is added here: the level goes by the name in the
        // snapshot.
        world().SetTimeScale(0);
        down->TransitionTo(1.0f);
        Advance(0.5);
        world().SetTimeScale(1);
        EXPECT_NEAR(mixer->GetLevel("Music"), mode == AudioMixer::UpdateMode::Normal ? 1.0f : 0.5f,
                    1e-3);
    }
}

TEST_F(AudioTest, SourcePlaysForTheClipLengthInGameTime) {
    auto* src = MakeSource();
    Step();
    src->clip = AudioClip::Tone("beep", 440, 0.5f);
    ASSERT_TRUE(src->clip);
    EXPECT_FLOAT_EQ(src->clip->length(), 0.5f);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Advance(0.45);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.45f, 0.02f);
    // 0.45 + 0.06 = 0.51 s, just past the 0.5 s clip.
    Advance(0.06);
    EXPECT_FALSE(src->isPlaying());

    src->loop = true;
    src->Play();
    // Four times the clip's length, so only looping can keep it playing.
    Advance(2.0);
    EXPECT_TRUE(src->isPlaying()) << "a loop goes on";
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    src->Play();
    src->gameObject()->SetActive(false);
    EXPECT_FALSE(src->isPlaying()) << "deactivating stops it";
    src->Play();
    EXPECT_FALSE(src->isPlaying()) << "an inactive source does not play";
    // Active again, so that the disabled component alone is the reason Play does nothing.
    src->gameObject()->SetActive(true);
    src->SetEnabled(false);
    src->Play();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsEndOnTheirOwn) {
    auto* src = MakeSource();
    Step();
    auto shortClip = AudioClip::Tone("tick", 880, 0.25f);
    auto longClip = AudioClip::Tone("tock", 660, 0.5f, 0.5f, 22050);
    src->PlayOneShot(shortClip);
    src->PlayOneShot(longClip, 0.5f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->activeOneShots(), 2);
    // The 0.25 s clip is over and the 0.5 s one still sounds; at 0.51 s both are done. isPlaying
    // covers one-shots too, as no clip is set on the source itself.
    Advance(0.26);
    EXPECT_EQ(src->activeOneShots(), 1);
    EXPECT_TRUE(src->isPlaying());
    Advance(0.25);
    EXPECT_EQ(src->activeOneShots(), 0);
    EXPECT_FALSE(src->isPlaying());
    src->PlayOneShot(nullptr);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, MixedSoundCarriesVolumeAndGroupLevel) {
    auto mixer = AudioMixer::Create("Master");
    auto music = mixer->AddGroup("Music");
    // A transition of zero seconds, so the level is already 0.2 when the clip starts.
    mixer->AddSnapshot("dip", {{"Music", 0.2f}})->TransitionTo(0);
    auto* src = MakeSource();
    Step();
    src->outputAudioMixerGroup = music;
    src->SetVolume(0.5f);
    src->clip = Constant(0.5f, 0.25f, 24000);  // resampled to the output's rate
    recorder_->ClearRecording();
    size_t before = recorder_->framesTaken();
    src->Play();
    Advance(0.5);
    // Output keeps flowing after the 0.25 s clip ends: half a second takes half the sample rate in
    // frames, the rest of them silent.
    EXPECT_EQ(recorder_->framesTaken() - before, static_cast<size_t>(Audio::kSampleRate / 2));
    auto pcm = recorder_->recorded();
    ASSERT_EQ(pcm.size(), static_cast<size_t>(Audio::kSampleRate / 2 * Audio::kChannels));
    // Samples are interleaved, so 2000 and 2001 are the two channels of frame 1000.
    EXPECT_NEAR(pcm[2000], 0.05f, 1e-4) << "0.5 x volume 0.5 x level 0.2";
    EXPECT_NEAR(pcm[2001], 0.05f, 1e-4) << "mono on both channels";
    EXPECT_EQ(pcm[pcm.size() - 2], 0.0f) << "silence once the clip ended";
    src->mute = true;
    src->Play();
    recorder_->ClearRecording();
    Advance(0.1);
    EXPECT_EQ(recorder_->peak(), 0.0f);
}

// A sudden change of level is a click: volume changes glide across a frame's mix, and a stop
// fades out over 5 ms.
TEST_F(AudioTest, VolumeChangesAndStopsGlideInsteadOfClicking) {
    auto* src = MakeSource();
    Step();
    src->clip = Constant(0.5f, 2.0f);
    src->Play();
    Advance(0.1);
    auto largestStep = [](const std::vector<float>& pcm) {
        float largest = 0;
        // Looks back by kChannels to compare a sample with the previous one of the same channel.
        // The clip is constant, so a step can only come from a change of gain.
        for (size_t i = Audio::kChannels; i < pcm.size(); ++i)
            largest = std::max(largest, std::fabs(pcm[i] - pcm[i - Audio::kChannels]));
        return largest;
    };
    recorder_->ClearRecording();
    src->SetVolume(0.0f);
    // One frame's mix. At 48000 Hz that is 800 frames, so gliding from 0.5 to 0 takes steps of
    // about 0.0006, where a sudden change would be one step of 0.5.
    Advance(1.0 / 60);
    auto pcm = recorder_->recorded();
    ASSERT_GE(pcm.size(), 700u * Audio::kChannels);
    EXPECT_GT(pcm[0], 0.49f) << "from where it was";
    EXPECT_NEAR(pcm[pcm.size() - 1], 0.0f, 1e-6f) << "to the new volume";
    EXPECT_LT(largestStep(pcm), 0.01f);

    src->SetVolume(1.0f);
    Advance(0.1);
    recorder_->ClearRecording();
    src->Stop();
    // The source counts as stopped at once, although its fade is still to be mixed.
    EXPECT_FALSE(src->isPlaying());
    Advance(0.05);
    pcm = recorder_->recorded();
    ASSERT_GE(pcm.size(), 2000u * Audio::kChannels);
    EXPECT_GT(pcm[0], 0.49f);
    EXPECT_LT(largestStep(pcm), 0.01f) << "no click";
    // At 48000 Hz the 5 ms fade lasts 240 frames, so frame 300 lies behind it.
    EXPECT_EQ(pcm[300 * Audio::kChannels], 0.0f) << "silent 5 ms later";
}

TEST_F(AudioTest, WavResourcesLoadAndBadOnesAreRefused) {
    // Little-endian 16-bit samples: 00 40 is 16384, and 16384 / 32768 = 0.5.
    std::vector<uint8_t> s16 = {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F};  // 0.5, -0.5, ~1
    auto good = Wav(1, 1, 8000, 16, s16);
    Resources::Override("Sounds/beep", std::string(good.begin(), good.end()));
    auto clip = AudioClip::Load("Sounds/beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "beep");
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_FLOAT_EQ(clip->data()[0], 0.5f);
    EXPECT_FLOAT_EQ(clip->data()[1], -0.5f);

    std::vector<uint8_t> s24 = {0, 0, 0x40, 0, 0, 0xC0};  // one stereo frame: 0.5, -0.5
    auto stereoBytes = Wav(1, 2, 44100, 24, s24);
    auto stereo = AudioClip::FromWav(stereoBytes.data(), stereoBytes.size(), "s");
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_FLOAT_EQ(stereo->data()[1], -0.5f);

    auto cut = Wav(1, 1, 8000, 16, s16, 1000);  // data chunk says more than there is
    auto partial = AudioClip::FromWav(cut.data(), cut.size(), "cut");
    ASSERT_TRUE(partial);
    // The parser takes what is there: 6 bytes of the claimed 1000 are 3 samples.
    EXPECT_EQ(partial->samples(), 3);

    auto noData = good;
    // Cuts the sample bytes and the 8 bytes of tag and size before them, so the file ends after
    // the format chunk.
    noData.resize(good.size() - s16.size() - 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"empty", {}},
        {"not riff", std::vector<uint8_t>(64, 'x')},
        {"adpcm", Wav(2, 1, 8000, 4, s16)},
        {"no channels", Wav(1, 0, 8000, 16, s16)},
        {"absurd rate", Wav(1, 1, 5, 16, s16)},
        {"no data chunk", noData},
    };
    for (auto& c : bad) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a message left by an earlier one cannot pass for this one's.
        std::string err;
        EXPECT_FALSE(AudioClip::FromWav(c.bytes.data(), c.bytes.size(), "x", &err));
        EXPECT_FALSE(err.empty());
    }
    Resources::Override("Sounds/broken", "RIFF....WAVEjunk");
    vh::test::LogCapture log;
    EXPECT_FALSE(AudioClip::Load("Sounds/broken"));
    // Load has no error argument; the log has to name the resource that failed.
    EXPECT_TRUE(log.Contains("Sounds/broken"));
    EXPECT_FALSE(AudioClip::Load("Sounds/none"));
}

TEST(AudioOutputTest, AnOutputThatDoesNotStartFallsBackToSilence) {
    struct Broken : AudioOutput {
        bool Start(AudioStream&) override { return false; }
        void Stop() override {}
        std::string name() const override { return "broken"; }
    };
    vh::test::LogCapture log;
    // The failure is returned, yet a silent output takes the place, so Audio::output() can still
    // be used.
    EXPECT_FALSE(Audio::SetOutput(std::make_unique<Broken>()));
    EXPECT_EQ(Audio::output()->name(), "silent");
    EXPECT_TRUE(log.Contains("broken"));
    EXPECT_TRUE(Audio::SetOutput(std::make_unique<RecordingAudioOutput>()));
}

TEST(AudioStreamTest, ADevicePullsFromItsOwnThreadWhileFramesAreWritten) {
    // Room for 480000 frames against the 240000 written, so nothing is dropped however far the
    // device lags and the total pulled must match exactly.
    AudioStream stream(48000, 2, 10.0);
    std::atomic<bool> done{false};
    std::atomic<size_t> pulled{0};
    std::thread device([&] {
        std::vector<float> buf(256 * 2);
        // done is set after the last write and read here before the fill, so stopping means that
        // everything written has been pulled.
        while (!done.load() || stream.availableFrames() > 0) {
            size_t n = stream.Pull(buf.data(), 256);
            // Only the n frames Pull reports are checked; the rest of the buffer may be left from
            // an earlier round.
            for (size_t i = 0; i < n * 2; ++i)
                if (buf[i] != 0.25f) ADD_FAILURE() << "sample damaged";
            pulled += n;
            if (n == 0) std::this_thread::yield();
        }
    });
    std::vector<float> frame(800 * 2, 0.25f);
    for (int i = 0; i < 300; ++i) stream.Write(frame.data(), 800);
    done = true;
    device.join();
    EXPECT_EQ(pulled.load(), 300u * 800u);

    AudioStream small(1000, 1, 0.1);  // room for 100 frames: the oldest go
    std::vector<float> ramp(250);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
    // 250 frames in one write, more than fits: 0 to 149 go and 150 is the oldest left. Each
    // sample's value is its index, so the first one pulled tells where the cut fell.
    small.Write(ramp.data(), ramp.size());
    EXPECT_EQ(small.availableFrames(), 100u);
    float first = -1;
    small.Pull(&first, 1);
    EXPECT_EQ(first, 150.0f);
}

}  // namespace
