/*
 * Pages through a ring of ads with three images, of which the middle one holds the current ad.
 * WillShow stores the ads, builds the dots and fills the pages through RefreshContent. Arrows and
 * drags choose a target position, and the MoveScrollRect routine slides there. When a slide ends
 * on an outer page, RefreshContent makes that ad current and recentres. Sprites are requested from
 * the kit for each page and given back when the page is refilled or the view is disabled.
 */
#include "crosspromo/VLQPromoUI_FullScreenView.h"

#include <cmath>

#include "crosspromo/VLQPromo.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectLayout.h"

namespace {
// Page n sits at (n - 1) * m_spacing; MoveToPage computes the same values, so both must change
// together.
constexpr float kPagePositions[VLQPromoUI_FullScreenView::m_pageCount] = {0.0f, 0.5f, 1.0f};
}

// ---------------------------------------------------------------- showing

void VLQPromoUI_FullScreenView::Start() {
    if (auto* content = m_scrolledContent.get()) {
        // With content three views wide, the scroll travel is two widths and one page is 0.5 of
        // it: a 1000 wide view gets 3000 of content and 2000 of travel.
        const float width = engine::RectLayout::LocalRect(*gameObject()).width;
        content->rect().sizeDelta.x = static_cast<float>(m_pageCount) * width;
    }
}

void VLQPromoUI_FullScreenView::WillShow(const std::vector<VLQPromoAd>& ads, int32_t firstAd,
                                         const std::optional<std::string>& buttonText) {
    currentAd = firstAd;
    m_ads = ads;
    m_contentScroller = GetComponent<engine::ScrollRect>();
    // With a single ad there is nowhere to page to, so arrows, dots and sideways dragging are
    // switched off.
    const bool several = m_ads.size() > 1;
    if (auto* b = m_previousAdButton.get()) b->gameObject()->SetActive(several);
    if (auto* b = m_nextAdButton.get()) b->gameObject()->SetActive(several);
    if (auto* row = m_pipHorizontalGroup.get()) row->SetActive(several);
    if (auto* scroller = m_contentScroller.get()) scroller->horizontal = several;
    const std::string text = buttonText.value_or(m_defualtButtonLocalisation);
    for (auto& field : m_buttonTextField)
        if (field) field->text = text;
    // The dots must exist before RefreshContent, which fills the one for the first ad.
    BuildPips();
    RefreshContent(firstAd);
}

void VLQPromoUI_FullScreenView::BuildPips() {
    // Cleared before the row is checked, so without a row the list is empty and RefreshContent
    // skips the dots.
    m_pips.clear();
    engine::GameObject* row = m_pipHorizontalGroup.get();
    if (!row) return;
    // Iterates over a copy, so changes to the row's own child list cannot disturb the loop.
    for (engine::GameObject* child : std::vector<engine::GameObject*>(row->children())) {
        child->SetActive(false);  // out of the row's layout until it is gone
        engine::Destroy(child);
    }
    const int32_t count = static_cast<int32_t>(m_ads.size());
    for (int32_t i = 0; i < count; ++i) {
        auto* pip = engine::GameObject::Create("Ad Pip " + std::to_string(i), row);
        pip->rect().localScale = {1, 1, 1};
        auto* image = pip->AddComponent<engine::Image>();
        image->sprite = m_emptyPip;
        image->raycastTarget = false;
        m_pips.emplace_back(image);
    }
    float spacing = 0;
    if (auto* grid = row->GetComponent<engine::GridLayoutGroup>()) spacing = grid->spacing.x;
    const float pipWidth = m_emptyPip && m_emptyPip->texture()
                               ? static_cast<float>(m_emptyPip->texture()->width())
                               : 0;
    // Five dots 20 wide with a spacing of 10 need 5 * 20 + 4 * 10 = 140.
    row->rect().sizeDelta.x =
        pipWidth * static_cast<float>(count) + spacing * static_cast<float>(count - 1);
}

void VLQPromoUI_FullScreenView::RefreshContent(int32_t index) {
    const int32_t count = static_cast<int32_t>(m_ads.size());
    if (index < 0 || index >= count) return;
    // The old dot is emptied while currentAd still names it. On the first call both indexes are
    // equal, and the fill below wins.
    if (currentAd >= 0 && currentAd < static_cast<int32_t>(m_pips.size()) && m_pips[currentAd])
        m_pips[currentAd]->sprite = m_emptyPip;
    if (index < static_cast<int32_t>(m_pips.size()) && m_pips[index])
        m_pips[index]->sprite = m_fullPip;
    // Must be set before the pages are filled, because PreviousAd and NextAd count from it. With
    // three ads and index 0, the pages show ads 2, 0 and 1.
    currentAd = index;
    ShowPage(m_ImagePrev.get(), m_ads[PreviousAd()]);
    ShowPage(m_Image.get(), m_ads[currentAd]);
    ShowPage(m_ImageNext.get(), m_ads[NextAd()]);
    // After a slide the middle page now holds the ad that the outer page showed, so the jump back
    // keeps the same ad in view.
    SetScrollPosition(0.5f);
    m_startPosition = m_endPosition = 0.5f;
    m_pageNumber = 2;
    VLQPromo::OnShowFullScreenView(m_ads[currentAd]);
}

void VLQPromoUI_FullScreenView::ClearPage(engine::Image* image) {
    if (!image || !image->sprite) return;
    // The image gives up its sprite before the release, so a second ClearPage finds nothing and
    // the reference is returned once.
    auto sprite = std::move(image->sprite);
    image->sprite = nullptr;
    image->SetEnabled(false);
    VLQPromo::ReleaseFullScreenTexture(sprite);
}

void VLQPromoUI_FullScreenView::ShowPage(engine::Image* image, const VLQPromoAd& ad) {
    if (!image) return;
    ClearPage(image);
    image->sprite = VLQPromo::RequestFullScreenTexture(ad.FullScreenTexture);
    // An image without a sprite is disabled, so a failed request leaves the page empty.
    image->SetEnabled(image->sprite != nullptr);
}

// Gives back the sprites of all three pages; the next WillShow requests them anew.
void VLQPromoUI_FullScreenView::OnDisable() {
    ClearPage(m_ImagePrev.get());
    ClearPage(m_Image.get());
    ClearPage(m_ImageNext.get());
    m_positionAnimator = 0;  // routines end with the object
}

int32_t VLQPromoUI_FullScreenView::PreviousAd() const {
    const int32_t count = static_cast<int32_t>(m_ads.size());
    // The index wraps around: with three ads, 0 goes back to 2, and NextAd goes from 2 to 0. For
    // an empty list both return 0, which is then no valid index.
    if (count == 0) return 0;
    return currentAd <= 0 ? count - 1 : currentAd - 1;
}

int32_t VLQPromoUI_FullScreenView::NextAd() const {
    const int32_t count = static_cast<int32_t>(m_ads.size());
    if (count == 0) return 0;
    return currentAd + 1 >= count ? 0 : currentAd + 1;
}

// ---------------------------------------------------------------- buttons

void VLQPromoUI_FullScreenView::LeftButtonClicked() {
    // Only starts the slide; the current ad changes when MoveScrollRect arrives.
    AnimateTo(kPagePositions[0]);
}

void VLQPromoUI_FullScreenView::RightButtonClicked() {
    AnimateTo(kPagePositions[2]);
}

void VLQPromoUI_FullScreenView::PlayForFreeButtonClicked() {
    if (currentAd >= 0 && currentAd < static_cast<int32_t>(m_ads.size()))
        VLQPromo::PlayForFreeButtonClicked(m_ads[currentAd]);
}

void VLQPromoUI_FullScreenView::MoveToPage(int32_t pageNumber) {
    if (pageNumber >= 1 && pageNumber <= m_pageCount && pageNumber != m_pageNumber)
        AnimateTo(static_cast<float>(pageNumber - 1) * m_spacing);
}

bool VLQPromoUI_FullScreenView::CloseEnough(float a, float b) {
    return std::fabs(a - b) < accuracy;
}

// ---------------------------------------------------------------- dragging

float VLQPromoUI_FullScreenView::scrollPosition() const {
    auto* scroller = m_contentScroller.get();
    // Without a scroll view the last target stands in for the position.
    return scroller ? scroller->horizontalNormalizedPosition() : m_endPosition;
}

void VLQPromoUI_FullScreenView::SetScrollPosition(float p) {
    if (auto* scroller = m_contentScroller.get()) scroller->SetHorizontalNormalizedPosition(p);
}

int32_t VLQPromoUI_FullScreenView::DockedToPageNumber(float p) {
    for (int32_t page = 1; page <= m_pageCount; ++page)
        if (CloseEnough(p, kPagePositions[page - 1])) {
            SetScrollPosition(kPagePositions[page - 1]);
            return page;
        }
    return 0;
}

void VLQPromoUI_FullScreenView::OnBeginDrag(engine::PointerEventData&) {
    m_startDragPostion = scrollPosition();
}

void VLQPromoUI_FullScreenView::OnEndDrag(engine::PointerEventData&) {
    const float p = scrollPosition();
    if (int32_t page = DockedToPageNumber(p)) {
        m_pageNumber = page;
        return;
    }
    const int32_t s = p >= m_startDragPostion ? 1 : -1;
    // A drag from 0.5 to 0.7 covers 0.2, beyond the snap distance of 0.16665, so it goes on from
    // page 2 to page 3. A target outside 1 to 3 starts no slide.
    if (std::fabs(m_startDragPostion - p) >= m_snapDistance) {
        const int32_t target = m_pageNumber + s;
        if (target >= 1 && target <= m_pageCount) AnimateTo(kPagePositions[target - 1]);
        return;
    }
    // A short drag goes back to the page it started from (or the one it was nearest).
    m_startPosition = p;
    // Each page claims a window 0.5 wide, shifted against the drag direction, so neighbouring
    // windows meet without a gap. Dragging right to 0.6 falls into page 2's window of 0.16665 to
    // 0.66665 and returns to 0.5. On a shared edge the lower page wins, as the loop stops at the
    // first fit.
    const float ahead = m_spacing - m_snapDistance;
    for (float e : kPagePositions) {
        const bool fits = s > 0 ? (e - ahead <= p && p <= e + m_snapDistance)
                                : (e - m_snapDistance <= p && p <= e + ahead);
        if (fits) {
            m_endPosition = e;
            break;
        }
    }
    if (CloseEnough(p, m_endPosition)) return;
    StartAnimation();
}

// ---------------------------------------------------------------- animation

bool VLQPromoUI_FullScreenView::isAnimating() const {
    return m_positionAnimator != 0 && IsRoutineRunning(m_positionAnimator);
}

void VLQPromoUI_FullScreenView::AnimateTo(float target) {
    m_endPosition = target;
    // Starting from the present position lets a new target take over a running slide without a
    // jump.
    m_startPosition = scrollPosition();
    StartAnimation();
}

void VLQPromoUI_FullScreenView::StartAnimation() {
    // The old routine is stopped first, so two slides do not fight over the scroll position.
    if (m_positionAnimator) StopCoroutine(m_positionAnimator);
    m_positionAnimator = 0;
    m_positionAnimator = StartCoroutine(MoveScrollRect());
}

float VLQPromoUI_FullScreenView::ApplyEasingStyle(float t) {
    // The two halves mirror each other and meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives
    // 0.9375.
    const float u = 2 * t;
    if (u < 1) return u * u * u / 2;
    const float v = u - 2;
    return (v * v * v + 2) / 2;
}

engine::Routine VLQPromoUI_FullScreenView::MoveScrollRect() {
    // Local copies keep this slide's ends fixed across frames even if the members are written
    // meanwhile.
    const float start = m_startPosition, end = m_endPosition;
    // Time grows with distance: a whole page of 0.5 takes 0.125 seconds, the rest from 0.7 to 1
    // takes 0.075.
    const float duration = std::fabs(start - end) * m_transitionDuration;
    double elapsed = 0;
    SetScrollPosition(start);
    for (;;) {
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
        if (elapsed > duration) break;
        // A zero duration can get here when the frame's time is 0 too; t = 1 avoids dividing by
        // zero.
        const float t = duration > 0 ? static_cast<float>(elapsed / duration) : 1.0f;
        SetScrollPosition(start + (end - start) * ApplyEasingStyle(t));
    }
    // The loop ends past the duration without a last step, so the exact end is set here.
    SetScrollPosition(end);
    // Cleared before RefreshContent, so isAnimating is already false when the kit hears of the new
    // ad.
    m_positionAnimator = 0;
    if (int32_t page = DockedToPageNumber(end)) m_pageNumber = page;
    // RefreshContent sets the page number back to 2; a slide that ends on page 2 keeps the ad and
    // reloads nothing.
    if (m_pageNumber == 3)
        RefreshContent(NextAd());
    else if (m_pageNumber == 1)
        RefreshContent(PreviousAd());
}
