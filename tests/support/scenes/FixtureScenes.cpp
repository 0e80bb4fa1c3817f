/*
 * Registers two small scenes for framework tests. The first builds the framework managers and a
 * screen, the second only a screen, so changing to it builds no second set of managers.
 */
#include "tests/support/scenes/FixtureScenes.h"

#include "framework/BaseGameDialog.h"
#include "scenes/FrameworkManagers.h"

namespace vh::test {

void FixtureScreen::Update() {
    if (BackKeyPressedThisFrame()) OnBackButtonPressed();
}

void FixtureScreen::OnBackButtonPressed() {
    // Counted even when no dialog is open, so a test can tell that the key arrived.
    ++backPresses;
    if (GetCurrentDialog()) CloseCurrentDialog(BaseGameDialog::BUTTON_ACTION_CLOSE);
}

void BuildFrameworkFixtureScene(engine::Scene&) {
    scenes::BuildFrameworkManagers();
    scenes::BuildScreenCanvas<FixtureScreen>();
}

void BuildFrameworkFixtureNextScene(engine::Scene&) {
    scenes::BuildScreenCanvas<FixtureScreen>();
}

void RegisterFrameworkFixtureScenes() {
    engine::Scenes::Register(kFixtureScene, &BuildFrameworkFixtureScene);
    engine::Scenes::Register(kFixtureNextScene, &BuildFrameworkFixtureNextScene);
}

}  // namespace vh::test
