#pragma once

#include "engine/core/Component.h"
#include "toolkit/MyKGUIManager.h"

namespace MyClasses {

// Shows the kit's first scene once per process: at once on its first frame when the delay is
// 0, else when the delay has run down in frame time. Only the first starter of a run shows its
// scene.
class MyKGUIStart : public engine::Component {
public:
    MyKGUIManager::ESceneID mDefaultScene = MyKGUIManager::ESceneID::MainMenu;
    MyKGUIManager::EPanelID mDefaultPanel = MyKGUIManager::EPanelID::MainMenuPanel;
    float mDelayTime = 0;

    static inline bool mIsStarted = false;

    void Start() override;
    void Update() override;

private:
    void _ShowDefaultScene();
};

}  // namespace MyClasses
