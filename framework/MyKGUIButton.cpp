/*
 * Raises pointer events for a button and changes its look and content. An event object exists only
 * once someone has asked for it, and the handlers skip those nobody asked for. OnPointerDown
 * stores a copy of the pointer data, Update refreshes it and raises the held event from it every
 * frame, and OnPointerUp or OnDisable drops it, which ends the held events.
 */
#include "framework/MyKGUIButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "framework/MyAssetManager.h"

namespace MyClasses {

namespace {
MyPointerEvent& Lazy(std::unique_ptr<MyPointerEvent>& slot) {
    if (!slot) slot = std::make_unique<MyPointerEvent>();
    return *slot;
}
}  // namespace

MyPointerEvent& MyKGUIButton::OnEventPointerDown() {
    return Lazy(mOnEventPointerDown);
}
MyPointerEvent& MyKGUIButton::OnEventPointerPress() {
    return Lazy(mOnEventPointerPress);
}
MyPointerEvent& MyKGUIButton::OnEventPointerUp() {
    return Lazy(mOnEventPointerUp);
}

engine::Image* MyKGUIButton::image() {
    // A found image is kept, so a targetGraphic assigned later is not picked up; while none is
    // found, each call searches again.
    if (!mImage) {
        auto* fromTarget = dynamic_cast<engine::Image*>(targetGraphic.get());
        mImage =
            engine::Ref<engine::Image>(fromTarget ? fromTarget : GetComponent<engine::Image>());
    }
    return mImage.get();
}

engine::Text* MyKGUIButton::text() {
    if (!mText && gameObject()) {
        // The first child of that name ends the search even if it carries no Text component; the
        // result is then null.
        for (auto* child : gameObject()->children())
            if (child->name() == "Text") {
                mText = engine::Ref<engine::Text>(child->GetComponent<engine::Text>());
                break;
            }
    }
    return mText.get();
}

void MyKGUIButton::SetActive(bool value) {
    if (gameObject()) gameObject()->SetActive(value);
}

void MyKGUIButton::SetEnable(bool value) {
    SetEnabled(value);
}

void MyKGUIButton::SetGray(bool value) {
    std::shared_ptr<engine::Material> material = value ? MyAssetManager::Get2DGrayScale() : nullptr;
    if (auto* img = image()) img->material = material;
    if (auto* label = text()) label->material = material;
}

void MyKGUIButton::SetImage(std::shared_ptr<engine::Sprite> sprite) {
    if (auto* img = image()) img->sprite = std::move(sprite);
}

void MyKGUIButton::SetText(const std::string& value) {
    if (auto* label = text()) label->text = value;
}

void MyKGUIButton::OnPointerDown(engine::PointerEventData& e) {
    if (mOnEventPointerDown) mOnEventPointerDown->Invoke(e);
    engine::Button::OnPointerDown(e);  // the pressed look
    // Tested after the down listeners have run, so one that asks for the held event for the first
    // time still gets it for this press.
    if (mOnEventPointerPress) mPointerEventDataPress = e;
}

void MyKGUIButton::OnPointerUp(engine::PointerEventData& e) {
    engine::Button::OnPointerUp(e);  // the normal look
    // Cleared before the up listeners run, so they already see the press as ended.
    mPointerEventDataPress.reset();
    if (mOnEventPointerUp) mOnEventPointerUp->Invoke(e);
}

void MyKGUIButton::Update() {
    if (!mPointerEventDataPress || !mOnEventPointerPress) return;
    // Follow the pointer as the event system tracks it while it stays down.
    if (auto* es = engine::EventSystem::current())
        if (const auto* live = es->pointer(mPointerEventDataPress->pointerId))
            mPointerEventDataPress = *live;
    engine::PointerEventData data = *mPointerEventDataPress;  // a listener may end the press
    mOnEventPointerPress->Invoke(data);
}

void MyKGUIButton::OnDisable() {
    // The release of a press goes nowhere once the button is off; do not hold it past that.
    mPointerEventDataPress.reset();
    engine::Button::OnDisable();
}

}  // namespace MyClasses
