#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// What a state does to the object over its length: sample(object, t) with t from 0 to 1.
struct AnimationClip {
    float length = 0.25f;
    bool loop = false;
    std::function<void(GameObject&, float)> sample;

    // Local scale from one value to another.
    static AnimationClip Scale(Vector3 from, Vector3 to, float seconds);
    // The alpha of the object's CanvasGroup (added when missing) from one value to another.
    static AnimationClip CanvasGroupAlpha(float from, float to, float seconds);
};

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // 0 at the start, 1 at the end of one pass (loops go on)
    float length = 0;
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

// A small state player: named states, registered by the object's builder; the first state
// added is the default one, entered each time the animator is enabled. Play switches state;
// each frame the current state advances (game time, or real time) and writes its clip.
class Animator : public Component {
public:
    enum class UpdateMode { Normal = 0, UnscaledTime = 1 };

    static constexpr const char* kOpen = "Open";
    static constexpr const char* kClose = "Close";

    UpdateMode updateMode = UpdateMode::Normal;
    float speed = 1;

    void AddState(const std::string& name, AnimationClip clip);
    void SetDefaultState(const std::string& name);
    // The two states dialogs use: "Open" (default) scales 0 -> 1, "Close" scales 1 -> 0.
    void AddDialogStates(float seconds = 0.25f);
    bool HasState(int layer, const std::string& name) const;
    bool hasController() const { return !states_.empty(); }

    // Starts a state from normalizedTime; an unknown name changes nothing (logged).
    void Play(const std::string& name, int layer = 0, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Advances by `seconds` and writes the state now (what Update does each frame).
    void Tick(float seconds);

    void OnEnable() override;
    void Update() override;

private:
    std::map<std::string, AnimationClip> states_;
    std::string default_;
    std::string current_;
    float time_ = 0;  // seconds into the current state
};

}  // namespace engine
