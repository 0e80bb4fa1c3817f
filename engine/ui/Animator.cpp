/*
 * Plays one named clip at a time on the animator's object. Tick adds the seconds, times speed, to
 * the time in the current state, turns that into a position from 0 to 1 and passes it to the
 * clip's sample function, which writes the object. Enabling starts the default state again, while
 * Play only sets state and time, so its pose appears at the next Tick.
 */
#include "engine/ui/Animator.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace engine {

AnimationClip AnimationClip::Scale(Vector3 from, Vector3 to, float seconds) {
    AnimationClip c;
    c.length = seconds;
    c.sample = [from, to](GameObject& obj, float t) {
        obj.rect().localScale = {Lerp(from.x, to.x, t), Lerp(from.y, to.y, t),
                                 Lerp(from.z, to.z, t)};
    };
    return c;
}

AnimationClip AnimationClip::CanvasGroupAlpha(float from, float to, float seconds) {
    AnimationClip c;
    c.length = seconds;
    c.sample = [from, to](GameObject& obj, float t) {
        auto* g = obj.GetComponent<CanvasGroup>();
        if (!g) g = obj.AddComponent<CanvasGroup>();
        g->alpha = Lerp(from, to, t);
    };
    return c;
}

void Animator::AddState(const std::string& name, AnimationClip clip) {
    if (states_.empty() && default_.empty()) default_ = name;
    states_[name] = std::move(clip);
    // When the animator was enabled before it had states, OnEnable found no default; the first
    // state added is entered here instead.
    if (current_.empty() && isActiveAndEnabled()) current_ = default_;
}

void Animator::SetDefaultState(const std::string& name) {
    if (states_.count(name)) default_ = name;
}

void Animator::AddDialogStates(float seconds) {
    AddState(kOpen, AnimationClip::Scale({0, 0, 0}, {1, 1, 1}, seconds));
    AddState(kClose, AnimationClip::Scale({1, 1, 1}, {0, 0, 0}, seconds));
    SetDefaultState(kOpen);
}

bool Animator::HasState(int layer, const std::string& name) const {
    return layer == 0 && states_.count(name) > 0;
}

void Animator::Play(const std::string& name, int layer, float normalizedTime) {
    auto it = states_.find(name);
    if (layer != 0 || it == states_.end()) {
        Log::Warning("Animator on '" + (gameObject() ? gameObject()->name() : std::string("?")) +
                     "': no state '" + name + "'");
        return;
    }
    current_ = name;
    float t = std::isfinite(normalizedTime) ? normalizedTime : 0;
    // Starting halfway through a 0.25 second clip sets 0.125 seconds.
    time_ = t * it->second.length;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0) return info;
    auto it = states_.find(current_);
    if (it == states_.end()) return info;
    info.name = current_;
    info.length = it->second.length;
    info.loop = it->second.loop;
    // Not limited to 1: 0.5 seconds into a 0.25 second clip gives 2. A clip without length counts
    // as finished.
    info.normalizedTime = it->second.length > 0 ? time_ / it->second.length : 1.0f;
    return info;
}

void Animator::Tick(float seconds) {
    auto it = states_.find(current_);
    if (it == states_.end() || !gameObject()) return;
    time_ += seconds * speed;
    const AnimationClip& clip = it->second;
    float t = clip.length > 0 ? time_ / clip.length : 1.0f;
    // A loop keeps the fraction, so 2.5 passes sample 0.5, and floor also brings negative times
    // into range. Otherwise the position is held at the ends, and the last pose is written again
    // on each Tick.
    if (clip.loop)
        t = t - std::floor(t);
    else
        t = Clamp01(t);
    if (clip.sample) clip.sample(*gameObject(), t);
}

void Animator::OnEnable() {
    current_ = default_;
    time_ = 0;
}

void Animator::Update() {
    Tick(static_cast<float>(updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                   : Time::deltaTime()));
}

}  // namespace engine
