#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/VLQPromoModel.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

// A three-page horizontal pager over the advertised games: the current game's large image in
// the middle page, its neighbours on both sides, page dots, arrows and a play button. It rests
// on the middle page: reaching page 1 or 3 shows the images around the new current game and
// jumps back to the middle. It sits on its scroll view's object and takes that view's drags.
class VLQPromoUI_FullScreenView : public engine::Component,
                                  public engine::IBeginDragHandler,
                                  public engine::IEndDragHandler {
public:
    static constexpr int32_t m_pageCount = 3;
    static constexpr float m_spacing = 0.5f;  // between page positions
    static constexpr float m_snapThreshold = 0.3333f;
    static constexpr float m_snapDistance = 0.16665f;  // the threshold times the spacing
    static constexpr float accuracy = 0.0001f;
    static constexpr float m_transitionDuration = 0.25f;  // seconds per unit of scroll position
    static constexpr float m_paginator = 2.0f;            // the middle page
    static constexpr const char* m_defualtButtonLocalisation = "PLAY FOR FREE";

    engine::Ref<engine::Image> m_ImagePrev;
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::Image> m_ImageNext;
    engine::Ref<engine::GameObject> m_pipHorizontalGroup;
    std::shared_ptr<engine::Sprite> m_emptyPip;
    std::shared_ptr<engine::Sprite> m_fullPip;
    engine::Ref<engine::GameObject> m_scrolledContent;
    engine::Ref<engine::Button> m_previousAdButton;
    engine::Ref<engine::Button> m_nextAdButton;
    std::array<engine::Ref<engine::Text>, 3> m_buttonTextField;

    int32_t currentAd = 0;

    // Before the view shows: the ads, the one to show first and the play button's text (none:
    // "PLAY FOR FREE").
    void WillShow(const std::vector<VLQPromoAd>& ads, int32_t firstAd,
                  const std::optional<std::string>& buttonText);
    int32_t PreviousAd() const;
    int32_t NextAd() const;

    void LeftButtonClicked();
    void RightButtonClicked();
    void PlayForFreeButtonClicked();
    void MoveToPage(int32_t pageNumber);
    static bool CloseEnough(float a, float b);
    // Cubic in and out over 0..1.
    static float ApplyEasingStyle(float t);

    // The horizontal scroll position: 0 page 1, 0.5 page 2, 1 page 3.
    float scrollPosition() const;
    int32_t pageNumber() const { return m_pageNumber; }
    bool isAnimating() const;
    const std::vector<VLQPromoAd>& ads() const { return m_ads; }
    const std::vector<engine::Ref<engine::Image>>& pips() const { return m_pips; }

    void Start() override;
    void OnDisable() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

private:
    void BuildPips();
    void RefreshContent(int32_t index);
    void ShowPage(engine::Image* image, const VLQPromoAd& ad);
    void ClearPage(engine::Image* image);
    void SetScrollPosition(float p);
    // The page (1 to 3) whose position p is within `accuracy` of, set exactly; 0 for none.
    int32_t DockedToPageNumber(float p);
    void AnimateTo(float target);
    void StartAnimation();
    engine::Routine MoveScrollRect();

    engine::Ref<engine::ScrollRect> m_contentScroller;
    std::vector<engine::Ref<engine::Image>> m_pips;
    std::vector<VLQPromoAd> m_ads;
    int32_t m_pageNumber = 2;
    float m_startPosition = 0.5f;
    float m_endPosition = 0.5f;
    float m_startDragPostion = 0.5f;
    engine::RoutineId m_positionAnimator = 0;
};
