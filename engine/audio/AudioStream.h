#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

// PCM between a writer and a reader that may run on different threads and different clocks
// (the frame loop and an audio device, or an emulated machine and the frame loop).
// Interleaved float samples. Bounded: when nobody reads, the oldest samples go.
//
// Two ways to read:
// - Pull copies exactly what was written (recordings, tests).
// - PullClocked is for a reader on a clock of its own: it waits until `latency` is buffered,
//   then resamples by up to +-1 % to keep the buffer near that level, so the writer's rate and
//   the reader's may differ without gaps or repeats. When the writer falls behind, the sound
//   fades out to silence within 2 ms and the underrun is counted; once the buffer has filled
//   again it fades back in. It never waits for the writer.
class AudioStream {
public:
    static constexpr double kMaxCorrection = 0.01;  // largest rate change, either way

    AudioStream(int sampleRate, int channels, double capacitySeconds, double latencySeconds = 0.05);
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    size_t latencyFrames() const { return target_; }

    void Write(const float* samples, size_t frames);
    // Copies up to `frames` frames into out; the rest of out is silence. Returns frames copied.
    size_t Pull(float* out, size_t frames);
    // Fills all `frames` frames of out; returns how many came from the stream (not silence).
    size_t PullClocked(float* out, size_t frames);
    size_t availableFrames() const;
    void Clear();

    // Times the clocked reader ran dry.
    uint64_t underruns() const;
    // Frames dropped because the stream was full, or skipped by the clocked reader to bring a
    // latency that had grown far past its level back down.
    uint64_t droppedFrames() const;
    // Input frames the clocked reader takes per output frame now (1 = no correction).
    double ratio() const;

private:
    enum class State { Filling, Playing, Skipping };

    float At(size_t frame, int channel) const {
        return buffer_[((head_ + frame) % capacity_) * channels_ + channel];
    }
    void Drop(size_t frames);
    void StartPlaying();
    void UpdateRatio(size_t frames);

    const int sampleRate_;
    const int channels_;
    const size_t capacity_;   // frames
    const size_t target_;     // frames the clocked reader keeps buffered
    const size_t highWater_;  // above this the clocked reader skips back to target_
    const size_t fadeFrames_;

    mutable std::mutex mutex_;
    std::vector<float> buffer_;
    size_t head_ = 0;  // first unread frame
    size_t size_ = 0;  // unread frames

    // The clocked reader.
    State state_ = State::Filling;
    double position_ = 0;  // between the previous frame and head_, 0..1
    double fill_ = 0;      // smoothed buffered frames
    double integral_ = 0;  // of the relative error over seconds
    double ratio_ = 1;
    float envelope_ = 0;       // fade in and out, 0..1
    std::vector<float> prev_;  // the frame before head_
    std::vector<float> last_;  // the last frame given out
    std::vector<float> tail_;  // what was playing when the stream ran dry, fading out
    size_t tailLeft_ = 0;
    uint64_t underruns_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace engine
