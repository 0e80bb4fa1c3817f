#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/AudioOutput.h"

namespace engine::desktop {

// The engine's sound through an SDL audio device: SDL's audio thread pulls the mixed stream
// (float, the stream's rate and channels; SDL converts for the device) on the device's clock,
// the stream following the frame loop's rate (AudioStream::PullClocked).
//
// The device opens on a thread of its own, so a slow or failing open (no sound server, no
// card) never holds up the first frame: Start returns at once, the sound goes nowhere until
// the device plays, and for good when it does not open (one warning line, the sound library's
// own complaints kept off the console). SDL_AUDIODRIVER=dummy opens a device that discards,
// SDL_AUDIODRIVER=disk one that writes a file. Install with Audio::SetOutput.
class SdlAudioOutput : public AudioOutput {
public:
    enum class State { Stopped, Opening, Open, Failed };

    ~SdlAudioOutput() override;
    bool Start(AudioStream& stream) override;
    void Stop() override;
    // Drops the mix while no device takes it.
    void Pump() override;
    std::string name() const override { return "sdl"; }

    State state() const;
    // Waits until the opening has ended; true when the device plays.
    bool WaitUntilOpen();
    // The SDL audio driver in use ("" unless open).
    std::string driver() const;
    // Sample frames the device has taken so far (stream data and silence alike).
    uint64_t framesPulled() const { return pulled_.load(); }

private:
    static void Callback(void* self, uint8_t* bytes, int length);
    void Open();  // on opener_

    AudioStream* stream_ = nullptr;
    std::thread opener_;
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    State state_ = State::Stopped;
    uint32_t device_ = 0;
    bool audioInit_ = false;
    std::string driver_;
    std::atomic<uint64_t> pulled_{0};
};

}  // namespace engine::desktop
