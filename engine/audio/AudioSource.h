#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

// Plays clips on its object. Playback runs on the game clock: a clip that is not looping ends
// once its length has played (times pitch). Disabling or deactivating the source stops it.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;  // play `clip` each time the source is enabled
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    // A live feed instead of a clip (an emulated machine's sound): while the source is enabled,
    // each mix asks it for up to `frames` mono samples at the engine's rate and adds what it
    // gives at the source's volume. Runs on the main thread.
    std::function<size_t(float* mono, size_t frames)> feed;

    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void SetPitch(float p);  // clamped to 0..3

    // Starts `clip` from the beginning (nothing without a clip or while disabled).
    void Play();
    // Ends the clip and every one-shot (what was heard fades out over 5 ms).
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip over whatever plays, at volume x volumeScale, to its end.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

    // True while the clip or a one-shot plays (a paused clip is not playing).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position in the clip, seconds.
    float time() const;
    void SetTime(float seconds);
    int activeOneShots() const { return static_cast<int>(oneShots_.size()); }

    // Adds `frames` frames of this source into `out` at `rate` and advances its playback. A
    // change of volume, mute or group level since the last mix moves smoothly across these
    // frames.
    void Mix(float* out, size_t frames, int channels, int rate);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // clip frames
        float gain = 1;
        bool loop = false;
        int release = -1;  // frames left of a fade-out after Stop; -1 while not stopping
    };
    // Mixes one voice with the source's gain moving from g0 to g1; false once it has ended.
    bool MixVoice(Voice& v, float* out, size_t frames, int channels, int rate, float g0, float g1);
    float Gain() const;

    float volume_ = 1;
    float pitch_ = 1;
    bool playing_ = false;
    bool paused_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
    std::vector<Voice> releasing_;  // stopped voices fading out
    std::vector<float> feedBuffer_;
    float mixedGain_ = -1;  // the gain the last mix ended at; < 0 before the first
};

}  // namespace engine
