#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/MyPointerEvent.h"

namespace MyClasses {

// A button with pointer-down, held and pointer-up events, and a grey-out. Clicks still reach
// onClick as on any button. The held event fires every frame of a press, but only for presses
// that began after it was first asked for.
class MyKGUIButton : public engine::Button {
public:
    MyPointerEvent& OnEventPointerDown();
    MyPointerEvent& OnEventPointerPress();
    MyPointerEvent& OnEventPointerUp();

    void SetActive(bool value);
    void SetEnable(bool value);
    // The grey-scale material on the image and the label, or none; a missing part is skipped.
    void SetGray(bool value);
    void SetImage(std::shared_ptr<engine::Sprite> sprite);
    void SetText(const std::string& text);

    // The image of the target graphic, else the one on this object.
    engine::Image* image();
    // The label of the direct child named "Text".
    engine::Text* text();

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Image> mImage;
    engine::Ref<engine::Text> mText;
    std::unique_ptr<MyPointerEvent> mOnEventPointerDown;
    std::unique_ptr<MyPointerEvent> mOnEventPointerPress;
    std::unique_ptr<MyPointerEvent> mOnEventPointerUp;
    std::optional<engine::PointerEventData> mPointerEventDataPress;
};

}  // namespace MyClasses
