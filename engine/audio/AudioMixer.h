#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioMixer;

// A channel of a mixer that sources play into; its level comes from the mixer's snapshots.
class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    std::shared_ptr<AudioMixer> audioMixer() const { return mixer_.lock(); }
    // The group's level now (linear, 0..1); 1 without a mixer.
    float level() const;

private:
    friend class AudioMixer;
    std::string name_;
    std::weak_ptr<AudioMixer> mixer_;
};

// A stored set of group levels.
class AudioMixerSnapshot {
public:
    const std::string& name() const { return name_; }
    std::shared_ptr<AudioMixer> audioMixer() const { return mixer_.lock(); }
    // Moves the mixer's levels to this snapshot's over `seconds` (at once for 0 or less).
    void TransitionTo(float seconds);
    const std::map<std::string, float>& levels() const { return levels_; }

private:
    friend class AudioMixer;
    std::string name_;
    std::weak_ptr<AudioMixer> mixer_;
    std::map<std::string, float> levels_;
};

// Groups with levels that snapshots set, moving linearly over a transition's time. The time is
// the game clock (scaled) unless updateMode says unscaled. Levels are linear gains 0..1.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    enum class UpdateMode { Normal = 0, UnscaledTime = 1 };
    struct Transition {
        std::string snapshot;  // empty before the first one
        float seconds = 0;
        double startTime = 0;  // on the mixer's clock
    };

    static std::shared_ptr<AudioMixer> Create(std::string name);

    std::string name;
    UpdateMode updateMode = UpdateMode::Normal;

    // A group of that name (the existing one when it exists) with its level outside snapshots.
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& group, float level = 1.0f);
    std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& group) const;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups() const;
    // A snapshot with levels for some groups; groups it leaves out keep their own level.
    std::shared_ptr<AudioMixerSnapshot> AddSnapshot(const std::string& snapshot,
                                                    std::map<std::string, float> levels);
    std::shared_ptr<AudioMixerSnapshot> FindSnapshot(const std::string& snapshot) const;

    void TransitionTo(const AudioMixerSnapshot& snapshot, float seconds);
    // The snapshot of the last transition (null before any).
    std::shared_ptr<AudioMixerSnapshot> currentSnapshot() const;
    const Transition& lastTransition() const { return last_; }
    int transitionCount() const { return transitions_; }
    bool inTransition() const;

    // The effective level of a group now (1 for an unknown group), following any transition.
    float GetLevel(const std::string& group) const;

private:
    double Now() const;
    float TargetLevel(const std::string& group) const;

    std::map<std::string, std::shared_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, float> baseLevels_;
    std::map<std::string, std::shared_ptr<AudioMixerSnapshot>> snapshots_;
    std::weak_ptr<AudioMixerSnapshot> current_;
    std::map<std::string, float> from_;  // levels when the transition began
    Transition last_;
    int transitions_ = 0;
};

}  // namespace engine
