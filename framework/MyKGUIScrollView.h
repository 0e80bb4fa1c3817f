#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/ScrollRect.h"

namespace MyClasses {

// Glides the scroll view on its object to a normalized position over a given time. Targets
// count from the left and from the top (0 left/top, 1 right/bottom). Glides on the two axes
// may run together; each ends when its object is deactivated or destroyed.
class MyKGUIScrollView : public engine::Component {
public:
    engine::Ref<engine::ScrollRect> mScrollRect;

    void MoveX(float target, float seconds);
    void MoveY(float target, float seconds);
    // On each axis the view scrolls: to the left and top, the centre, the right and bottom.
    void MoveToStart(float seconds);
    void MoveToMiddle(float seconds);
    void MoveToEnd(float seconds);

    void Awake() override;

private:
    enum class Axis { X, Y };
    engine::Routine Glide(Axis axis, float target, float seconds);
    void Move(float x, float y, float seconds);
};

}  // namespace MyClasses
