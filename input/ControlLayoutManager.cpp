/*
 * Dresses and places the play scene's touch controls from the stored layout: sprites by style,
 * positions, visibility, opacity and size. OnEnable loads the sprites and then runs
 * ApplyControllerLayout, which also runs whenever the touch controls are switched on, so changed
 * Prefs take effect then. The positions are screen fractions measured from the control's own side,
 * the form in which ButtonDragger saves them, and default places fill in for keys that are not
 * stored. Sprites have to be loaded before a layout is applied, because the layout only hands out
 * what controllerStyles holds.
 */
#include "input/ControlLayoutManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "framework/CorvaneDebug.h"
#include "framework/StringFormat.h"
#include "input/DPadControl.h"
#include "input/InputSeams.h"
#include "input/TouchButtonControl.h"
#include "input/TouchControlManager.h"

using engine::Prefs;
using engine::Vector2;
using engine::Vector3;

ControlLayoutManager::ControllerStyle::ControllerStyle(const std::vector<SpritePtr>& list) {
    // The sprite list is matched to the fields purely by position, so this order has to agree with
    // the order of the supplied list; moving one entry shifts the pictures of others.
    SpritePtr* fields[kCount] = {&dPad,
                                 &dPad_Up,
                                 &dPad_Down,
                                 &dPad_Left,
                                 &dPad_Right,
                                 &dPad_Up_Left,
                                 &dPad_Up_Right,
                                 &dPad_Down_Left,
                                 &dPad_Down_Right,
                                 &buttonA,
                                 &buttonA_Pressed,
                                 &buttonB,
                                 &buttonB_Pressed,
                                 &buttonC,
                                 &buttonC_Pressed,
                                 &buttonX,
                                 &buttonX_Pressed,
                                 &buttonY,
                                 &buttonY_Pressed,
                                 &buttonZ,
                                 &buttonZ_Pressed,
                                 &buttonStart,
                                 &buttonStart_Pressed,
                                 &buttonC1,
                                 &buttonC1_Pressed,
                                 &buttonC2,
                                 &buttonC2_Pressed,
                                 &buttonC3,
                                 &buttonC3_Pressed};
    // A short list leaves the remaining sprites null, and surplus entries are ignored.
    for (int i = 0; i < kCount && i < static_cast<int>(list.size()); ++i) *fields[i] = list[i];
}

void ControlLayoutManager::Awake() {
    // The callback holds a Ref and tests it before use. The returned handle is kept because
    // OnDestroy needs it to remove this listener.
    statusListener_ = TouchControlManager::OnButtonLayoutStatusChanged.AddListener(
        [self = engine::Ref<ControlLayoutManager>(this)](bool status) {
            if (self) self->OnControlStatusChanged(status);
        });
    listening_ = true;
}

void ControlLayoutManager::OnDestroy() {
    // Without a completed Awake there is no valid handle to remove; clearing the flag afterwards
    // keeps a second call from removing it again.
    if (listening_)
        TouchControlManager::OnButtonLayoutStatusChanged.RemoveListener(statusListener_);
    listening_ = false;
}

void ControlLayoutManager::OnEnable() {
    LoadTextures();
    SelectDefaultParameters();
    ApplyControllerLayout();
}

void ControlLayoutManager::OnControlStatusChanged(bool status) {
    if (auto* canvas = _canvasControl.get()) canvas->gameObject()->SetActive(status);
    // Applied after the canvas is active again, and only when showing, so settings stored while
    // the controls were hidden are picked up.
    if (status) ApplyControllerLayout();
}

void ControlLayoutManager::LoadTextures() {
    // Without a sprite hook each list is empty, which leaves the sprites null instead of failing.
    auto list = [](ControllerSpriteList which) {
        return InputHooks::controllerSprites ? InputHooks::controllerSprites(which)
                                             : std::vector<std::shared_ptr<engine::Sprite>>{};
    };
    controllerStyles[MODERN] = ControllerStyle(list(ControllerSpriteList::Modern));
    controllerStyles[ARCADE] = ControllerStyle(list(ControllerSpriteList::Arcade));
    auto joy = list(ControllerSpriteList::Joy);
    // The joystick list is read as the ring first and the knob second; a missing entry becomes
    // null.
    stickRing = joy.size() > 0 ? joy[0] : nullptr;
    stickKnob = joy.size() > 1 ? joy[1] : nullptr;
}

void ControlLayoutManager::SelectDefaultParameters() {
    const float h = static_cast<float>(engine::Screen::height());
    const float aspect = h > 0 ? static_cast<float>(engine::Screen::width()) / h : 0.0f;
    // The tolerance absorbs rounding and slightly odd sizes: 1024 x 768 gives 1.333 and takes the
    // 4:3 places, while 1280 x 720 gives 1.778 and takes the others. Every other shape, and a zero
    // height, also uses the 16:9 places.
    if (std::fabs(aspect - 1.3333334f) <= 0.01f) {
        DPAD_DEF = {DPAD_DEFAULT_X_4_3, DPAD_DEFAULT_Y_4_3};
        BTNA_DEF = {BTNA_DEFAULT_X_4_3, BTNA_DEFAULT_Y_4_3};
        BTNB_DEF = {BTNB_DEFAULT_X_4_3, BTNB_DEFAULT_Y_4_3};
        BTNC_DEF = {BTNC_DEFAULT_X_4_3, BTNC_DEFAULT_Y_4_3};
        BTNX_DEF = {BTNX_DEFAULT_X_4_3, BTNX_DEFAULT_Y_4_3};
        BTNY_DEF = {BTNY_DEFAULT_X_4_3, BTNY_DEFAULT_Y_4_3};
        BTNZ_DEF = {BTNZ_DEFAULT_X_4_3, BTNZ_DEFAULT_Y_4_3};
        BTNC1_DEF = {BTNC1_DEFAULT_X_4_3, BTNC1_DEFAULT_Y_4_3};
        BTNC2_DEF = {BTNC2_DEFAULT_X_4_3, BTNC2_DEFAULT_Y_4_3};
        BTNC3_DEF = {BTNC3_DEFAULT_X_4_3, BTNC3_DEFAULT_Y_4_3};
    } else {
        DPAD_DEF = {DPAD_DEFAULT_X_16_9, DPAD_DEFAULT_Y_16_9};
        BTNA_DEF = {BTNA_DEFAULT_X_16_9, BTNA_DEFAULT_Y_16_9};
        BTNB_DEF = {BTNB_DEFAULT_X_16_9, BTNB_DEFAULT_Y_16_9};
        BTNC_DEF = {BTNC_DEFAULT_X_16_9, BTNC_DEFAULT_Y_16_9};
        BTNX_DEF = {BTNX_DEFAULT_X_16_9, BTNX_DEFAULT_Y_16_9};
        BTNY_DEF = {BTNY_DEFAULT_X_16_9, BTNY_DEFAULT_Y_16_9};
        BTNZ_DEF = {BTNZ_DEFAULT_X_16_9, BTNZ_DEFAULT_Y_16_9};
        BTNC1_DEF = {BTNC1_DEFAULT_X_16_9, BTNC1_DEFAULT_Y_16_9};
        BTNC2_DEF = {BTNC2_DEFAULT_X_16_9, BTNC2_DEFAULT_Y_16_9};
        BTNC3_DEF = {BTNC3_DEFAULT_X_16_9, BTNC3_DEFAULT_Y_16_9};
    }
}

Vector3 ControlLayoutManager::GetLocalPositionFromScreenPoint(float offset_x, float offset_y, float,
                                                              bool convertFromLeftSize) const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // The inverse of ButtonDragger::GetOffSetVectorFromClosestAnchor: on a screen 1000 wide, a
    // fraction of 0.2 becomes x = 200 from the left and x = 800 from the right.
    Vector2 screen{convertFromLeftSize ? offset_x * w : w - offset_x * w, offset_y * h};
    // Stays in screen coordinates when there is no canvas to convert into.
    Vector2 local = screen;
    if (auto* canvas = _canvasControl.get())
        engine::RectLayout::ScreenPointToLocalPointInRectangle(*canvas->gameObject(), screen,
                                                               local);
    return {local.x, local.y, 0};
}

int ControlLayoutManager::StoredStyle() {
    // Only the editor writes the style, as 0 or 1; any other value is treated as the default.
    return Prefs::GetInt(KEY_CONTROLLER_STYLE, MODERN) == ARCADE ? ARCADE : MODERN;
}

void ControlLayoutManager::Place(engine::Component* control, const char* key, Vector2 def,
                                 const char* defSide) {
    if (!control) return;
    auto& rt = control->gameObject()->rect();
    // The computed point is used as an offset from the parent's centre, so anchors and pivot are
    // centred first; with other anchors the same numbers would put the control elsewhere.
    rt.pivot = rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    const std::string k = key;
    float x = Prefs::GetFloat(k + "_offset_x", def.x);
    float y = Prefs::GetFloat(k + "_offset_y", def.y);
    // Only "L" means left; any other stored text measures from the right edge.
    bool left = Prefs::GetString(k + "_side", defSide) == "L";
    rt.anchoredPosition = GetLocalPositionFromScreenPoint(x, y, 0, left).xy();
}

// Rebuilds the whole look from Prefs on each call, so it can be repeated after any setting
// changes. Controls that are not assigned are skipped, and the rest are still set up.
void ControlLayoutManager::ApplyControllerLayout() {
    const int layout = Prefs::GetInt(KEY_BUTTON_LAYOUT, 3);
    // For three buttons the session host is told twice: directly further down, and once more after
    // half a second.
    if (layout == 3) Invoke([this] { Set3ButtonLayout(); }, 0.5);

    const int style = StoredStyle();
    const ControllerStyle& look = controllerStyles[style];
    DPadControl* dpad = _dPad.get();
    if (dpad) {
        auto& knob = dpad->DPadKnob();
        auto& ring = dpad->DPadRing();
        // Arcade draws a stick, a knob over a ring. Modern draws the d-pad picture in the ring's
        // place and clears the knob, which would otherwise keep its arcade sprite after a style
        // change.
        if (style == ARCADE) {
            knob.SetIdleSprite(stickKnob);
            knob.SetPressedSprite(stickKnob);
            ring.SetIdleSprite(stickRing);
            ring.SetPressedSprite(stickRing);
        } else {
            knob.SetIdleSprite(nullptr);
            knob.SetPressedSprite(nullptr);
            ring.SetIdleSprite(look.dPad);
            ring.SetPressedSprite(look.dPad);
        }
    }

    // Chosen again on each call, because the screen's shape may differ from when the component was
    // enabled; Place takes these values for keys not yet stored.
    SelectDefaultParameters();
    Place(dpad, key_dpad, DPAD_DEF, "L");
    Place(_btnA.get(), key_btn_a, BTNA_DEF, "R");
    Place(_btnB.get(), key_btn_b, BTNB_DEF, "R");
    Place(_btnC.get(), key_btn_c, BTNC_DEF, "R");

    // Only the value 6 shows X, Y and Z. They are placed only then, since hidden buttons need no
    // position.
    const bool six = layout == 6;
    for (auto* b : {_btnX.get(), _btnY.get(), _btnZ.get()})
        if (b) b->gameObject()->SetActive(six);
    if (six) {
        Place(_btnX.get(), key_btn_x, BTNX_DEF, "R");
        Place(_btnY.get(), key_btn_y, BTNY_DEF, "R");
        Place(_btnZ.get(), key_btn_z, BTNZ_DEF, "R");
    }
    // Hidden in every layout here, though they still receive sprites, tint and size below.
    for (auto* b : {_btnC1.get(), _btnC2.get(), _btnC3.get()})
        if (b) b->gameObject()->SetActive(false);

    if (auto* host = engine::FindObjectOfType<ISessionHost>()) host->SetButtonLayout(layout);

    if (dpad) {
        auto& ring = dpad->DPadRing();
        if (style == ARCADE) {
            ring.SetIdleSprite(stickRing);
            ring.SetPressedSprite(stickRing);
            ring.SetStateSprites({});
        } else {
            ring.SetIdleSprite(look.dPad);
            ring.SetPressedSprite(look.dPad);
            // The nine pictures go row by row from upper left to lower right, with the neutral
            // d-pad in the middle. The arcade branch passes an empty list so that no modern
            // direction pictures remain.
            ring.SetStateSprites({look.dPad_Up_Left, look.dPad_Up, look.dPad_Up_Right,
                                  look.dPad_Left, look.dPad, look.dPad_Right, look.dPad_Down_Left,
                                  look.dPad_Down, look.dPad_Down_Right});
        }
    }

    struct ButtonLook {
        TouchButtonControl* control;
        // References into controllerStyles rather than copies; they are used only within this
        // call, while that array stays unchanged.
        const ControllerStyle::SpritePtr& idle;
        const ControllerStyle::SpritePtr& pressed;
    };
    const ButtonLook buttons[] = {{_btnA.get(), look.buttonA, look.buttonA_Pressed},
                                  {_btnB.get(), look.buttonB, look.buttonB_Pressed},
                                  {_btnC.get(), look.buttonC, look.buttonC_Pressed},
                                  {_btnX.get(), look.buttonX, look.buttonX_Pressed},
                                  {_btnY.get(), look.buttonY, look.buttonY_Pressed},
                                  {_btnZ.get(), look.buttonZ, look.buttonZ_Pressed},
                                  {_btnC1.get(), look.buttonC1, look.buttonC1_Pressed},
                                  {_btnC2.get(), look.buttonC2, look.buttonC2_Pressed},
                                  {_btnC3.get(), look.buttonC3, look.buttonC3_Pressed},
                                  {_btnStart.get(), look.buttonStart, look.buttonStart_Pressed}};
    // Both sprites are set even when they are null, so nothing from the previous style stays
    // behind.
    for (auto& b : buttons) {
        if (!b.control) continue;
        b.control->ButtonSprites().SetIdleSprite(b.idle);
        b.control->ButtonSprites().SetPressedSprite(b.pressed);
    }

    const float opacity = Prefs::GetFloat(KEY_CONTROLLER_OPACITY, 1);
    // White leaves the sprite's own colours alone, so only the alpha varies: a stored 0.5 draws
    // the controls half transparent, both idle and pressed.
    const engine::Color tint{1, 1, 1, opacity};
    auto paint = [&tint](SpritesRender& s) {
        s.SetIdleColor(tint);
        s.SetPressColor(tint);
    };
    if (dpad) {
        paint(dpad->DPadRing());
        paint(dpad->DPadKnob());
    }
    for (auto& b : buttons)
        if (b.control && b.control != _btnStart.get()) paint(b.control->ButtonSprites());

    // Reads the factor that ButtonDragger::SavePosition stores; a control without one uses 1. It
    // multiplies the base size of its group, so 1.2 makes a button a fifth larger.
    auto scale = [](const char* key) { return Prefs::GetFloat(std::string(key) + "_scale", 1); };
    if (dpad) {
        // Ring and knob share the d-pad's factor, which keeps their proportion while each has its
        // own base size.
        dpad->DPadRing().SetScale(scale(key_dpad) * _dpadRingSize);
        dpad->DPadKnob().SetScale(scale(key_dpad) * _dpadKnodSize);
    }
    const std::pair<TouchButtonControl*, const char*> big[] = {
        {_btnA.get(), key_btn_a}, {_btnB.get(), key_btn_b}, {_btnC.get(), key_btn_c},
        {_btnX.get(), key_btn_x}, {_btnY.get(), key_btn_y}, {_btnZ.get(), key_btn_z}};
    for (auto [b, key] : big)
        if (b) b->ButtonSprites().SetScale(scale(key) * _bigButtonSize);
    const std::pair<TouchButtonControl*, const char*> small[] = {
        {_btnC1.get(), key_btn_c1}, {_btnC2.get(), key_btn_c2}, {_btnC3.get(), key_btn_c3}};
    for (auto [b, key] : small)
        if (b) b->ButtonSprites().SetScale(scale(key) * _smallButtonSize);
    // The start button has no stored factor; its size follows from the style alone.
    if (auto* start = _btnStart.get())
        start->ButtonSprites().SetScale(style == ARCADE ? 1.5f : 1.0f);
}

void ControlLayoutManager::Set3ButtonLayout() {
    // Looks the host up when the delayed call runs, so one that appeared after the layout was
    // applied is found too.
    if (auto* host = engine::FindObjectOfType<ISessionHost>()) host->SetButtonLayout(3);
}

// Logs where the controls now stand, in the same fractions that Place reads, and changes nothing.
// The d-pad is measured from the left edge and the buttons from the right, whatever side is
// stored.
void ControlLayoutManager::PrintOffsetByScreenPercent() const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (w <= 0 || h <= 0) return;
    auto report = [&](const char* label, engine::Component* c, bool fromLeft) {
        if (!c) return;
        Vector2 s = engine::RectLayout::PivotScreenPosition(*c->gameObject());
        // A button at x = 800 on a screen 1000 wide is reported as 0.2.
        float x = fromLeft ? s.x / w : 1 - s.x / w;
        CorvaneDebug::Log("CTRL LAYOUT",
                          StringFormat(std::string(label) + " Percentage: {0} | {1}", x, s.y / h));
    };
    report("dPad", _dPad.get(), true);
    report("btnA", _btnA.get(), false);
    report("btnB", _btnB.get(), false);
    report("btnC", _btnC.get(), false);
    report("btnX", _btnX.get(), false);
    report("btnY", _btnY.get(), false);
    report("btnZ", _btnZ.get(), false);
}
