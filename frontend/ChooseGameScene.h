#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "framework/BaseGameScene.h"

namespace engine {
class Button;
class ScrollRect;
}  // namespace engine

// The game chooser ("ChooseGame"): one cover per title ROM ("Cover/Cover{n}"), wrap-around
// controller navigation between them, a cover press that opens the title's main menu, the
// back key's exit question and, while a new version is flagged, only the forced-update dialog
// (the back key then quits). Presses are locked for 0.2 s after each cover or back press.
class ChooseGameScene : public BaseGameScene {
public:
    static constexpr const char* kMainMenuScene = "MainMenu";
    static constexpr float kLockSeconds = 0.2f;

    // ---- scene data: the cover template (a Button with a MyImageLoader), where covers go
    engine::Prefab _prefabCoverGame;
    engine::Ref<engine::GameObject> _coverContent;
    engine::Ref<engine::ScrollRect> _scrollRect;

    const std::vector<engine::Ref<engine::Button>>& covers() const { return covers_; }
    bool padControllerOn() const { return padOn_; }

    void InitCoverOfGame();
    void chooseGame(int indexGame);
    void OnBackButton();
    void onClickExit(const std::string& data);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnBecomeForeground() override;
    void OnBecomeBackground() override;

private:
    void LockBriefly();
    std::vector<engine::Ref<engine::Button>> covers_;
    bool padOn_ = false;
};

// The chooser's and the main menu's shared per-frame work for a flagged new version.
void UpdateForcedUpdateDialog(BaseGameScene& scene);
