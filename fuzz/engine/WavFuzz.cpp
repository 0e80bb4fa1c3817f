// WAV bytes as sound resources are read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"

// Decodes the bytes as a clip, then checks its channel count, buffer size and sample range before
// reading one value from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto clip = engine::AudioClip::FromWav(data, size, "fuzz", &error);
    if (!clip) {
        if (error.empty()) __builtin_trap();  // a refusal says why
        return 0;
    }
    if (clip->channels() < 1 || clip->channels() > engine::AudioClip::kMaxChannels)
        __builtin_trap();
    // samples() counts per channel: 100 samples in 2 channels need 200 values.
    if (clip->data().size() != static_cast<size_t>(clip->samples()) * clip->channels())
        __builtin_trap();
    for (float s : clip->data())
        if (!(s >= -1.0f && s <= 1.0f)) __builtin_trap();  // also no NaN
    // Reads between two samples: 100 samples give position 50.25.
    clip->SampleAt(clip->samples() / 2.0 + 0.25, clip->channels() - 1);
    return 0;
}
