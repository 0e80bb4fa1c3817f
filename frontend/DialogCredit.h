#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"

// The credits: the packaged credits text with its four headings coloured.
class DialogCredit : public BaseGameDialog {
public:
    static constexpr const char* kHeadingColor = "#3FA3F8";
    // A line's height in units of the font size.
    static constexpr float kLineHeight = 1.25f;
    engine::Ref<engine::Text> contentText;

    // The credits text with {0} to {3} as the four headings.
    static std::string CreditsText();
    void OnEnable() override;
};

// Scrolls the list of its own object from top to bottom: 0.15 s after its first frame, then
// 0.001 of the height every 0.05 s.
class CreditAutoScroll : public engine::Component {
public:
    static constexpr float kStartDelay = 0.15f;
    static constexpr float kStep = 0.001f;
    static constexpr float kStepSeconds = 0.05f;
    engine::Ref<engine::ScrollRect> scrollRect;

    void Start() override;

private:
    engine::Routine Scroll();
};
