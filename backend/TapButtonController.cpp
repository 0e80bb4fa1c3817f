/*
 * Switches between two looks by a flag: a tap runs the stored action only while inactive.
 */
#include "backend/TapButtonController.h"

void TapButtonController::ShowLooks() {
    if (mActiveObj) mActiveObj->SetActive(mIsActive);
    if (mInActiveObj) mInActiveObj->SetActive(!mIsActive);
}

void TapButtonController::Init(bool active, std::function<void()> callback) {
    mIsActive = active;
    showLeaderboardAction = std::move(callback);
    ShowLooks();
}

void TapButtonController::OnTapClicked() {
    if (mIsActive) return;
    mIsActive = true;
    ShowLooks();
    // Runs a copy, so the action may itself replace showLeaderboardAction through Init.
    if (auto action = showLeaderboardAction) action();
}

void TapButtonController::DeActiveTap() {
    if (!mIsActive) return;
    mIsActive = false;
    ShowLooks();
}
