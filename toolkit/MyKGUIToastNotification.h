#pragma once

#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"
#include "framework/MyTime.h"

namespace MyClasses {

// The kit's one toast: a short text under "CanvasOnTop" ("ToastNotification", its text on the
// descendant "Text") that plays "FadeIn", counts its time down in frame time and then plays
// "FadeOut". A new toast during a countdown restarts it with its own text and time.
class MyKGUIToastNotification {
public:
    engine::GameObject* Root() const { return mRoot.get(); }
    void SetRoot(engine::GameObject* root) { mRoot = root; }
    engine::Text* TextComponent() const { return mText.get(); }
    engine::Animator* AnimatorComponent() const { return mAnimator.get(); }
    const std::optional<MyTimer>& Timer() const { return mTimer; }

    void Toast(const std::string& text, float seconds);
    // The per-frame step the manager runs.
    void Update(float dt);
    // The structure built when no template exists: an animation component, "BG" with an image
    // and under it "Text".
    void FakeStructure();

    void _Init();
    void _Show(const std::string& text, float seconds);
    void _Hide();

private:
    engine::Ref<engine::Text> mText;
    engine::Ref<engine::GameObject> mRoot;
    engine::Ref<engine::Animator> mAnimator;
    std::optional<MyTimer> mTimer;
};

}  // namespace MyClasses
