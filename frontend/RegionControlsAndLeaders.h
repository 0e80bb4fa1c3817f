#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The main menu's controls region: the touch-controls or the controller-mapping dialog, by the
// current input mode. Its leaderboard button is dormant: the region shows a controls button.
class RegionControlsAndLeaders : public engine::Component {
public:
    engine::Ref<engine::GameObject> _btnRectTransform;
    engine::Ref<engine::Button> _btnHighScore;
    engine::Ref<engine::Text> _labelLeaderboard;
    engine::Ref<engine::Image> _leaderboardIcon;
    // The touch-controls dialog and the controller-mapping dialog.
    engine::Prefab _prefabDialogControl;
    engine::Prefab _prefabDialogControllerMapping;
    // The leaderboard dialog; never opened.
    engine::Prefab _prefabLeaderBoard;

    engine::GameObject* btnRectTransform() const { return _btnRectTransform.get(); }

    // The button: the controller mapping in HANDHELD mode, the touch controls in TOUCH mode.
    // `data` is not used.
    void OnBtnSocialClicked(const std::string& data);
    // Does nothing (the leaderboard is dormant); the menu calls it at its start and whenever
    // social networks become available or unavailable.
    void UpdateLeaderboardButton();

    // Hides the leaderboard icon and labels the button as the controls button, centred.
    void Start() override;
};
