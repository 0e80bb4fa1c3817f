/*
 * Works out group levels on request from a clock, with no update per frame. TransitionTo freezes
 * the present levels in from_ and stamps the start time; GetLevel then blends from those towards
 * TargetLevel. Groups and snapshots point back to their mixer weakly, so they may outlive it.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>

#include "engine/core/Math.h"
#include "engine/core/Time.h"

namespace engine {

float AudioMixerGroup::level() const {
    auto m = mixer_.lock();
    return m ? m->GetLevel(name_) : 1.0f;
}

void AudioMixerSnapshot::TransitionTo(float seconds) {
    if (auto m = mixer_.lock()) m->TransitionTo(*this, seconds);
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    auto m = std::make_shared<AudioMixer>();
    m->name = std::move(name);
    return m;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& group, float level) {
    auto& g = groups_[group];
    if (!g) {
        g = std::make_shared<AudioMixerGroup>();
        g->name_ = group;
        // Needs the mixer to be owned by a shared_ptr, as from Create; otherwise this link is
        // empty and the group's level() stays 1.
        g->mixer_ = weak_from_this();
    }
    // Also runs for an existing group, so adding it again without a level puts its base back to 1.
    baseLevels_[group] = Clamp01(level);
    return g;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::groups() const {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    for (auto& [k, g] : groups_) out.push_back(g);
    return out;
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::AddSnapshot(const std::string& snapshot,
                                                            std::map<std::string, float> levels) {
    auto s = std::make_shared<AudioMixerSnapshot>();
    s->name_ = snapshot;
    s->mixer_ = weak_from_this();
    for (auto& [g, v] : levels) {
        s->levels_[g] = Clamp01(v);
        // GetLevel answers 1 for groups it does not know, so a group named only here has to be
        // added for its level to count.
        if (!groups_.count(g)) AddGroup(g);
    }
    snapshots_[snapshot] = s;
    return s;
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::FindSnapshot(const std::string& snapshot) const {
    auto it = snapshots_.find(snapshot);
    return it == snapshots_.end() ? nullptr : it->second;
}

double AudioMixer::Now() const {
    return updateMode == UpdateMode::UnscaledTime ? Time::unscaledTime() : Time::time();
}

void AudioMixer::TransitionTo(const AudioMixerSnapshot& snapshot, float seconds) {
    auto self = snapshot.mixer_.lock();
    if (self.get() != this) return;
    // Start from where the levels are now, so an interrupted transition does not jump.
    std::map<std::string, float> now;
    for (auto& [g, grp] : groups_) now[g] = GetLevel(g);
    from_ = std::move(now);
    // Changed only after from_ is filled, because GetLevel reads current_ and last_.
    current_ = FindSnapshot(snapshot.name());
    last_ = {snapshot.name(), std::max(0.0f, seconds), Now()};
    ++transitions_;
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::currentSnapshot() const {
    return current_.lock();
}

bool AudioMixer::inTransition() const {
    return transitions_ > 0 && last_.seconds > 0 && Now() + 1e-6 < last_.startTime + last_.seconds;
}

float AudioMixer::TargetLevel(const std::string& group) const {
    if (auto s = current_.lock()) {
        auto it = s->levels_.find(group);
        if (it != s->levels_.end()) return it->second;
    }
    auto b = baseLevels_.find(group);
    return b == baseLevels_.end() ? 1.0f : b->second;
}

float AudioMixer::GetLevel(const std::string& group) const {
    if (!groups_.count(group)) return 1.0f;
    float target = TargetLevel(group);
    if (transitions_ == 0 || last_.seconds <= 0) return target;
    auto f = from_.find(group);
    // A group added since the transition began has no start level and sits at its target at once.
    float from = f == from_.end() ? target : f->second;
    double t = (Now() - last_.startTime) / last_.seconds;
    // From 1 to 0.2 over 2 seconds, half a second in gives t = 0.25 and level 0.8; past the end t
    // stays 1.
    t = std::clamp(t, 0.0, 1.0);
    return from + (target - from) * static_cast<float>(t);
}

}  // namespace engine
