#include "engine/audio/AudioStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// The clocked reader's rate control: the buffered amount, smoothed over kSmoothing seconds,
// is compared with the latency level. Outside a dead band of kDeadBand (relative) the error
// moves the rate proportionally (kGain per unit of relative error) and through its integral
// (kIntegralGain per unit and second), which learns the writer's rate, so the buffer comes
// back to its level also when the clocks differ; together at most kMaxCorrection. Inside the
// band nothing changes: equal clocks play the samples as written.
constexpr double kSmoothing = 0.5;
constexpr double kDeadBand = 0.05;
constexpr double kGain = 0.04;
constexpr double kIntegralGain = 0.008;
// Frames the interpolation needs from head_ on (the frame itself and two after it).
constexpr size_t kLookahead = 3;

size_t FramesOf(double seconds, int rate) {
    if (!(seconds > 0)) return 0;
    return static_cast<size_t>(std::llround(seconds * rate));
}

// Catmull-Rom through p1 (t = 0) and p2 (t = 1).
float Interpolate(float p0, float p1, float p2, float p3, float t) {
    return p1 +
           0.5f * t *
               (p2 - p0 +
                t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
}

}  // namespace

AudioStream::AudioStream(int sampleRate, int channels, double capacitySeconds,
                         double latencySeconds)
    : sampleRate_(std::max(1, sampleRate)),
      channels_(std::max(1, channels)),
      capacity_(std::max<size_t>(2 * kLookahead, FramesOf(capacitySeconds, sampleRate_))),
      target_(std::clamp(FramesOf(latencySeconds, sampleRate_), kLookahead, capacity_ / 2)),
      highWater_(std::max(target_ + 1, std::min(target_ * 4, capacity_ - capacity_ / 8))),
      fadeFrames_(std::max<size_t>(1, static_cast<size_t>(sampleRate_) / 500)),
      buffer_(capacity_ * channels_),
      prev_(channels_),
      last_(channels_),
      tail_(channels_) {}

void AudioStream::Drop(size_t frames) {
    frames = std::min(frames, size_);
    if (frames == 0) return;
    for (int c = 0; c < channels_; ++c) prev_[c] = At(frames - 1, c);
    head_ = (head_ + frames) % capacity_;
    size_ -= frames;
}

void AudioStream::Write(const float* samples, size_t frames) {
    if (!samples || frames == 0) return;
    std::lock_guard lock(mutex_);
    if (frames >= capacity_) {
        // Only the newest capacity_ frames can stay.
        dropped_ += size_ + (frames - capacity_);
        samples += (frames - capacity_) * channels_;
        frames = capacity_;
        head_ = size_ = 0;
    } else if (size_ + frames > capacity_) {
        const size_t excess = size_ + frames - capacity_;
        dropped_ += excess;
        Drop(excess);
    }
    const size_t at = (head_ + size_) % capacity_;
    const size_t first = std::min(frames, capacity_ - at);
    std::memcpy(&buffer_[at * channels_], samples, first * channels_ * sizeof(float));
    if (first < frames)
        std::memcpy(buffer_.data(), samples + first * channels_,
                    (frames - first) * channels_ * sizeof(float));
    size_ += frames;
}

size_t AudioStream::Pull(float* out, size_t frames) {
    std::lock_guard lock(mutex_);
    const size_t n = std::min(frames, size_);
    const size_t first = std::min(n, capacity_ - head_);
    std::memcpy(out, &buffer_[head_ * channels_], first * channels_ * sizeof(float));
    if (first < n)
        std::memcpy(out + first * channels_, buffer_.data(),
                    (n - first) * channels_ * sizeof(float));
    Drop(n);
    std::fill(out + n * channels_, out + frames * channels_, 0.0f);
    return n;
}

void AudioStream::StartPlaying() {
    // Whatever piled up beyond the level while nobody played is late by now.
    if (size_ > target_) {
        dropped_ += size_ - target_;
        Drop(size_ - target_);
    }
    for (int c = 0; c < channels_; ++c) prev_[c] = At(0, c);
    position_ = 0;
    envelope_ = 0;
    fill_ = static_cast<double>(size_);
    ratio_ = 1.0 + kIntegralGain * integral_;  // the writer's rate as learnt so far
    state_ = State::Playing;
}

void AudioStream::UpdateRatio(size_t frames) {
    const double alpha = std::min(1.0, static_cast<double>(frames) / (kSmoothing * sampleRate_));
    fill_ += alpha * (static_cast<double>(size_) - fill_);
    const double error = (fill_ - static_cast<double>(target_)) / static_cast<double>(target_);
    const double outside = error > kDeadBand    ? error - kDeadBand
                           : error < -kDeadBand ? error + kDeadBand
                                                : 0.0;
    const double limit = AudioStream::kMaxCorrection / kIntegralGain;
    integral_ = std::clamp(integral_ + outside * frames / sampleRate_, -limit, limit);
    ratio_ = 1.0 + std::clamp(kGain * outside + kIntegralGain * integral_,
                              -AudioStream::kMaxCorrection, AudioStream::kMaxCorrection);
    if (state_ == State::Playing && size_ > highWater_) state_ = State::Skipping;
}

size_t AudioStream::PullClocked(float* out, size_t frames) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Filling) UpdateRatio(frames);
    const float fadeStep = 1.0f / static_cast<float>(fadeFrames_);
    size_t given = 0;
    for (size_t i = 0; i < frames; ++i) {
        float* o = out + i * channels_;
        if (state_ == State::Filling && size_ >= target_) StartPlaying();
        if (state_ != State::Filling && size_ < kLookahead) {
            // Ran dry: what was playing fades out below, and the stream fills up again.
            ++underruns_;
            state_ = State::Filling;
            tail_ = last_;
            tailLeft_ = fadeFrames_;
        }
        if (state_ == State::Filling) {
            std::fill(o, o + channels_, 0.0f);
        } else {
            const float t = static_cast<float>(position_);
            for (int c = 0; c < channels_; ++c)
                o[c] = envelope_ * Interpolate(prev_[c], At(0, c), At(1, c), At(2, c), t);
            if (state_ == State::Playing) {
                envelope_ = std::min(1.0f, envelope_ + fadeStep);
            } else if ((envelope_ -= fadeStep) <= 0) {
                // Faded out: jump back to the latency level and fade in there.
                envelope_ = 0;
                const size_t excess = size_ > target_ ? size_ - target_ : 0;
                dropped_ += excess;
                Drop(excess);
                position_ = 0;
                fill_ = static_cast<double>(size_);
                state_ = State::Playing;
            }
            position_ += ratio_;
            while (position_ >= 1 && size_ > 0) {
                Drop(1);
                position_ -= 1;
            }
            ++given;
        }
        if (tailLeft_ > 0) {
            const float g = static_cast<float>(tailLeft_) * fadeStep;
            for (int c = 0; c < channels_; ++c) o[c] += tail_[c] * g;
            --tailLeft_;
        }
        std::copy(o, o + channels_, last_.begin());
    }
    return given;
}

size_t AudioStream::availableFrames() const {
    std::lock_guard lock(mutex_);
    return size_;
}

void AudioStream::Clear() {
    std::lock_guard lock(mutex_);
    head_ = size_ = 0;
    state_ = State::Filling;
    position_ = 0;
    fill_ = 0;
    integral_ = 0;
    ratio_ = 1;
    envelope_ = 0;
    tailLeft_ = 0;
    std::fill(last_.begin(), last_.end(), 0.0f);
}

uint64_t AudioStream::underruns() const {
    std::lock_guard lock(mutex_);
    return underruns_;
}

uint64_t AudioStream::droppedFrames() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

double AudioStream::ratio() const {
    std::lock_guard lock(mutex_);
    return ratio_;
}

}  // namespace engine
