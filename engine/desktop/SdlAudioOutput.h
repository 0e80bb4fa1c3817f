#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace engine::desktop {

// The engine's sound through an SDL audio device: SDL's audio thread pulls the mixed stream
// (float, the stream's rate and channels; SDL converts for the device). Start fails, and the
// engine stays silent, when no device opens (no sound server, SDL_AUDIODRIVER=dummy opens one
// that discards). Install with Audio::SetOutput.
class SdlAudioOutput : public AudioOutput {
public:
    ~SdlAudioOutput() override;
    bool Start(AudioStream& stream) override;
    void Stop() override;
    std::string name() const override { return "sdl"; }

    // The SDL audio driver in use ("" before Start or after Stop).
    std::string driver() const { return driver_; }
    // Sample frames the device has taken so far (stream data and silence alike).
    uint64_t framesPulled() const { return pulled_.load(); }

private:
    static void Callback(void* self, uint8_t* bytes, int length);

    AudioStream* stream_ = nullptr;
    uint32_t device_ = 0;
    bool subsystem_ = false;
    std::string driver_;
    std::atomic<uint64_t> pulled_{0};
};

}  // namespace engine::desktop
