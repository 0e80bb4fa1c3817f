#pragma once

#include "engine/core/Scene.h"
#include "framework/BaseGameScene.h"

namespace vh::test {

// A plain screen: the back key (escape or the UI's "Cancel") closes the top dialog with
// "BUTTON_ACTION_CLOSE", as the app's screens do.
class FixtureScreen : public BaseGameScene {
public:
    int backPresses = 0;
    void Update() override;
    void OnBackButtonPressed() override;
};

// "FrameworkFixture": the app's framework managers and a FixtureScreen. "FrameworkFixtureNext":
// another FixtureScreen (its own opener) and nothing else, to change scenes to.
void BuildFrameworkFixtureScene(engine::Scene& scene);
void BuildFrameworkFixtureNextScene(engine::Scene& scene);
inline constexpr const char* kFixtureScene = "FrameworkFixture";
inline constexpr const char* kFixtureNextScene = "FrameworkFixtureNext";
void RegisterFrameworkFixtureScenes();

}  // namespace vh::test
