/*
 * Turns a leaderboard button into the controls button at start and, on a press, opens one of two
 * dialogs. The input mode is read at the press, so a change of mode after Start needs no refresh
 * here.
 */
#include "frontend/RegionControlsAndLeaders.h"

#include "framework/DialogOpener.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "input/GameInputController.h"
#include "services/AnalyticsManager.h"

void RegionControlsAndLeaders::Start() {
    if (_leaderboardIcon)
        if (engine::GameObject* icon = _leaderboardIcon->gameObject()) icon->SetActive(false);
    if (_labelLeaderboard) {
        _labelLeaderboard->text = MyLocalizationManager::LoadKey("_SETTINGS_CONTROL_SETTINGS");
        if (engine::GameObject* label = _labelLeaderboard->gameObject()) {
            // Only y is kept, and x becomes 0 to centre the label: (40, -6, 0) ends at (0, -6, 0).
            engine::Vector3 p = label->rect().localPosition();
            label->rect().SetLocalPosition({0, p.y, 0});
        }
    }
}

void RegionControlsAndLeaders::OnBtnSocialClicked(const std::string&) {
    if (auto* analytics = AnalyticsManager::instance()) analytics->EmulationBoot();
    // Stays null for a mode that matches neither case, and the check below then opens nothing.
    const engine::Prefab* dialog = nullptr;
    switch (GameInputController::currentInputMode) {
        case InputMode::HANDHELD:
            dialog = &_prefabDialogControllerMapping;
            break;
        case InputMode::TOUCH:
            dialog = &_prefabDialogControl;
            break;
    }
    auto* gm = GameManager::instance();
    if (DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr; opener && dialog)
        opener->OpenDialog(*dialog, "");
}

void RegionControlsAndLeaders::UpdateLeaderboardButton() {}
