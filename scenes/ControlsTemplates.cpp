/*
 * Builds the templates of the control dialogs in code: key remapping, touch help, the touch layout
 * editor and an older settings window. Each method returns a prefab, a name with a builder
 * function, and the builder fills a root object, adds the dialog component, stores the widgets in
 * its fields and binds the clicks to its methods. Dialogs that open others get those templates as
 * fields while they are built, so Controls leads to the handheld help and the layout editor, and
 * the handheld help to the remapping. The dialogs' behaviour lives in their components; here are
 * structure, positions and wiring.
 */
#include "scenes/ControlsTemplates.h"

#include <string>
#include <vector>

#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "input/AdvancedControlEditor.h"
#include "input/ButtonDragger.h"
#include "input/ButtonOverlay.h"
#include "input/ButtonSettingGroup.h"
#include "input/DialogAdvancedControlSettings.h"
#include "input/DialogButtonRecognition.h"
#include "input/DialogControllerButtonSelection.h"
#include "input/DialogControllerMapping.h"
#include "input/DialogControls.h"
#include "input/DialogControlsHandheld.h"
#include "input/HapticTouch.h"
#include "input/OptionDropdown.h"
#include "input/SettingsWindow.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using namespace kit;

// Anchor points in the parent; offsets count from them with y upwards, so a widget under kTop
// takes a negative y and one above kBottom a positive y.
constexpr Vector2 kTop{0.5f, 1}, kBottom{0.5f, 0}, kCentre{0.5f, 0.5f}, kTopRight{1, 1};
const Color kPictureColor{0.35f, 0.4f, 0.5f, 1};

// The close button of a dialog closed as the back key closes it.
void CloseButton(GameObject& root, BaseGameDialog* dialog) {
    // Takes the base class, so that one helper serves different dialogs, and passes the close
    // action by name. The centre lies 36 units in from the corner, which leaves 8 units of margin
    // around a 56 unit button.
    BuiltButton close = MakeButton(root, "ButtonClose", kTopRight, {-36, -36}, {56, 56}, "X");
    OnClick(close.button, dialog, [](BaseGameDialog& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

// Stretches over the width of the dialog less 120 units, 60 on each side, about the room the
// corner close button takes up.
void Title(GameObject& root, const std::string& key) {
    LocalizedLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -40}, {-120, 50}), 32,
                   TextAnchor::MiddleCenter, key);
}

// A chooser: a button that steps through the options, with its caption as the label.
OptionDropdown* Chooser(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 pos) {
    // The click only steps the chooser. A dialog learns of a new choice through onValueChanged, so
    // the caller has to add its listener to the chooser returned here.
    BuiltButton b = MakeButton(parent, name, anchor, pos, {220, 56});
    auto* chooser = b.object->AddComponent<OptionDropdown>();
    chooser->captionText = b.label;
    OnClick(b.button, chooser, [](OptionDropdown& c) { c.Next(); });
    return chooser;
}

// One entry of the table from which the layout editor makes its draggable copies. `key` becomes
// the dragger's key name and part of the sprite's name, and `radius` sets both the object's scale
// and the dragger's radii.
struct CopySpec {
    const char* name;
    const char* key;
    ButtonDragger::Side origin;
    float radius;
    Color color;
};

}  // namespace

// ---------------------------------------------------------------- remapping

engine::Prefab ControlsTemplates::ControllerMapping() {
    return {
        "DialogControllerMapping", [](GameObject& root) {
            Panel(root, {1000, 700});
            auto* dialog = root.AddComponent<DialogControllerMapping>();
            // These calls return prefabs without building any dialog; the nested builders run when
            // the dialog creates an instance. They stand inside this builder, so asking for the
            // outer template does not create the inner ones yet.
            dialog->buttonRecognitionTemplate = ButtonRecognition();
            dialog->dialogControllerButtonSelection = ControllerButtonSelection();
            dialog->customiseControlGuideTemplate = CustomizeControlInstruction();
            Title(root, "_CONTROL_REMAP_TITLE");

            GameObject* header = Child(root, "HeaderSecondary", kTop, kTop, {300, -95}, {220, 30});
            Label(*header, 20, TextAnchor::MiddleCenter, "2");
            // The heading is entry 0 of the list, and the secondary buttons follow in row order.
            // The button of row i is therefore at i + 1 here, while its cell is at i in
            // buttonMappingList. The list thus covers the whole second column with its heading.
            dialog->secondaryButtonList.emplace_back(header);

            struct Row {
                const char* code;
                const char* caption;
            };
            // The first string is the code that the cell and the click handlers pass on, the
            // second the text key of the visible caption. The order is that of the rows on screen
            // and of buttonMappingList.
            const Row rows[] = {
                {"BTN_A", "_CONTROLS_FUNCTION_A"}, {"BTN_B", "_CONTROLS_FUNCTION_B"},
                {"BTN_C", "_CONTROLS_FUNCTION_C"}, {"BTN_START", "_CONTROLS_FUNCTION_START"},
                {"BTN_X", "_CONTROLS_FUNCTION_X"}, {"BTN_Y", "_CONTROLS_FUNCTION_Y"},
                {"BTN_Z", "_CONTROLS_FUNCTION_Z"}, {"BTN_REWIND", "_REWIND_HEADER"}};
            // Row centres go from -140 to -560 in steps of 60. The last row ends at -588, and the
            // bottom buttons begin at -618 in this panel of 700, so a ninth row, reaching -648,
            // would run into them.
            float y = -140;
            for (const Row& r : rows) {
                // A string of its own, because the click handlers below capture it by value and
                // run long after this loop has ended.
                const std::string code = r.code;
                GameObject* rowObj = Child(root, "Row_" + code, kTop, kTop, {0, y}, {900, 56});
                y -= 60;
                auto* cell = rowObj->AddComponent<ButtonMappingCell>();
                cell->code = code;
                cell->label = LocalizedLabel(*Child(*rowObj, "Label", {0, 0}, {0.4f, 1}), 24,
                                             TextAnchor::MiddleLeft, r.caption);
                BuiltButton primary = MakeButton(*rowObj, "Primary", kCentre, {60, 0}, {220, 50});
                BuiltButton secondary =
                    MakeButton(*rowObj, "Secondary", kCentre, {300, 0}, {220, 50});
                // The cell gets the labels, not the buttons: they are where the names of the bound
                // keys can be written. Both buttons are created without a caption.
                cell->primaryKey = primary.label;
                cell->secondaryKey = secondary.label;
                // The code and the column travel in one string: the primary button of the first
                // row sends "BTN_A-0", the secondary one "BTN_A-1". OnBindButtonPressed receives
                // just this string, so its form must stay in step with that method.
                OnClick(primary.button, dialog,
                        [code](DialogControllerMapping& d) { d.OnBindButtonPressed(code + "-0"); });
                OnClick(secondary.button, dialog,
                        [code](DialogControllerMapping& d) { d.OnBindButtonPressed(code + "-1"); });
                dialog->buttonMappingList.emplace_back(cell);
                dialog->secondaryButtonList.emplace_back(secondary.object);
            }

            OnClick(MakeButton(root, "ButtonConfirm", kBottom, {200, 50}, {240, 64},
                               "_DIALOG_BUTTON_SAVE")
                        .button,
                    dialog, [](DialogControllerMapping& d) { d.OnConfirmButtonPressed(); });
            OnClick(MakeButton(root, "ButtonReset", kBottom, {-100, 50}, {240, 64},
                               "_CONTROL_REMAP_RESET")
                        .button,
                    dialog, [](DialogControllerMapping& d) { d.OnResetButtonPressed(); });
            OnClick(MakeButton(root, "ButtonGuide", kBottom, {-340, 50}, {64, 64}, "?").button,
                    dialog, [](DialogControllerMapping& d) { d.OpenCustomiseControlGuide(); });
            // Bound to the dialog's own close method instead of using the CloseButton helper,
            // which would call OnCloseClicked and so bypass OnCloseButtonPressed.
            OnClick(MakeButton(root, "ButtonClose", kTopRight, {-36, -36}, {56, 56}, "X").button,
                    dialog, [](DialogControllerMapping& d) { d.OnCloseButtonPressed(); });
        }};
}

engine::Prefab ControlsTemplates::ButtonRecognition() {
    return {
        "DialogButtonRecognition", [](GameObject& root) {
            Panel(root, {720, 300});
            auto* dialog = root.AddComponent<DialogButtonRecognition>();
            // Anchored from 35 percent of the height upwards: in a panel of 300 the text starts
            // 105 units above the bottom, while the button below it ends at 55 + 32 = 87.
            dialog->txtTitle = Label(*Child(root, "Title", {0, 0.35f}, {1, 1}, {0, 0}, {-60, 0}),
                                     28, TextAnchor::MiddleCenter);
            BuiltButton done =
                MakeButton(root, "ButtonDone", kBottom, {0, 55}, {240, 64}, "_DIALOG_BUTTON_OK");
            dialog->txtButtonDone = done.label;
            OnClick(done.button, dialog, [](DialogButtonRecognition& d) { d.OnButtonClicked(); });
            // The button starts inactive and cannot be pressed until it is activated. Its label
            // was stored in the dialog before that, and the reference stays good because
            // deactivating destroys nothing.
            done.object->SetActive(false);
        }};
}

engine::Prefab ControlsTemplates::ControllerButtonSelection() {
    return {"DialogControllerButtonSelection", [](GameObject& root) {
                Panel(root, {760, 360});
                auto* dialog = root.AddComponent<DialogControllerButtonSelection>();
                // Each string is at once the object's name, the visible caption and the value
                // handed to SelectButton, so rewording a caption here also changes what the dialog
                // receives.
                const char* names[] = {"A", "B", "X", "Y", "L1", "L2", "R1", "R2"};
                for (int i = 0; i < 8; ++i) {
                    const std::string name = names[i];
                    // Two rows of four: i % 4 picks the column and i < 4 the upper row. For i = 5,
                    // "L2", the column is 1, so x = -255 + 170 = -85 and y = -60. Buttons 150 wide
                    // at steps of 170 leave gaps of 20, and the outer columns lie evenly around
                    // the centre.
                    const Vector2 pos{-255.0f + 170.0f * static_cast<float>(i % 4),
                                      i < 4 ? 40.0f : -60.0f};
                    OnClick(MakeButton(root, name, kCentre, pos, {150, 80}, name).button, dialog,
                            [name](DialogControllerButtonSelection& d) { d.SelectButton(name); });
                }
                CloseButton(root, dialog);
            }};
}

engine::Prefab ControlsTemplates::ControlsHandheld() {
    return {"DialogControlsHandheld", [](GameObject& root) {
                Panel(root, {900, 560});
                auto* dialog = root.AddComponent<DialogControlsHandheld>();
                dialog->controllerMappingTemplate = ControllerMapping();
                Title(root, "_CONTROLS_HANDHELD_TITLE");
                Picture(root, "FirstLine", kCentre, {0, 60}, {700, 90}, kPictureColor);
                // The dialog gets the object of this picture but not that of the first line, so it
                // can switch the second line on its own.
                dialog->secondLine =
                    Picture(root, "SecondLine", kCentre, {0, -50}, {700, 90}, kPictureColor)
                        ->gameObject();
                OnClick(MakeButton(root, "ButtonCustomize", kBottom, {150, 60}, {260, 64},
                                   "_CONTROL_REMAP_TITLE")
                            .button,
                        dialog, [](DialogControlsHandheld& d) { d.OnCustomizeButtonClicked(); });
                // This dialog has no corner close button; the button with the OK text is bound to
                // the back handler instead.
                OnClick(MakeButton(root, "ButtonBack", kBottom, {-150, 60}, {260, 64},
                                   "_DIALOG_BUTTON_OK")
                            .button,
                        dialog, [](DialogControlsHandheld& d) { d.OnBtnBackClicked(); });
            }};
}

// ---------------------------------------------------------------- touch help

engine::Prefab ControlsTemplates::CustomizeControlInstruction() {
    return {"DialogCustomizeControlInstruction", [](GameObject& root) {
                Panel(root, {900, 560});
                auto* dialog = root.AddComponent<DialogCustomizeControlInstruction>();
                Title(root, "_ADVANCED_CONTROL_TITLE");
                // The three pictures share one rect and are all built active. Choosing between
                // them is left to the dialog, which gets the object of each; a further layout
                // would need a field and a picture at the same place.
                dialog->layout_3 =
                    Picture(root, "Layout3", kCentre, {0, -20}, {760, 380}, kPictureColor)
                        ->gameObject();
                dialog->layout_6 =
                    Picture(root, "Layout6", kCentre, {0, -20}, {760, 380}, kPictureColor)
                        ->gameObject();
                dialog->layout_Combo =
                    Picture(root, "LayoutCombo", kCentre, {0, -20}, {760, 380}, kPictureColor)
                        ->gameObject();
                CloseButton(root, dialog);
            }};
}

engine::Prefab ControlsTemplates::Controls() {
    return {
        "DialogControls", [](GameObject& root) {
            Panel(root, {1000, 620});
            auto* dialog = root.AddComponent<DialogControls>();
            // The three dialogs that the buttons below lead to. They are stored as templates, so
            // none of them exists until this dialog creates it.
            dialog->dialogControlsHandheldTemplate = ControlsHandheld();
            dialog->dialogCustomizeControlInstructionTemplate = CustomizeControlInstruction();
            dialog->dialogAdvancedControlSettingsTemplate = AdvancedControlSettings();
            Title(root, "_ADVANCED_CONTROL_TITLE");
            // Both layout pictures fill the same rect, and the dialog holds the object of each to
            // switch between them. The d-pad button is created after them and so lies on top.
            dialog->layout3 =
                Picture(root, "Layout3", kCentre, {0, 20}, {820, 360}, kPictureColor)->gameObject();
            dialog->layout6 =
                Picture(root, "Layout6", kCentre, {0, 20}, {820, 360}, kPictureColor)->gameObject();
            // The d-pad on the layout's picture; its lock has no words and does nothing, so it
            // is not shown.
            BuiltButton dpad = MakeButton(root, "DPad", kCentre, {-300, 20}, {120, 120});
            // The button keeps its click area but shows the d-pad texture. White replaces the
            // button's colour because the image colour tints the sprite, and the empty label is
            // switched off.
            dpad.image->sprite = engine::Sprite::Load("Textures/Controllers/Modern/dpad");
            dpad.image->color = engine::Color::white();
            dpad.label->gameObject()->SetActive(false);
            OnClick(dpad.button, dialog, [](DialogControls& d) { d.OnClickDPad(); });
            BuiltButton lock = MakeButton(root, "LockDPad", kCentre, {-300, -90}, {120, 50});
            OnClick(lock.button, dialog, [](DialogControls& d) { d.OnClickLockDPad(); });
            lock.object->SetActive(false);
            OnClick(MakeButton(root, "ButtonCustomize", kBottom, {0, 55}, {280, 64},
                               "_ADVANCED_CONTROL_TITLE")
                        .button,
                    dialog, [](DialogControls& d) { d.OnButtonCustomizeClicked(); });
            OnClick(
                MakeButton(root, "ButtonInstruction", kBottom, {-300, 55}, {64, 64}, "?").button,
                dialog, [](DialogControls& d) { d.OpenCustomizeControlInstruction(); });
            OnClick(MakeButton(root, "ButtonHandheld", kBottom, {300, 55}, {220, 64},
                               "_CONTROLS_HANDHELD_TITLE")
                        .button,
                    dialog, [](DialogControls& d) { d.OpenHandheldControllerInstruction(); });
            CloseButton(root, dialog);
        }};
}

// ---------------------------------------------------------------- layout editor

engine::Prefab ControlsTemplates::AdvancedControlSettings() {
    return {
        "DialogAdvancedControlSettings", [](GameObject& root) {
            Panel(root, {0, 0});
            auto* dialog = root.AddComponent<DialogAdvancedControlSettings>();
            // The draggable copies and their size labels are templates of their own, not children
            // of this dialog: the copies are world sprites with colliders, and the labels sit on a
            // separate canvas.
            dialog->advancedControlEditorTemplate = AdvancedControlEditor();
            dialog->advancedControlOverlayTemplate = AdvancedControlOverlay();

            // Drawn in order of creation: the background, the half-transparent black over it, then
            // the panels. Neither full-size image takes the pointer, so they do not swallow
            // presses meant for what lies elsewhere on the screen.
            GameObject* bg = Child(root, "Background", {0, 0}, {1, 1});
            dialog->bgImg = bg->AddComponent<engine::Image>();
            dialog->bgImg->raycastTarget = false;
            GameObject* dim = Child(root, "DimOverlay", {0, 0}, {1, 1});
            dialog->overlayImg = dim->AddComponent<engine::Image>();
            dialog->overlayImg->color = {0, 0, 0, 0.5f};
            dialog->overlayImg->raycastTarget = false;

            // The layout panel: a bar along the top, clear of the copies' areas.
            GameObject* panel = Child(root, "LayoutPanel", {0, 0}, {1, 1});
            // One of two full-size panels, this one active from the start and the opacity panel
            // inactive. The dialog holds both objects, so it can swap them when the opacity button
            // is pressed and when that panel is left.
            dialog->controlLayoutEditorUI = panel;
            auto* ui = panel->AddComponent<ControlLayoutEditorUI>();
            OnClick(MakeButton(*panel, "ButtonClose", kTopRight, {-40, -40}, {64, 64}, "X").button,
                    dialog, [](DialogAdvancedControlSettings& d) { d.OnCloseButtonPressed(); });
            BuiltButton confirm = MakeButton(*panel, "ButtonConfirm", kTop, {420, -40}, {200, 60},
                                             "_ADVANCED_CONTROL_SAVE");
            dialog->confirmButton = confirm.button;
            OnClick(confirm.button, dialog,
                    [](DialogAdvancedControlSettings& d) { d.OnConfirmButtonPressed(); });
            OnClick(MakeButton(*panel, "ButtonReset", kTop, {200, -40}, {200, 60},
                               "_ADVANCED_CONTROL_RESET")
                        .button,
                    dialog, [](DialogAdvancedControlSettings& d) { d.OnResetButtonPressed(); });
            OnClick(MakeButton(*panel, "ButtonSwitchSide", kTop, {0, -40}, {160, 60},
                               "_ADVANCED_CONTROL_SWITCH_SIDE")
                        .button,
                    dialog,
                    [](DialogAdvancedControlSettings& d) { d.OnSwitchSideButtonPressed(); });
            OnClick(MakeButton(*panel, "ButtonOpacity", kTop, {-200, -40}, {200, 60},
                               "_ADVANCED_CONTROL_OPACITY")
                        .button,
                    dialog, [](DialogAdvancedControlSettings& d) { d.OpenOpacityEditorUI(); });
            dialog->styleSelect = Chooser(*panel, "StyleSelect", kTop, {-430, -40});
            // The listener holds a Ref and tests it, so a change that arrives after the dialog is
            // gone does nothing. The index is dropped: OnControllerStyleSelected has to read the
            // choice from styleSelect. The layout and haptic choosers below work the same way.
            dialog->styleSelect->onValueChanged.AddListener(
                [d = engine::Ref<DialogAdvancedControlSettings>(dialog)](int) {
                    if (d) d->OnControllerStyleSelected();
                });
            dialog->layoutSelect = Chooser(*panel, "LayoutSelect", kTop, {-430, -110});
            dialog->layoutSelect->onValueChanged.AddListener(
                [d = engine::Ref<DialogAdvancedControlSettings>(dialog)](int) {
                    if (d) d->OnButtonLayoutSelected();
                });
            // An empty rect with the place and size of the layout chooser. It draws nothing and
            // just marks a second position for the haptic chooser, which itself starts in the
            // middle at x 0. If the layout chooser is moved, this marker has to move with it.
            GameObject* location =
                Child(*panel, "HapticLocation", kTop, kTop, {-430, -110}, {220, 56});
            dialog->hapticDropdownPrimaryLocation = location;
            dialog->hapticSelect = Chooser(*panel, "HapticSelect", kTop, {0, -110});
            dialog->hapticSelect->onValueChanged.AddListener(
                [d = engine::Ref<DialogAdvancedControlSettings>(dialog)](int) {
                    if (d) d->OnHapticIntensitySelected();
                });
            // The panel's component and the dialog refer to the same chooser, so a change made
            // through either shows in both.
            ui->hapticDropdown = dialog->hapticSelect;
            // The two layout pictures share one spot beside the haptic chooser; the dialog holds
            // both objects to show the one that fits.
            dialog->buttonLayout_3_bg =
                Picture(*panel, "Layout3", kTop, {200, -110}, {120, 50}, kPictureColor)
                    ->gameObject();
            dialog->buttonLayout_6_bg =
                Picture(*panel, "Layout6", kTop, {200, -110}, {120, 50}, kPictureColor)
                    ->gameObject();

            // The opacity panel.
            GameObject* opacity = Child(root, "OpacityPanel", {0, 0}, {1, 1});
            dialog->opacityEditorUI = opacity;
            LocalizedLabel(*Child(*opacity, "Title", kTop, kTop, {0, -40}, {400, 50}), 28,
                           TextAnchor::MiddleCenter, "_ADVANCED_CONTROL_OPACITY");
            GameObject* sliderObj = Child(*opacity, "Slider", kTop, kTop, {0, -110}, {500, 40});
            sliderObj->AddComponent<engine::Image>()->color = {0.2f, 0.2f, 0.25f, 1};
            auto* slider = sliderObj->AddComponent<engine::Slider>();
            GameObject* fill = Child(*sliderObj, "Fill", {0, 0}, {1, 1});
            fill->AddComponent<engine::Image>()->color = kButton;
            // Anchored to the left edge over the full height, with a fixed width of 24. The slider
            // moves this rect along its track and sizes the fill, which is why it needs both as
            // fields.
            GameObject* handle = Child(*sliderObj, "Handle", {0, 0}, {0, 1}, {0, 0}, {24, 0});
            handle->AddComponent<engine::Image>()->color = kText;
            slider->fillRect = fill;
            slider->handleRect = handle;
            // The range is set before the value, so that 100 is measured against 0 to 100. The
            // slider works in whole percent: the listener gets 100 for full opacity, not 1.
            slider->SetMinValue(0);
            slider->SetMaxValue(100);
            slider->SetWholeNumbers(true);
            // Sets the starting value without raising onValueChanged, so merely building the
            // dialog does not count as a change by the player.
            slider->SetValueWithoutNotify(100);
            dialog->opacitySlider = slider;
            slider->onValueChanged.AddListener(
                [d = engine::Ref<DialogAdvancedControlSettings>(dialog)](float v) {
                    if (d) d->OnOpacityValueChanged(v);
                });
            // Opacity has its own confirm and reset handlers, apart from those of the layout
            // panel, although the captions use the same text keys.
            OnClick(MakeButton(*opacity, "ButtonConfirmOpacity", kTop, {150, -180}, {240, 60},
                               "_ADVANCED_CONTROL_SAVE")
                        .button,
                    dialog, [](DialogAdvancedControlSettings& d) { d.OnConfirmOpacityPressed(); });
            OnClick(MakeButton(*opacity, "ButtonResetOpacity", kTop, {-150, -180}, {240, 60},
                               "_ADVANCED_CONTROL_RESET")
                        .button,
                    dialog, [](DialogAdvancedControlSettings& d) { d.OnResetOpacityPressed(); });
            // Comes last, when the panel's children exist and are wired; the panel then stays
            // hidden until the dialog opens it.
            opacity->SetActive(false);
        }};
}

engine::Prefab ControlsTemplates::AdvancedControlEditor() {
    return {"AdvancedControlEditor", [](GameObject& root) {
                // The leading :: is needed: inside this member function the bare name means the
                // template function, not the component class of the same name. The overlay and the
                // two settings windows below need it for the same reason.
                auto* editor = root.AddComponent<::AdvancedControlEditor>();
                root.AddComponent<HapticTouch>();  // reads the stored strength once per run
                GameObject* panel = GameObject::Create("Panel", &root);
                editor->panel = panel;

                using S = ButtonDragger::Side;
                // This table and the two pointer lists below are joined by index: entry 1 puts the
                // dragger of "BtnA" into btnA and its renderer into btnASprite. Another copy needs
                // an entry at the same place in all three and a higher kCopies, since the loop
                // runs to that count.
                const CopySpec copies[AdvancedControlEditor::kCopies] = {
                    {"DPad", "dpad", S::LEFT, 1.4f, {0.8f, 0.8f, 0.85f, 1}},
                    {"BtnA", "btn_a", S::RIGHT, 0.7f, {0.9f, 0.3f, 0.3f, 1}},
                    {"BtnB", "btn_b", S::RIGHT, 0.7f, {0.9f, 0.8f, 0.2f, 1}},
                    {"BtnC", "btn_c", S::RIGHT, 0.7f, {0.3f, 0.7f, 0.9f, 1}},
                    {"BtnX", "btn_x", S::RIGHT, 0.7f, {0.6f, 0.6f, 0.6f, 1}},
                    {"BtnY", "btn_y", S::RIGHT, 0.7f, {0.6f, 0.6f, 0.6f, 1}},
                    {"BtnZ", "btn_z", S::RIGHT, 0.7f, {0.6f, 0.6f, 0.6f, 1}},
                    {"BtnC1", "btn_c1", S::RIGHT, 0.55f, {0.5f, 0.5f, 0.7f, 1}},
                    {"BtnC2", "btn_c2", S::RIGHT, 0.55f, {0.5f, 0.5f, 0.7f, 1}},
                    {"BtnC3", "btn_c3", S::RIGHT, 0.55f, {0.5f, 0.5f, 0.7f, 1}}};
                engine::Ref<ButtonDragger>* draggers[] = {
                    &editor->dPad, &editor->btnA, &editor->btnB,  &editor->btnC,  &editor->btnX,
                    &editor->btnY, &editor->btnZ, &editor->btnC1, &editor->btnC2, &editor->btnC3};
                engine::Ref<engine::SpriteRenderer>* sprites[] = {
                    &editor->dPadSprite, &editor->btnASprite,  &editor->btnBSprite,
                    &editor->btnCSprite, &editor->btnXSprite,  &editor->btnYSprite,
                    &editor->btnZSprite, &editor->btnC1Sprite, &editor->btnC2Sprite,
                    &editor->btnC3Sprite};
                for (int i = 0; i < AdvancedControlEditor::kCopies; ++i) {
                    const CopySpec& c = copies[i];
                    GameObject* copy = GameObject::Create(c.name, panel);
                    copy->SetTag(ButtonDragger::kTag);
                    // The sprite is two units across at scale 1: the collider's radius 1
                    // grows with the scale to the copy's radius.
                    const engine::Vector3 scale{c.radius, c.radius, 1};
                    copy->rect().localScale = scale;
                    auto* renderer = copy->AddComponent<engine::SpriteRenderer>();
                    // The key makes the sprite's name distinct for each copy, such as "acs_btn_a".
                    // With the scale set above, the d-pad of radius 1.4 is 2.8 units across and a
                    // face button of radius 0.7 is 1.4.
                    renderer->sprite =
                        SolidSprite(std::string("acs_") + c.key, c.color, 64, 32, true);
                    renderer->sortingOrder = 10;
                    auto* collider = copy->AddComponent<engine::CircleCollider2D>();
                    collider->radius = 1;
                    // A trigger detects overlaps without pushing anything, so copies can be
                    // dragged across each other and not shove one another away.
                    collider->isTrigger = true;
                    auto* dragger = copy->AddComponent<ButtonDragger>();
                    dragger->keyName = c.key;
                    // A new copy starts on its home side and at its plain size, so side equals
                    // origin and scaledRadius equals radius. originalScale keeps the scale from
                    // the table, which gives later resizing a fixed base instead of the current
                    // scale.
                    dragger->origin = dragger->side = c.origin;
                    dragger->radius = dragger->scaledRadius = c.radius;
                    dragger->originalScale = scale;
                    *draggers[i] = dragger;
                    *sprites[i] = renderer;
                }
            }};
}

engine::Prefab ControlsTemplates::AdvancedControlOverlay() {
    return {"AdvancedControlOverlay", [](GameObject& root) {
                auto* canvas = root.AddComponent<engine::Canvas>();
                // In camera mode the canvas is sorted together with the world sprites; its order
                // of 100 is above the 10 of the editor's copies, so the labels are drawn over
                // them.
                canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
                canvas->sortingOrder = 100;
                auto* scaler = root.AddComponent<engine::CanvasScaler>();
                scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
                scaler->referenceResolution = {1280, 720};
                scaler->matchWidthOrHeight = 0.5f;
                auto* overlay = root.AddComponent<::AdvancedControlOverlay>();
                // The names match those of the editor's copies and run in the same order as the
                // label fields below; the loop joins both lists by index, so all ten places must
                // stay aligned.
                const char* names[] = {"DPad", "BtnA", "BtnB",  "BtnC",  "BtnX",
                                       "BtnY", "BtnZ", "BtnC1", "BtnC2", "BtnC3"};
                engine::Ref<ButtonOverlay>* labels[] = {
                    &overlay->dPad,  &overlay->btnA, &overlay->btnB, &overlay->btnC,
                    &overlay->btnX,  &overlay->btnY, &overlay->btnZ, &overlay->btnC1,
                    &overlay->btnC2, &overlay->btnC3};
                for (int i = 0; i < 10; ++i) {
                    // A point without size at the centre. The background and the text are its
                    // children, each 56 by 30, so moving this one object carries the whole label
                    // along.
                    GameObject* obj = Child(root, names[i], kCentre, kCentre, {0, 0}, {0, 0});
                    auto* label = obj->AddComponent<ButtonOverlay>();
                    // The d-pad gets a larger offset because its copy is the biggest, radius 1.4
                    // against 0.7 for a face button. The three smaller combo copies of radius 0.55
                    // share the 36 of the face buttons.
                    label->baseOffset = i == 0 ? 70.0f : 36.0f;
                    label->bg = Picture(*obj, "Bg", kCentre, {0, 0}, {56, 30}, {0, 0, 0, 0.6f});
                    label->text = Label(*Child(*obj, "Text", kCentre, kCentre, {0, 0}, {56, 30}),
                                        18, TextAnchor::MiddleCenter, "1.0");
                    *labels[i] = label;
                }
            }};
}

// ---------------------------------------------------------------- older settings window

engine::Prefab ControlsTemplates::SettingsWindow() {
    return {"SettingsWindow", [](GameObject& root) {
                // Both anchors are set to the middle of the parent, so the size below is the real
                // size of the window and does not follow the parent's.
                root.rect().anchorMin = root.rect().anchorMax = {0.5f, 0.5f};
                root.rect().sizeDelta = {800, 600};
                root.AddComponent<engine::Image>()->color = kPanel;
                auto* window = root.AddComponent<::SettingsWindow>();
                // Stored as a template: the second window is not built along with this one.
                window->controlSettingsWindowTemplate = ControlSettingsWindow();
                OnClick(
                    MakeButton(root, "ButtonControlSetting", kBottom, {0, 60}, {260, 64}).button,
                    window, [](::SettingsWindow& w) { w.OnClickControlSetting(); });
            }};
}

engine::Prefab ControlsTemplates::ControlSettingsWindow() {
    return {
        "ControlSettingsWindow", [](GameObject& root) {
            root.rect().Stretch();
            root.AddComponent<engine::Image>()->color = kPanel;
            auto* window = root.AddComponent<::ControlSettingsWindow>();
            GameObject* groupObj = Child(root, "Group", {0, 0}, {1, 1});
            auto* group = groupObj->AddComponent<ButtonSettingGroup>();
            using GB = ButtonSetting::GamepadButton;
            // The string serves as the row's caption and as the end of its object name; the enum
            // value is what the setting works with. The order is that of the rows and of the
            // group's list.
            const std::pair<const char*, GB> rows[] = {{"A", GB::A},
                                                       {"B", GB::B},
                                                       {"X", GB::X},
                                                       {"Y", GB::Y},
                                                       {"RightTrigger", GB::RightTrigger},
                                                       {"RightBumper", GB::RightBumper},
                                                       {"LeftBumper", GB::LeftBumper},
                                                       {"LeftTrigger", GB::LeftTrigger}};
            // Rows of 56 at steps of 62 leave gaps of 6: the first is centred at -60, the eighth
            // at -60 - 7 * 62 = -494.
            float y = -60;
            for (auto [name, type] : rows) {
                GameObject* row =
                    Child(*groupObj, std::string("Row_") + name, kTop, kTop, {0, y}, {600, 56});
                y -= 62;
                // The strip lies under the whole row, so a press anywhere on it can reach the
                // toggle, not just one on the small check picture.
                row->AddComponent<engine::Image>()->color = kButton;
                auto* toggle = row->AddComponent<engine::Toggle>();
                toggle->graphic = Picture(*row, "Check", {0, 0.5f}, {30, 0}, {36, 36}, kText);
                Label(*Child(*row, "Name", {0.1f, 0}, {0.5f, 1}), 22, TextAnchor::MiddleLeft, name);
                auto* setting = row->AddComponent<ButtonSetting>();
                setting->_ControlType = type;
                // Left without text here; the setting holds the label and can fill it in for its
                // button.
                setting->_TxtButton =
                    Label(*Child(*row, "Label", {0.5f, 0}, {1, 1}), 22, TextAnchor::MiddleLeft);
                // The new state is dropped, so OnChangeValue has to find it out by itself. The Ref
                // is tested first because the toggle's event could still fire when the setting is
                // gone.
                toggle->onValueChanged.AddListener([s = engine::Ref<ButtonSetting>(setting)](bool) {
                    if (s) s->OnChangeValue();
                });
                // The group knows the rows through this list alone as far as the wiring here goes,
                // so a row that is not added stays unknown to it.
                group->_ButtonSettingList.emplace_back(setting);
            }
            // The close button calls the window's own handler, because the CloseButton helper
            // expects a BaseGameDialog.
            OnClick(MakeButton(root, "ButtonClose", kTopRight, {-36, -36}, {56, 56}, "X").button,
                    window, [](::ControlSettingsWindow& w) { w.OnClickClose(); });
            OnClick(MakeButton(root, "ButtonTellMeMore", kBottom, {0, 50}, {260, 60}).button,
                    window, [](::ControlSettingsWindow& w) { w.OnClickTellMeMore(); });
        }};
}

}  // namespace scenes
