#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioStream.h"

namespace engine {

class AudioSource;

// Where the mixed sound goes. The desktop device pulls from the stream on its own thread;
// the headless forms take it once per frame in Pump.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Begins taking sound from `stream`; false when it cannot. An output whose device opens
    // later (SdlAudioOutput) says true and plays nothing should that fail.
    virtual bool Start(AudioStream& stream) = 0;
    virtual void Stop() = 0;
    // After each frame's mix, on the main thread.
    virtual void Pump() {}
    virtual std::string name() const = 0;
};

// Takes the sound and drops it.
class SilentAudioOutput : public AudioOutput {
public:
    bool Start(AudioStream& stream) override;
    void Stop() override { stream_ = nullptr; }
    void Pump() override;
    std::string name() const override { return "silent"; }

private:
    AudioStream* stream_ = nullptr;
};

// Takes the sound and keeps the most recent `keepSeconds` of it, for tests and diagnostics.
class RecordingAudioOutput : public AudioOutput {
public:
    explicit RecordingAudioOutput(double keepSeconds = 2.0) : keepSeconds_(keepSeconds) {}
    bool Start(AudioStream& stream) override;
    void Stop() override;
    void Pump() override;
    std::string name() const override { return "recording"; }

    // Interleaved samples kept so far.
    std::vector<float> recorded() const;
    size_t framesTaken() const;
    float peak() const;  // largest absolute sample kept
    void ClearRecording();

private:
    const double keepSeconds_;
    AudioStream* stream_ = nullptr;
    mutable std::mutex mutex_;
    std::deque<float> kept_;
    size_t framesTaken_ = 0;
    size_t keepSamples_ = 0;
};

// The engine's sound: every playing AudioSource mixed once per frame (game time) into the
// stream at 48 kHz stereo, handed to the output. The default output records.
class Audio {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    // Installs an output; when it does not start, a silent one takes its place (false).
    static bool SetOutput(std::unique_ptr<AudioOutput> output);
    static AudioOutput* output();
    static AudioStream& stream();

    // Used by AudioSource.
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
    // Mixes `frames` frames of every playing source and advances them (the frame hook does this).
    static void MixFrames(size_t frames);
};

}  // namespace engine
