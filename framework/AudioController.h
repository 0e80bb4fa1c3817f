#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "framework/CorvaneMonoSingleton.h"

// The interface sounds that dialogs and menus play, by their index in AudioController::sfxClip.
enum class SFX_ID : int32_t { SELECT = 0, CANCEL = 1, OPEN = 2, CLOSE = 3, POP = 4 };

class IAudioController {
public:
    virtual ~IAudioController() = default;
    virtual void FadeUp(float fadeTime) = 0;
    virtual void FadeDown(float fadeTime) = 0;
    virtual void PlayMusic(std::shared_ptr<engine::AudioClip> clip) = 0;
    virtual void PlaySfx(std::shared_ptr<engine::AudioClip> clip) = 0;
    virtual void SetMusicValue(float value) = 0;
};

// One pooled one-shot player. Busy for the length of the clip it was last given.
class AudioElement : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;
    float timeRemain = 0;

    bool IsPlaying() const { return isPlaying; }
    // False while busy; otherwise plays the clip and stays busy for its length.
    bool Play(std::shared_ptr<engine::AudioClip> clip);

    void Awake() override;
    void Update() override;

private:
    bool isPlaying = false;
};

// Menu music with a cross-fade through two mixer snapshots, and the interface sounds on a pool
// of one-shot players that grows when every player is busy. The sound setting is not read
// here: callers test GameManager::SOUND_ENABLE() before asking.
class AudioController : public CorvaneMonoSingleton<AudioController>, public IAudioController {
public:
    static constexpr const char* MUS_KEY = "music_on";

    // Template of a pooled player (an object with an AudioSource and an AudioElement); an
    // empty template gives such a plain object.
    engine::Prefab elementTemplate;
    float fadeTime = 0.3f;
    engine::Ref<engine::AudioSource> audioSource;
    // The mixer the snapshots belong to (kept alive here) and its two states.
    std::shared_ptr<engine::AudioMixer> mixer;
    std::shared_ptr<engine::AudioMixerSnapshot> volumeDown;
    std::shared_ptr<engine::AudioMixerSnapshot> volumeUp;
    std::vector<engine::Ref<AudioElement>> elements;
    // Indexed by SFX_ID; an entry may be empty.
    std::vector<std::shared_ptr<engine::AudioClip>> sfxClip;
    bool isTransition = false;

    void FadeUp(float fadeTime) override;
    void FadeDown(float fadeTime) override;
    // Dips the current music, switches to `clip` and brings the level back; a change that is
    // still running is stopped where it is.
    void PlayMusic(std::shared_ptr<engine::AudioClip> clip) override;
    void StopMusic();
    void PlaySfx(std::shared_ptr<engine::AudioClip> clip) override;
    // May grow the pool even when the entry is empty.
    void PlaySfx(SFX_ID id);
    void SetMusicValue(float value) override;

    void TurnOn();
    void TurnOff();
    bool IsTurnOn() const;
    float GetValue() const;

    // The last free player of the pool, or a new one when all are busy.
    AudioElement* FindFreeElement();

private:
    engine::Routine MusicChange(std::shared_ptr<engine::AudioClip> clip);
    engine::RoutineId musicRoutine_ = 0;
};

// A screen's music (scene data): once the screen has started, its clip plays as the menu music
// through AudioController::PlayMusic, while the sound setting is on (GameManager::SOUND_ENABLE).
class SceneMusic : public engine::Component {
public:
    std::shared_ptr<engine::AudioClip> clip;

    void Start() override;
};

// A sound button that does nothing in this title.
class SoundButton : public engine::Component {
public:
    void Start() override {}
    void ToggleSoundButton() {}
};
