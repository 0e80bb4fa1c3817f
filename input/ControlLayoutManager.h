#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Canvas;
class Sprite;
}  // namespace engine
class DPadControl;
class TouchButtonControl;

// Applies the stored touch layout (positions, sides, sizes, style, opacity, three or six
// buttons) to the play scene's on-screen controls, and tells the session host how many
// buttons the pad has. The layout editor writes the same preference keys.
class ControlLayoutManager : public engine::Component {
public:
    // Preference keys.
    static constexpr const char* KEY_BUTTON_LAYOUT = "KEY_BUTTON_LAYOUT";            // 3 or 6
    static constexpr const char* KEY_CONTROLLER_STYLE = "KEY_CONTROLLER_STYLE";      // 0 or 1
    static constexpr const char* KEY_CONTROLLER_OPACITY = "KEY_CONTROLLER_OPACITY";  // 0..1
    static constexpr const char* key_dpad = "dpad";
    static constexpr const char* key_btn_a = "btn_a";
    static constexpr const char* key_btn_b = "btn_b";
    static constexpr const char* key_btn_c = "btn_c";
    static constexpr const char* key_btn_x = "btn_x";
    static constexpr const char* key_btn_y = "btn_y";
    static constexpr const char* key_btn_z = "btn_z";
    static constexpr const char* key_btn_c1 = "btn_c1";
    static constexpr const char* key_btn_c2 = "btn_c2";
    static constexpr const char* key_btn_c3 = "btn_c3";
    static constexpr int MODERN = 0;
    static constexpr int ARCADE = 1;

    // Default places: fractions of the screen, the d-pad from the left edge, buttons from the
    // right edge, y from the bottom.
    static constexpr float DPAD_DEFAULT_X_4_3 = 0.1409224f, DPAD_DEFAULT_Y_4_3 = 0.1879883f;
    static constexpr float DPAD_DEFAULT_X_16_9 = 0.105838f, DPAD_DEFAULT_Y_16_9 = 0.1881836f;
    static constexpr float BTNA_DEFAULT_X_4_3 = 0.3194363f, BTNA_DEFAULT_Y_4_3 = 0.100293f;
    static constexpr float BTNA_DEFAULT_X_16_9 = 0.2399125f, BTNA_DEFAULT_Y_16_9 = 0.1003906f;
    static constexpr float BTNB_DEFAULT_X_4_3 = 0.1879027f, BTNB_DEFAULT_Y_4_3 = 0.1628906f;
    static constexpr float BTNB_DEFAULT_X_16_9 = 0.1411179f, BTNB_DEFAULT_Y_16_9 = 0.1630859f;
    static constexpr float BTNC_DEFAULT_X_4_3 = 0.0563689f, BTNC_DEFAULT_Y_4_3 = 0.2255859f;
    static constexpr float BTNC_DEFAULT_X_16_9 = 0.04233704f, BTNC_DEFAULT_Y_16_9 = 0.2257812f;
    static constexpr float BTNX_DEFAULT_X_4_3 = 0.3194363f, BTNX_DEFAULT_Y_4_3 = 0.2857422f;
    static constexpr float BTNX_DEFAULT_X_16_9 = 0.2399124f, BTNX_DEFAULT_Y_16_9 = 0.2860352f;
    static constexpr float BTNY_DEFAULT_X_4_3 = 0.1879027f, BTNY_DEFAULT_Y_4_3 = 0.3484875f;
    static constexpr float BTNY_DEFAULT_X_16_9 = 0.1411179f, BTNY_DEFAULT_Y_16_9 = 0.3487304f;
    static constexpr float BTNZ_DEFAULT_X_4_3 = 0.0563689f, BTNZ_DEFAULT_Y_4_3 = 0.4111328f;
    static constexpr float BTNZ_DEFAULT_X_16_9 = 0.04233704f, BTNZ_DEFAULT_Y_16_9 = 0.4114258f;
    static constexpr float BTNC1_DEFAULT_X_4_3 = 0.3194363f, BTNC1_DEFAULT_Y_4_3 = 0.2857422f;
    static constexpr float BTNC1_DEFAULT_X_16_9 = 0.2399124f, BTNC1_DEFAULT_Y_16_9 = 0.2860352f;
    static constexpr float BTNC2_DEFAULT_X_4_3 = 0.1879027f, BTNC2_DEFAULT_Y_4_3 = 0.3484875f;
    static constexpr float BTNC2_DEFAULT_X_16_9 = 0.1411179f, BTNC2_DEFAULT_Y_16_9 = 0.3487304f;
    static constexpr float BTNC3_DEFAULT_X_4_3 = 0.0563689f, BTNC3_DEFAULT_Y_4_3 = 0.4111328f;
    static constexpr float BTNC3_DEFAULT_X_16_9 = 0.04233704f, BTNC3_DEFAULT_Y_16_9 = 0.4114258f;

    // The 29 sprites of one style, from a list in this order.
    class ControllerStyle {
    public:
        using SpritePtr = std::shared_ptr<engine::Sprite>;
        static constexpr int kCount = 29;
        ControllerStyle() = default;
        explicit ControllerStyle(const std::vector<SpritePtr>& list);

        SpritePtr dPad, dPad_Up, dPad_Down, dPad_Left, dPad_Right, dPad_Up_Left, dPad_Up_Right,
            dPad_Down_Left, dPad_Down_Right;
        SpritePtr buttonA, buttonA_Pressed, buttonB, buttonB_Pressed, buttonC, buttonC_Pressed;
        SpritePtr buttonX, buttonX_Pressed, buttonY, buttonY_Pressed, buttonZ, buttonZ_Pressed;
        SpritePtr buttonStart, buttonStart_Pressed;
        SpritePtr buttonC1, buttonC1_Pressed, buttonC2, buttonC2_Pressed, buttonC3,
            buttonC3_Pressed;
    };

    // Scene data.
    engine::Ref<engine::Canvas> _canvasControl;
    engine::Ref<DPadControl> _dPad;
    engine::Ref<TouchButtonControl> _btnA, _btnB, _btnC, _btnX, _btnY, _btnZ, _btnC1, _btnC2,
        _btnC3, _btnStart;
    float _dpadRingSize = 0.8f;
    float _dpadKnodSize = 0.78f;
    float _smallButtonSize = 0.54f;
    float _bigButtonSize = 0.67f;

    std::array<ControllerStyle, 2> controllerStyles;
    std::shared_ptr<engine::Sprite> stickKnob, stickRing;
    engine::Vector2 DPAD_DEF, BTNA_DEF, BTNB_DEF, BTNC_DEF, BTNX_DEF, BTNY_DEF, BTNZ_DEF, BTNC1_DEF,
        BTNC2_DEF, BTNC3_DEF;

    // Reads the keys and applies them to the controls.
    void ApplyControllerLayout();
    // Listener of TouchControlManager::OnButtonLayoutStatusChanged: shows or hides the
    // controls' canvas, and re-applies the layout when shown.
    void OnControlStatusChanged(bool status);
    void LoadTextures();
    void SelectDefaultParameters();
    // A screen point given as fractions (x from the left edge, or from the right one) to the
    // controls canvas's local point.
    engine::Vector3 GetLocalPositionFromScreenPoint(float offset_x, float offset_y, float offset_z,
                                                    bool convertFromLeftSize) const;
    void Set3ButtonLayout();
    void PrintOffsetByScreenPercent() const;

    // The stored style; anything but ARCADE reads as MODERN.
    static int StoredStyle();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Place(engine::Component* control, const char* key, engine::Vector2 def,
               const char* defSide);
    engine::Event<bool>::Id statusListener_ = 0;
    bool listening_ = false;
};
