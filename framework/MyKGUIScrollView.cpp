#include "framework/MyKGUIScrollView.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace MyClasses {

void MyKGUIScrollView::Awake() {
    mScrollRect = engine::Ref<engine::ScrollRect>(GetComponent<engine::ScrollRect>());
}

void MyKGUIScrollView::MoveX(float target, float seconds) {
    if (mScrollRect) StartCoroutine(Glide(Axis::X, target, seconds));
}

void MyKGUIScrollView::MoveY(float target, float seconds) {
    // The scroll view counts from the bottom.
    if (mScrollRect) StartCoroutine(Glide(Axis::Y, 1.0f - target, seconds));
}

void MyKGUIScrollView::Move(float x, float y, float seconds) {
    if (!mScrollRect) return;
    if (mScrollRect->horizontal) MoveX(x, seconds);
    if (mScrollRect->vertical) MoveY(y, seconds);
}

void MyKGUIScrollView::MoveToStart(float seconds) {
    Move(0, 0, seconds);
}
void MyKGUIScrollView::MoveToMiddle(float seconds) {
    Move(0.5f, 0.5f, seconds);
}
void MyKGUIScrollView::MoveToEnd(float seconds) {
    Move(1, 1, seconds);
}

engine::Routine MyKGUIScrollView::Glide(Axis axis, float target, float seconds) {
    auto read = [&] {
        return axis == Axis::X ? mScrollRect->horizontalNormalizedPosition()
                               : mScrollRect->verticalNormalizedPosition();
    };
    auto write = [&](float v) {
        if (axis == Axis::X)
            mScrollRect->SetHorizontalNormalizedPosition(v);
        else
            mScrollRect->SetVerticalNormalizedPosition(v);
    };
    const float start = read();
    // No duration (or a negative one) is a jump on the first frame.
    float progress = seconds > 0 ? 0.0f : 1.0f;
    const float speed = seconds > 0 ? 1.0f / seconds : 0.0f;
    do {
        if (!mScrollRect) co_return;
        progress += speed * static_cast<float>(engine::Time::deltaTime());
        // The last frame lands on the target itself, not on start plus the rounded distance.
        write(progress >= 1 ? target : start + (target - start) * progress);
        co_await engine::NextFrame();
    } while (progress < 1);
}

}  // namespace MyClasses
