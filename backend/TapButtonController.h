#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// A two-state tab of the social dialog: runs its action when it becomes active. The two looks
// are scene data; the tab's button is bound to OnTapClicked.
class TapButtonController : public engine::Component {
public:
    engine::Ref<engine::GameObject> mActiveObj;
    engine::Ref<engine::GameObject> mInActiveObj;
    bool mIsActive = false;
    std::function<void()> showLeaderboardAction;

    void Init(bool active, std::function<void()> callback);
    void OnTapClicked();
    void DeActiveTap();

private:
    void ShowLooks();
};
