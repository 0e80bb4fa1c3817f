/*
 * Lets the player arrange copies of the on-screen controls. The first enable places each copy from
 * its saved side and offset, then applies the saved opacity and style; later enables leave the
 * copies as they are. Scale, side, style and layout changes act on the copies, and ApplySettings
 * is the step that has them save their positions and stores style and layout. The lists of copies,
 * sprites, default offsets and style pictures share one index order, which ties a control's parts
 * together.
 */
#include "input/AdvancedControlEditor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/physics2d/Physics2D.h"
#include "input/ButtonDragger.h"
#include "input/ButtonOverlay.h"
#include "input/ControlLayoutManager.h"
#include "input/SpritesRender.h"

using engine::Vector2;
using engine::Vector3;
using CLM = ControlLayoutManager;

namespace {
// A copy's picture is two units across at scale one (its collider's radius is one unit),
// whatever size the style's image has.
constexpr float kCopySpriteUnits = 2;
}  // namespace

// The order is a contract: 0 is the d-pad, 1 to 3 are A, B, C, 4 to 6 are X, Y, Z and 7 to 9 are
// C1 to C3. Sprites, DefaultOffsets and the pictures in SetControllerStyle must match it, and some
// loops test the index itself. An unset reference stays in the list as null, so users check each
// entry.
std::array<ButtonDragger*, AdvancedControlEditor::kCopies> AdvancedControlEditor::Draggers() const {
    return {dPad.get(), btnA.get(), btnB.get(),  btnC.get(),  btnX.get(),
            btnY.get(), btnZ.get(), btnC1.get(), btnC2.get(), btnC3.get()};
}

std::array<engine::SpriteRenderer*, AdvancedControlEditor::kCopies> AdvancedControlEditor::Sprites()
    const {
    return {dPadSprite.get(),  btnASprite.get(), btnBSprite.get(), btnCSprite.get(),
            btnXSprite.get(),  btnYSprite.get(), btnZSprite.get(), btnC1Sprite.get(),
            btnC2Sprite.get(), btnC3Sprite.get()};
}

std::array<Vector2, AdvancedControlEditor::kCopies> AdvancedControlEditor::DefaultOffsets() const {
    if (auto* layout = controlLayoutManager.get()) {
        // Must come before the reads below, since it selects the values they return.
        layout->SelectDefaultParameters();
        return {layout->DPAD_DEF,  layout->BTNA_DEF, layout->BTNB_DEF, layout->BTNC_DEF,
                layout->BTNX_DEF,  layout->BTNY_DEF, layout->BTNZ_DEF, layout->BTNC1_DEF,
                layout->BTNC2_DEF, layout->BTNC3_DEF};
    }
    // No layout component loaded: the same aspect rule over its constants.
    const float h = static_cast<float>(engine::Screen::height());
    // A height of zero gives an aspect of 0, which avoids the division and ends in the 16:9 set.
    const float aspect = h > 0 ? static_cast<float>(engine::Screen::width()) / h : 0.0f;
    // Only screens within 0.01 of 4:3 take this set. 1024 by 768 gives 1.333 and matches; 1280 by
    // 1024 gives 1.25 and, like every other shape, takes the 16:9 numbers.
    if (std::fabs(aspect - 1.3333334f) <= 0.01f)
        return {Vector2{CLM::DPAD_DEFAULT_X_4_3, CLM::DPAD_DEFAULT_Y_4_3},
                {CLM::BTNA_DEFAULT_X_4_3, CLM::BTNA_DEFAULT_Y_4_3},
                {CLM::BTNB_DEFAULT_X_4_3, CLM::BTNB_DEFAULT_Y_4_3},
                {CLM::BTNC_DEFAULT_X_4_3, CLM::BTNC_DEFAULT_Y_4_3},
                {CLM::BTNX_DEFAULT_X_4_3, CLM::BTNX_DEFAULT_Y_4_3},
                {CLM::BTNY_DEFAULT_X_4_3, CLM::BTNY_DEFAULT_Y_4_3},
                {CLM::BTNZ_DEFAULT_X_4_3, CLM::BTNZ_DEFAULT_Y_4_3},
                {CLM::BTNC1_DEFAULT_X_4_3, CLM::BTNC1_DEFAULT_Y_4_3},
                {CLM::BTNC2_DEFAULT_X_4_3, CLM::BTNC2_DEFAULT_Y_4_3},
                {CLM::BTNC3_DEFAULT_X_4_3, CLM::BTNC3_DEFAULT_Y_4_3}};
    return {Vector2{CLM::DPAD_DEFAULT_X_16_9, CLM::DPAD_DEFAULT_Y_16_9},
            {CLM::BTNA_DEFAULT_X_16_9, CLM::BTNA_DEFAULT_Y_16_9},
            {CLM::BTNB_DEFAULT_X_16_9, CLM::BTNB_DEFAULT_Y_16_9},
            {CLM::BTNC_DEFAULT_X_16_9, CLM::BTNC_DEFAULT_Y_16_9},
            {CLM::BTNX_DEFAULT_X_16_9, CLM::BTNX_DEFAULT_Y_16_9},
            {CLM::BTNY_DEFAULT_X_16_9, CLM::BTNY_DEFAULT_Y_16_9},
            {CLM::BTNZ_DEFAULT_X_16_9, CLM::BTNZ_DEFAULT_Y_16_9},
            {CLM::BTNC1_DEFAULT_X_16_9, CLM::BTNC1_DEFAULT_Y_16_9},
            {CLM::BTNC2_DEFAULT_X_16_9, CLM::BTNC2_DEFAULT_Y_16_9},
            {CLM::BTNC3_DEFAULT_X_16_9, CLM::BTNC3_DEFAULT_Y_16_9}};
}

void AdvancedControlEditor::OnEnable() {
    // Pointer presses on the copies arrive in the camera's world units.
    engine::Physics2D::SetScreenToWorld([](Vector2 s) {
        return engine::ScreenToWorld({s.x, s.y, 0});
    });
    // Remembers that this editor installed the mapping, so OnDestroy clears it only in that case
    // and an editor that was never enabled leaves the shared mapping alone.
    mapsPointers_ = true;
    if (!controlLayoutManager)
        controlLayoutManager =
            engine::Ref<ControlLayoutManager>(engine::FindObjectOfType<ControlLayoutManager>(true));
    // Runs once, so hiding and showing the editor does not throw away unsaved changes by reading
    // the preferences again.
    if (!initialised) Initialise();
}

void AdvancedControlEditor::OnDestroy() {
    if (mapsPointers_) engine::Physics2D::SetScreenToWorld(nullptr);
    mapsPointers_ = false;
}

void AdvancedControlEditor::Initialise() {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const auto defaults = DefaultOffsets();
    const auto copies = Draggers();
    for (int i = 0; i < kCopies; ++i) {
        ButtonDragger* copy = copies[static_cast<size_t>(i)];
        if (!copy) continue;
        const Vector2 d = defaults[static_cast<size_t>(i)];
        // Offsets are fractions of the screen, with x measured inwards from the copy's own edge.
        // At a width of 1920, an x of 0.1 is pixel 192 for a left copy and 1728 for a right one.
        // The origin uses the copy's fixed home side, not the side it is on now.
        const float x = copy->origin == ButtonDragger::Side::LEFT ? d.x * w : (1 - d.x) * w;
        copy->SetOrigin(engine::ScreenToWorld({x, d.y * h, 0}));
        copy->advancedControlEditor = engine::Ref<AdvancedControlEditor>(this);
    }
    SetPositionFromConfig();
    UpdateOpacity(engine::Prefs::GetFloat(CLM::KEY_CONTROLLER_OPACITY, 1));
    SetControllerStyle(CLM::StoredStyle());
    initialised = true;
}

// Returns screen pixels, not world units; the caller converts them. Each axis falls back to its
// default separately. The x offset is read against the copy's current side, so that side must be
// set before the call: 0.2 on a 1000-pixel screen is 200 from the left or 800 from the right.
Vector3 AdvancedControlEditor::GetOffset(const ButtonDragger& copy, Vector2 defaults) const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const float x = engine::Prefs::GetFloat(copy.keyName + "_offset_x", defaults.x);
    const float y = engine::Prefs::GetFloat(copy.keyName + "_offset_y", defaults.y);
    const float sx = copy.side == ButtonDragger::Side::LEFT ? x * w : (1 - x) * w;
    return {sx, y * h, 0};
}

void AdvancedControlEditor::SetPositionFromConfig() {
    const auto defaults = DefaultOffsets();
    const auto copies = Draggers();
    for (int i = 0; i < kCopies; ++i) {
        ButtonDragger* copy = copies[static_cast<size_t>(i)];
        if (!copy) continue;
        // With nothing stored, only the d-pad starts on the left. A stored value other than "L"
        // counts as right.
        const std::string side =
            engine::Prefs::GetString(copy->keyName + "_side", i == 0 ? "L" : "R");
        copy->side = side == "L" ? ButtonDragger::Side::LEFT : ButtonDragger::Side::RIGHT;
        const Vector3 world =
            engine::ScreenToWorld(GetOffset(*copy, defaults[static_cast<size_t>(i)]));
        const Vector3 now = copy->position();
        // Only x and y come from the conversion; the copy keeps its own depth.
        copy->SetPosition({world.x, world.y, now.z});
        copy->gameObject()->rect().localScale = copy->scaledSize();
    }
}

// The argument is not used: each copy goes back to its own stored scale, or to 1 when it has none.
void AdvancedControlEditor::SetControllerScale(int) {
    for (ButtonDragger* copy : Draggers())
        if (copy) copy->Scale(engine::Prefs::GetFloat(copy->keyName + "_scale", 1));
}

void AdvancedControlEditor::ApplySettings() {
    for (ButtonDragger* copy : Draggers())
        if (copy) copy->SavePosition();
    engine::Prefs::SetInt(CLM::KEY_CONTROLLER_STYLE, controllerStyleIndex);
    engine::Prefs::SetInt(CLM::KEY_BUTTON_LAYOUT, currentButtonLayout);
    // Comes last so that one save covers the copies' positions as well as the style and layout.
    engine::Prefs::Save();
}

void AdvancedControlEditor::ResetButtonPosition() {
    for (ButtonDragger* copy : Draggers())
        if (copy) copy->ResetPosition();
}

void AdvancedControlEditor::ResetButtonScale() {
    for (ButtonDragger* copy : Draggers())
        if (copy) copy->Scale(1);
}

void AdvancedControlEditor::SwitchSide() {
    for (ButtonDragger* copy : Draggers())
        if (copy) copy->SwitchSide();
}

void AdvancedControlEditor::SetDraggableStatus(bool draggable) {
    for (ButtonDragger* copy : Draggers())
        if (copy) copy->IsDraggable = draggable;
}

// Switches drawing only and leaves the objects active, so hidden copies still take part in
// CheckButtonOverlap. X, Y and Z follow only in the six-button layout, and C1 to C3 are never
// touched.
void AdvancedControlEditor::SetAllButtonsVisibility(bool visible) {
    const auto copies = Draggers();
    const auto sprites = Sprites();
    for (int i = 0; i < kCopies; ++i) {
        const bool faceButton = i <= 3;         // d-pad, A, B, C
        const bool sixOnly = i >= 4 && i <= 6;  // X, Y, Z
        if (!faceButton && !(sixOnly && currentButtonLayout == 6)) continue;
        if (auto* s = sprites[static_cast<size_t>(i)]) s->SetEnabled(visible);
        if (auto* copy = copies[static_cast<size_t>(i)]; copy && copy->overlay)
            copy->overlay->SetVisible(visible);
    }
}

// Only the value 6 shows X, Y and Z; any other value hides them. C1 to C3 are switched off in
// every layout. Inactive copies also drop out of the overlap check. The choice is not stored until
// ApplySettings.
void AdvancedControlEditor::ShowLayout(int layout) {
    currentButtonLayout = layout;
    for (ButtonDragger* copy : {btnX.get(), btnY.get(), btnZ.get()})
        if (copy) copy->gameObject()->SetActive(layout == 6);
    for (ButtonDragger* copy : {btnC1.get(), btnC2.get(), btnC3.get()})
        if (copy) copy->gameObject()->SetActive(false);
}

void AdvancedControlEditor::SetOverlayPosition(int) {
    for (ButtonDragger* copy : Draggers())
        if (copy) copy->ScaleOverlay();
}

void AdvancedControlEditor::UpdateOpacity(float opacity) {
    // A white tint leaves the picture's own colours alone, so only the alpha changes.
    for (auto* s : Sprites())
        if (s) s->color = {1, 1, 1, opacity};
}

void AdvancedControlEditor::SetControllerStyle(int index) {
    // Set before the early return, so ApplySettings stores the chosen style even when there is no
    // layout component to take pictures from.
    controllerStyleIndex = index;
    auto* layout = controlLayoutManager.get();
    if (!layout) return;
    // Only the editor writes the style; anything but ARCADE shows as MODERN.
    const auto& style = layout->controllerStyles[index == ARCADE ? ARCADE : MODERN];
    // Listed in the same order as Sprites, because the loop below pairs the two by index.
    const std::shared_ptr<engine::Sprite> looks[kCopies] = {
        style.dPad,    style.buttonA, style.buttonB,  style.buttonC,  style.buttonX,
        style.buttonY, style.buttonZ, style.buttonC1, style.buttonC2, style.buttonC3};
    const auto sprites = Sprites();
    for (int i = 0; i < kCopies; ++i)
        // A style list that is missing a sprite keeps the template's drawing.
        if (auto* s = sprites[static_cast<size_t>(i)]; s && looks[i])
            s->sprite = SpriteSizedTo(looks[i], kCopySpriteUnits);
}

// Tests each pair of active copies once, the earlier one asking about the later, and stops at the
// first bad pair. With all ten active that is at most 45 tests. The answer is also kept in
// hasButtonOverlap, which is only as fresh as the last call.
bool AdvancedControlEditor::CheckButtonOverlap() {
    bool overlap = false;
    const auto copies = Draggers();
    for (size_t i = 0; i < copies.size() && !overlap; ++i) {
        ButtonDragger* a = copies[i];
        if (!a || !a->gameObject()->activeInHierarchy()) continue;
        // Starting after i avoids testing a copy against itself or a pair twice.
        for (size_t j = i + 1; j < copies.size(); ++j) {
            ButtonDragger* b = copies[j];
            if (!b || !b->gameObject()->activeInHierarchy()) continue;
            if (a->OverlapsTooMuch(*b)) {
                overlap = true;
                break;
            }
        }
    }
    hasButtonOverlap = overlap;
    return overlap;
}
