#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Sound in memory: interleaved float samples in -1..1.
class AudioClip {
public:
    static constexpr int kMaxChannels = 8;
    static constexpr int kMinFrequency = 1000;
    static constexpr int kMaxFrequency = 192000;
    static constexpr size_t kMaxSamples = size_t(1) << 26;  // all channels together

    // Silent clip of `lengthSamples` frames; null for out-of-range arguments.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency);
    // A mono sine tone.
    static std::shared_ptr<AudioClip> Tone(std::string name, float hz, float seconds,
                                           float amplitude = 0.5f, int frequency = 44100);
    // RIFF WAVE bytes: PCM 8, 16, 24 or 32 bit, or 32-bit float. Null (with `error`) otherwise.
    static std::shared_ptr<AudioClip> FromWav(const uint8_t* data, size_t size, std::string name,
                                              std::string* error = nullptr);
    // A WAV resource by name ("Sounds/click"), named after its last path segment; null when
    // there is none or it is not a readable WAV (logged).
    static std::shared_ptr<AudioClip> Load(const std::string& resourceName);

    std::string name;
    int samples() const { return frames_; }  // frames per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const { return static_cast<float>(frames_) / frequency_; }
    const std::vector<float>& data() const { return data_; }

    // Interleaved samples from frame `offsetSamples` on; false when they do not fit.
    bool SetData(const std::vector<float>& data, int offsetSamples);
    bool GetData(std::vector<float>& data, int offsetSamples) const;
    // Linear interpolation between frames; silence outside the clip.
    float SampleAt(double frame, int channel) const;

private:
    std::vector<float> data_;
    int frames_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
};

}  // namespace engine
