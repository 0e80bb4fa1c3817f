/*
 * Lays the content's active children out in a row and, as the view scrolls, moves a child from one
 * end to the other while shifting the scroll position by that child's width, so the picture stands
 * still. Wrap does the moving, both when the scroll view reports a change and in every LateUpdate;
 * after each move it calls Refresh, which rebuilds all positions from sibling order. Sibling order
 * is thus the row's order, and positions set on the children by hand are overwritten.
 */
#include "engine/ui/InfiniteScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

namespace {
// How far (content units) past an end the view must be before a child changes ends; the same
// on both sides, so a move never undoes itself.
constexpr float kMargin = 1.0f;
}  // namespace

InfiniteScroll* InfiniteScroll::Attach(GameObject& scrollView, float spacing) {
    auto* scroll = scrollView.GetComponent<ScrollRect>();
    if (!scroll) return nullptr;
    auto* self = scrollView.GetComponent<InfiniteScroll>();
    if (!self) {
        self = scrollView.AddComponent<InfiniteScroll>();
        self->scroll_ = scroll;
        // The listener holds a bare pointer to this component, which is why OnDestroy has to
        // remove it. Attaching again reuses the component and adds no second listener.
        self->listener_ = scroll->onValueChanged.AddListener([self](Vector2) { self->Wrap(); });
    }
    self->spacing = spacing;
    self->Refresh();
    return self;
}

void InfiniteScroll::OnDestroy() {
    if (scroll_ && listener_) scroll_->onValueChanged.RemoveListener(listener_);
    scroll_ = nullptr;
}

float InfiniteScroll::RowWidth() const {
    GameObject* content = scroll_ ? scroll_->content.get() : nullptr;
    if (!content) return 0;
    float x = 0;
    int n = 0;
    for (GameObject* child : content->children()) {
        if (!child->activeSelf()) continue;
        x += child->rect().sizeDelta.x + (n++ ? spacing : 0);
    }
    return x;
}

void InfiniteScroll::Refresh() {
    GameObject* content = scroll_ ? scroll_->content.get() : nullptr;
    if (!content) return;
    RectTransform& crt = content->rect();
    crt.anchorMin = {0, 0};
    crt.anchorMax = {0, 1};
    crt.pivot = {0, 0.5f};
    // A row narrower than the view stands in its middle.
    const float row = RowWidth();
    // A row of 200 in a view of 300 gets a lead of 50 on each side, making the content exactly 300
    // wide.
    const float lead = std::max(0.0f, (ViewWidth() - row) / 2);
    crt.sizeDelta.x = row + 2 * lead;
    // Remembered so that LateUpdate can tell a resized view from an unchanged one.
    viewWidth_ = ViewWidth();
    float x = lead;
    for (GameObject* child : content->children()) {
        if (!child->activeSelf()) continue;
        RectTransform& rt = child->rect();
        rt.anchorMin = rt.anchorMax = {0, 0.5f};
        rt.pivot = {0, 0.5f};
        rt.anchoredPosition = {x, 0};
        x += rt.sizeDelta.x + spacing;
    }
    scroll_->UpdatePlacement();
}

float InfiniteScroll::ViewWidth() const {
    GameObject* content = scroll_ ? scroll_->content.get() : nullptr;
    GameObject* view =
        scroll_ ? (scroll_->viewport ? scroll_->viewport.get() : gameObject()) : nullptr;
    if (!content || !view) return 0;
    const RectPlacement cp = RectLayout::Compute(*content);
    // Dividing by the content's scale makes the width comparable with the children's sizeDelta:
    // 600 screen pixels at scale 2 are 300 units.
    return cp.scale.x > 0 ? RectLayout::ScreenRect(*view).width / cp.scale.x : 0;
}

void InfiniteScroll::LateUpdate() {
    if (std::fabs(ViewWidth() - viewWidth_) > 0.5f) Refresh();  // the view was resized
    Wrap();
}

void InfiniteScroll::Wrap() {
    GameObject* content = scroll_ ? scroll_->content.get() : nullptr;
    GameObject* view =
        scroll_ ? (scroll_->viewport ? scroll_->viewport.get() : gameObject()) : nullptr;
    if (!content || !view || wrapping_ || content->childCount() < 2) return;
    const RectPlacement cp = RectLayout::Compute(*content);
    if (cp.scale.x <= 0) return;
    const float viewWidth = RectLayout::ScreenRect(*view).width / cp.scale.x;
    // Set while children move, so that a value change raised by setting the position cannot enter
    // Wrap again through the listener.
    wrapping_ = true;
    // A fast scroll may pass several children in one step, so moves repeat, but no more often than
    // there are children.
    for (int guard = 0; guard < content->childCount(); ++guard) {
        const float row = content->rect().sizeDelta.x;
        const float hidden = row - viewWidth;
        GameObject* first = content->GetChild(0);
        GameObject* last = content->GetChild(content->childCount() - 1);
        const float firstW = first->rect().sizeDelta.x + spacing;
        const float lastW = last->rect().sizeDelta.x + spacing;
        // With so little hidden, moving a child could bring a gap into view. This also keeps
        // hidden above zero for the division below.
        if (hidden <= std::max(firstW, lastW) + kMargin) break;
        // The view's left edge, in content units from the row's start.
        const float offset = scroll_->horizontalNormalizedPosition() * hidden;
        float next = offset;
        // With children 100 wide and spacing 10, an offset of 115 exceeds 111, so the first child
        // goes last and the offset becomes 5. That is not below the margin of 1, so the move is
        // not undone.
        if (offset > firstW + kMargin) {
            first->SetAsLastSibling();
            next = offset - firstW;
        } else if (offset < kMargin && offset <= hidden - lastW - kMargin) {
            last->SetAsFirstSibling();
            next = offset + lastW;
        } else {
            break;
        }
        ++wraps_;
        Refresh();
        // Refresh has just laid the row out anew, so the position is set after it; the row's width
        // is unchanged and hidden still holds.
        scroll_->SetHorizontalNormalizedPosition(next / hidden);
    }
    wrapping_ = false;
}

}  // namespace engine
