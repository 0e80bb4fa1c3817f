/*
 * Adds one source's sound to a buffer the caller supplies, drawing on the main clip, the one-shots
 * and an optional live feed. Play, PlayOneShot and Stop only rearrange voices; positions advance
 * and ended voices go when Mix runs. Stop moves what is audible to a separate list, which later
 * mixes play out and empty. All of it shares one gain that ramps from where the last mix ended.
 * Enabling registers the source with Audio; disabling ends its sound and unregisters it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioOutput.h"

namespace engine {

namespace {
// A stopped voice fades out over about 5 ms of the clip.
int ReleaseFrames(const AudioClip& clip) {
    // 48000 Hz gives 241 frames. The extra 1 keeps the count above zero for clips under 200 Hz,
    // since MixVoice divides by it.
    return clip.frequency() / 200 + 1;
}
}  // namespace

void AudioSource::SetVolume(float v) {
    volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
void AudioSource::SetPitch(float p) {
    pitch_ = std::isfinite(p) ? std::clamp(p, 0.0f, 3.0f) : 1.0f;
}

void AudioSource::Play() {
    // A disabled source plays nothing, as on the device.
    if (!clip || !isActiveAndEnabled()) return;
    main_ = {clip, 0, 1, loop};
    playing_ = true;
    paused_ = false;
}

void AudioSource::Stop() {
    // What is heard fades out instead of breaking off (a click).
    auto release = [this](Voice& v) {
        if (!v.clip || v.release >= 0) return;
        v.release = ReleaseFrames(*v.clip);
        releasing_.push_back(std::move(v));
    };
    // A paused clip is already silent, so it is dropped without a fade.
    if (playing_ && !paused_) release(main_);
    for (Voice& v : oneShots_) release(v);
    playing_ = false;
    paused_ = false;
    main_ = {};
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}
void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    // With 0 as the first argument, max also turns a NaN scale into 0. There is no upper limit.
    oneShots_.push_back({std::move(oneShot), 0, std::max(0.0f, volumeScale), false});
}

bool AudioSource::isPlaying() const {
    return (playing_ && !paused_) || !oneShots_.empty();
}

float AudioSource::time() const {
    if (!playing_ || !main_.clip) return 0;
    return static_cast<float>(main_.position / main_.clip->frequency());
}

void AudioSource::SetTime(float seconds) {
    if (!playing_ || !main_.clip || !std::isfinite(seconds)) return;
    // Seeking past the end parks the position at the length; the next mix then ends the clip, or
    // wraps it to 0 when looping.
    main_.position = std::clamp(static_cast<double>(seconds) * main_.clip->frequency(), 0.0,
                                static_cast<double>(main_.clip->samples()));
}

float AudioSource::Gain() const {
    return mute ? 0.0f : volume_ * (outputAudioMixerGroup ? outputAudioMixerGroup->level() : 1.0f);
}

bool AudioSource::MixVoice(Voice& v, float* out, size_t frames, int channels, int rate, float g0,
                           float g1) {
    const AudioClip& c = *v.clip;
    const double length = c.samples();
    if (length <= 0) return false;
    // Clip frames per output frame: 44100 Hz into 48000 Hz at pitch 1 gives 0.91875. Pitch 0 holds
    // the position, so the voice does not end by itself.
    const double step = static_cast<double>(c.frequency()) / rate * pitch_;
    const float releaseFrames = static_cast<float>(ReleaseFrames(c));
    const float gainStep = frames > 0 ? (g1 - g0) / static_cast<float>(frames) : 0.0f;
    for (size_t i = 0; i < frames; ++i) {
        if (v.position >= length - 1e-6) {
            if (!v.loop) return false;
            // The remainder keeps the overshoot, so a loop stays in time: 100.4 in a clip of 100
            // frames goes on at 0.4.
            v.position = std::fmod(v.position, length);
        }
        // Counting from i + 1 lands the last frame on g1, where the next mix starts. From 0 to 1
        // over 4 frames gives 0.25, 0.5, 0.75, 1.
        float gain = v.gain * (g0 + gainStep * static_cast<float>(i + 1));
        if (v.release >= 0) {
            if (v.release == 0) return false;
            gain *= static_cast<float>(v.release) / releaseFrames;
            --v.release;
        }
        for (int ch = 0; ch < channels; ++ch) {
            int src = c.channels() == 1 ? 0 : std::min(ch, c.channels() - 1);
            out[i * channels + ch] += gain * c.SampleAt(v.position, src);
        }
        v.position += step;
    }
    // Checked again after the block, so a voice that finishes exactly at its end is gone now and
    // not one mix later.
    if (v.release == 0) return false;
    if (v.position >= length - 1e-6) {
        if (!v.loop) return false;
        v.position = std::fmod(v.position, length);
    }
    return true;
}

void AudioSource::Mix(float* out, size_t frames, int channels, int rate) {
    const float gain = Gain();
    const float g0 = mixedGain_ < 0 ? gain : mixedGain_;
    mixedGain_ = gain;
    if (feed) {
        feedBuffer_.assign(frames, 0.0f);
        // The feed may report more than it was asked for; the cap keeps the loop inside
        // feedBuffer_.
        const size_t got = std::min(frames, feed(feedBuffer_.data(), frames));
        const float gainStep = frames > 0 ? (gain - g0) / static_cast<float>(frames) : 0.0f;
        for (size_t i = 0; i < got; ++i) {
            const float g = g0 + gainStep * static_cast<float>(i + 1);
            for (int c = 0; c < channels; ++c) out[i * channels + c] += feedBuffer_[i] * g;
        }
    }
    if (playing_ && !paused_ && main_.clip) {
        main_.loop = loop;
        if (!MixVoice(main_, out, frames, channels, rate, g0, gain)) {
            playing_ = false;
            main_ = {};
        }
    }
    auto mixAll = [&](std::vector<Voice>& voices) {
        for (size_t i = 0; i < voices.size();) {
            if (MixVoice(voices[i], out, frames, channels, rate, g0, gain))
                ++i;
            else
                voices.erase(voices.begin() + static_cast<long>(i));
        }
    };
    mixAll(oneShots_);
    mixAll(releasing_);
    // Once nothing sounds, the next sound starts at the gain of its time.
    if (!feed && !playing_ && oneShots_.empty() && releasing_.empty()) mixedGain_ = -1;
}

void AudioSource::OnEnable() {
    Audio::Register(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    releasing_.clear();  // a disabled source is not mixed any more
    mixedGain_ = -1;
    Audio::Unregister(this);
}

void AudioSource::OnDestroy() {
    Audio::Unregister(this);
}

}  // namespace engine
