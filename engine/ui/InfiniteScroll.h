#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

class ScrollRect;

// The endless extension of a horizontal scroll view: its content's children stand in one row
// (left to right, `spacing` apart, each as wide as its rect), and when the view scrolls so far
// that a child at one end is wholly out of sight, that child moves to the other end and the
// view's position follows, so the strip scrolls without end in both directions. A row no
// wider than the view plus its widest child stays still. Added to the scroll view's object at
// run time (Attach). A row narrower than the view stands centred in it.
class InfiniteScroll : public Component {
public:
    float spacing = 0;

    // The behaviour on the object's scroll view (the one already there, or a new one); null
    // when the object has no ScrollRect.
    static InfiniteScroll* Attach(GameObject& scrollView, float spacing = 0);

    // Lays the content's children out again (after children were added or resized).
    void Refresh();
    // Children moved from one end to the other so far.
    uint64_t wraps() const { return wraps_; }

    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Wrap();
    float RowWidth() const;
    float ViewWidth() const;  // in the content's units
    float viewWidth_ = 0;
    ScrollRect* scroll_ = nullptr;
    uint64_t listener_ = 0;
    bool wrapping_ = false;
    uint64_t wraps_ = 0;
};

}  // namespace engine
