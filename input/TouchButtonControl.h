#pragma once

#include <string>

#include "input/SpritesRender.h"
#include "input/TouchControlBase.h"

// A round console button. Sends 1 while a touch that began inside its circle is held, then 0.
class TouchButtonControl : public TouchControlBase {
public:
    std::string _controlPath;
    SpritesRender _buttonSprites;

    SpritesRender& ButtonSprites() { return _buttonSprites; }

    void CreateControl() override;
    void ConfigureControl() override {}
    void OnTouchDown(const engine::PointerEventData* eventData) override;
    void OnTouchUp(const engine::PointerEventData* eventData) override;

protected:
    std::string controlPathInternal() const override { return _controlPath; }
    void SetControlPathInternal(std::string path) override { _controlPath = std::move(path); }
};
