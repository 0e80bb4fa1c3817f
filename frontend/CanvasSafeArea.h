#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/io/Device.h"

class MainMenuScene;

// Sizes the main menu's side panels around a display cut-out and gives the banner its right
// margin. Without a cut-out at the sides the margin is 280 and the panels stay as they are;
// otherwise the right panel is p wide (280 + half the cut-out - 10 in landscape right, 280 in
// landscape left, 0 in any other orientation), the left one ends where it begins, the margin
// is p and the main menu sets its banner up again. Recomputed when the orientation changes.
class CanvasSafeArea : public engine::Component {
public:
    static constexpr int kDefaultMargin = 280;
    static constexpr float kPanelWidth = 280;
    static constexpr float kNotchInset = 10;

    engine::Ref<engine::GameObject> _panelRight;
    engine::Ref<engine::GameObject> _panelLeft;
    engine::Ref<MainMenuScene> _mainMenu;
    engine::ScreenOrientation lastOrientation = engine::ScreenOrientation::AutoRotation;

    int32_t marginRight() const { return _marginRight; }
    void ApplySafeArea();

    void Start() override;
    void Update() override;

private:
    int32_t _marginRight = 0;
};
