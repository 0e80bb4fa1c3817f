#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/gfx/Renderer.h"

class ButtonDragger;
class ControlLayoutManager;

// The copies of the touch controls that the layout editor shows and moves, seen by the main
// camera (centred on world x = 0). When first enabled it places them from the stored layout;
// ApplySettings stores their places, sizes and sides with the style and the button layout.
class AdvancedControlEditor : public engine::Component {
public:
    static constexpr int MODERN = 0;
    static constexpr int ARCADE = 1;
    static constexpr int kCopies = 10;

    // Two visible copies overlap more than allowed.
    bool hasButtonOverlap = false;
    engine::Ref<ButtonDragger> dPad, btnA, btnB, btnC, btnX, btnY, btnZ, btnC1, btnC2, btnC3;
    engine::Ref<engine::SpriteRenderer> dPadSprite, btnASprite, btnBSprite, btnCSprite, btnXSprite,
        btnYSprite, btnZSprite, btnC1Sprite, btnC2Sprite, btnC3Sprite;
    // The play scene's (or menu's) layout component: styles and the current default places.
    engine::Ref<ControlLayoutManager> controlLayoutManager;
    int currentButtonLayout = 3;
    // Shown while editing; holds the copies.
    engine::Ref<engine::GameObject> panel;
    int controllerStyleIndex = MODERN;
    bool initialised = false;

    // In the order d-pad, A, B, C, X, Y, Z, C1, C2, C3 (null where the template has none).
    std::array<ButtonDragger*, kCopies> Draggers() const;
    std::array<engine::SpriteRenderer*, kCopies> Sprites() const;

    void ApplySettings();
    void ResetButtonPosition();
    void ResetButtonScale();
    void SwitchSide();
    void SetDraggableStatus(bool draggable);
    void SetAllButtonsVisibility(bool visible);
    void ShowLayout(int layout);
    void SetOverlayPosition(int layout);
    void UpdateOpacity(float opacity);
    void SetControllerStyle(int index);
    // The screen point of a copy's stored place (defaults given as fractions).
    engine::Vector3 GetOffset(const ButtonDragger& copy, engine::Vector2 defaults) const;
    void SetPositionFromConfig();
    // Each copy takes its own stored factor; the argument is not used.
    void SetControllerScale(int unused);
    // Recomputes hasButtonOverlap over every pair of active copies, each with its current
    // radius; true while any pair overlaps.
    bool CheckButtonOverlap();

    // The current default places as fractions, in the order of Draggers(): the layout
    // component's, or the same aspect rule when none is loaded.
    std::array<engine::Vector2, kCopies> DefaultOffsets() const;

    void OnEnable() override;
    void OnDestroy() override;

private:
    void Initialise();
    bool mapsPointers_ = false;
};
