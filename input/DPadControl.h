#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/EventData.h"
#include "input/SpritesRender.h"
#include "input/TouchControlBase.h"

// The d-pad: sends a direction with components -1, 0 or 1 from the finger's offset to its
// centre, with a dead zone per axis; the direction follows the finger anywhere once pressed.
class DPadControl : public TouchControlBase,
                    public engine::IDragHandler,
                    public engine::IInitializePotentialDragHandler {
public:
    struct Range {
        float min = -20;
        float max = 20;
        bool IsWrapped(float point) const { return min <= point && point <= max; }
    };

    std::string _controlPath;
    Range _4asis_threshold;
    SpritesRender _dPadRing;
    SpritesRender _dPadKnob;
    float _rangeOfKnod = 0.2f;

    SpritesRender& DPadRing() { return _dPadRing; }
    SpritesRender& DPadKnob() { return _dPadKnob; }
    // Last direction sent.
    engine::Vector2 direction() const { return direction_; }

    void CreateControl() override;
    void ConfigureControl() override {}
    void OnTouchDown(const engine::PointerEventData* eventData) override;
    void OnTouchUp(const engine::PointerEventData* eventData) override;
    void OnDrag(const engine::PointerEventData* eventData);
    void UpdateDpadState(float dx, float dy);

    void OnDrag(engine::PointerEventData& e) override { OnDrag(&e); }
    // The direction follows the finger from the first pixel of motion.
    void OnInitializePotentialDrag(engine::PointerEventData& e) override {
        e.useDragThreshold = false;
    }

protected:
    std::string controlPathInternal() const override { return _controlPath; }
    void SetControlPathInternal(std::string path) override { _controlPath = std::move(path); }

private:
    engine::Vector2 LocalPointInParent(engine::Vector2 screen) const;
    engine::Vector2 direction_;
};
