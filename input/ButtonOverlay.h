#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// The size label of one control copy in the touch layout editor: it follows its copy on the
// label canvas and shows the copy's size factor.
class ButtonOverlay : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Text> text;
    // Canvas units between the copy's centre and the label at factor 1.
    float baseOffset = 0;

    // Moves the background and the text away from the label's origin by baseOffset × factor
    // on both axes and shows the factor.
    void ScaleOffsetWithRatio(float factor);
    // "1.0" at exactly 1, else the factor's shortest decimal form; always with a "." point.
    static std::string FactorText(float factor);
    // Shows or hides the text and the background together.
    void SetVisible(bool visible);

    void Update() override;
};

// The label canvas of the layout editor: one label per control copy.
class AdvancedControlOverlay : public engine::Component {
public:
    engine::Ref<ButtonOverlay> dPad, btnA, btnB, btnC, btnX, btnY, btnZ, btnC1, btnC2, btnC3;
};
