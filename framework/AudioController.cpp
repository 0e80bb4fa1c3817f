/*
 * Plays music with a fade between clips, and sound effects through a pool of AudioElement players.
 * PlayMusic starts MusicChange as a coroutine, which fades down, swaps the clip and fades up.
 * PlaySfx takes an idle or newly made player from FindFreeElement and starts it; the element's
 * Update frees it again by counting down the clip's length. SceneMusic hands its clip to PlayMusic
 * on Start if sound is enabled.
 */
#include "framework/AudioController.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "framework/GameManager.h"

bool AudioElement::Play(std::shared_ptr<engine::AudioClip> clip) {
    if (isPlaying) return false;
    isPlaying = true;
    if (!audioSource)
        audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    if (audioSource && clip) {
        audioSource->clip = clip;
        audioSource->Play();
    }
    // The busy time comes from the clip's length, not from the source. Without a clip it is 0, and
    // the next Update frees the element.
    timeRemain = clip ? clip->length() : 0;
    return true;
}

void AudioElement::Awake() {
    if (!audioSource)
        audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void AudioElement::Update() {
    if (!isPlaying) return;
    timeRemain -= static_cast<float>(engine::Time::deltaTime());
    if (timeRemain <= 0) {
        timeRemain = 0;
        isPlaying = false;
    }
}

void AudioController::FadeUp(float seconds) {
    if (volumeUp) volumeUp->TransitionTo(seconds);
}

void AudioController::FadeDown(float seconds) {
    if (volumeDown) volumeDown->TransitionTo(seconds);
}

void AudioController::PlayMusic(std::shared_ptr<engine::AudioClip> clip) {
    // Stops a change still under way, or its remaining steps would fade up and clear isTransition
    // in the middle of the new one.
    if (isTransition && musicRoutine_) StopCoroutine(musicRoutine_);
    musicRoutine_ = StartCoroutine(MusicChange(std::move(clip)));
}

engine::Routine AudioController::MusicChange(std::shared_ptr<engine::AudioClip> clip) {
    isTransition = true;
    FadeDown(fadeTime);
    // With a fadeTime of 1, the clip is swapped after 1 s, once faded down, and isTransition
    // clears after 2 s.
    co_await engine::Seconds(fadeTime);
    if (audioSource) {
        audioSource->Stop();
        audioSource->clip = clip;
        audioSource->Play();
    }
    FadeUp(fadeTime);
    co_await engine::Seconds(fadeTime);
    isTransition = false;
}

void AudioController::StopMusic() {
    if (audioSource && audioSource->clip) audioSource->Stop();
}

void AudioController::PlaySfx(std::shared_ptr<engine::AudioClip> clip) {
    if (auto* e = FindFreeElement()) e->Play(std::move(clip));
}

void AudioController::PlaySfx(SFX_ID id) {
    AudioElement* e = FindFreeElement();
    // A negative id turns into a huge index, so one bounds test covers both ends.
    const auto index = static_cast<size_t>(id);
    if (e && index < sfxClip.size() && sfxClip[index]) e->Play(sfxClip[index]);
}

void AudioController::SetMusicValue(float value) {
    engine::Prefs::SetFloat(MUS_KEY, value);
    if (audioSource) audioSource->SetVolume(value);
}

void AudioController::TurnOn() {
    engine::Prefs::SetFloat(MUS_KEY, 1);
}
void AudioController::TurnOff() {
    engine::Prefs::SetFloat(MUS_KEY, 0);
}
bool AudioController::IsTurnOn() const {
    return GetValue() > 0;
}
float AudioController::GetValue() const {
    return engine::Prefs::GetFloat(MUS_KEY, 1);
}

AudioElement* AudioController::FindFreeElement() {
    // Drops references to destroyed players first, since the loop below calls through each one.
    std::erase_if(elements, [](const engine::Ref<AudioElement>& e) { return !e; });
    AudioElement* chosen = nullptr;
    for (auto& e : elements)
        if (!e->IsPlaying()) chosen = e.get();
    if (chosen) return chosen;

    // No player is idle, so the pool grows by one: three effects at once need three elements,
    // which are then kept for reuse.
    engine::GameObject* obj = nullptr;
    if (elementTemplate) {
        obj = engine::Instantiate(elementTemplate, gameObject());
    } else {
        obj = engine::GameObject::Create("AudioElement", gameObject());
        if (obj) {
            obj->AddComponent<engine::AudioSource>();
            obj->AddComponent<AudioElement>();
        }
    }
    if (!obj) return nullptr;
    auto* element = obj->GetComponent<AudioElement>();
    if (!element) {
        CorvaneDebug::LogError("[AudioController] the player template has no AudioElement");
        // Removes the unusable copy, or each effect would leave another child behind.
        engine::Destroy(obj);
        return nullptr;
    }
    elements.emplace_back(element);
    return element;
}

void SceneMusic::Start() {
    auto* gm = GameManager::instance();
    if (!clip || !gm || !gm->SOUND_ENABLE()) return;
    if (auto* audio = AudioController::instance()) audio->PlayMusic(clip);
}
