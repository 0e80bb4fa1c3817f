/*
 * Runs the layout editor dialog around two objects it instantiates itself: the editor with the
 * draggable control copies and the overlay with their labels. Awake creates and links them and
 * shows the panel after a delay, Start fills the choosers from the stored preferences, and Update
 * keeps the confirm button in step with the copies. The handlers pass each choice on to the
 * editor. Confirm, close and back each end in DestroyEditor, after which btnEditor and uiOverlay
 * are null, so the code tests them before use.
 */
#include "input/DialogAdvancedControlSettings.h"

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Canvas.h"
#include "framework/Dialog2Buttons.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "input/AdvancedControlEditor.h"
#include "input/ButtonDragger.h"
#include "input/ButtonOverlay.h"
#include "input/ControlLayoutManager.h"
#include "input/ControlNavigationHandler.h"
#include "input/HapticTouch.h"
#include "input/InputSeams.h"

namespace {
std::string L(const char* key) {
    return MyLocalizationManager::LoadKey(key);
}
// Unset references are skipped, so a template may leave out optional parts.
void SetActive(const engine::Ref<engine::GameObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}
void FocusNavigation(engine::GameObject* state) {
    if (auto* nav = ControlNavigationHandler::Instance()) nav->SetNewStateName(state);
}
}  // namespace

// ---- ControlLayoutEditorUI

std::string ControlLayoutEditorUI::HapticCaption(const OptionDropdown& dropdown) {
    return L("_HAPTIC_LABEL") + ": " + dropdown.CurrentText();
}

void ControlLayoutEditorUI::RefreshCaption() {
    if (hapticDropdown && hapticDropdown->captionText)
        hapticDropdown->captionText->text = HapticCaption(*hapticDropdown);
}

void ControlLayoutEditorUI::OnEnable() {
    RefreshCaption();
}

// ---- where the dialog is

bool DialogAdvancedControlSettings::IsMainMenuLoaded() {
    return engine::FindObjectOfType<IMainMenuScene>() != nullptr;
}

// Asks the game manager first and searches the loaded objects only when it has no play scene to
// give.
bool DialogAdvancedControlSettings::IsPlaySceneLoaded() {
    auto* gm = GameManager::instance();
    if (gm && gm->PlayGameScene()) return true;
    return engine::FindObjectOfType<IPlayGameScene>() != nullptr;
}

// ---- opening

void DialogAdvancedControlSettings::Awake() {
    if (bgImg)
        bgImg->color = {0, 0, 0,
                        IsMainMenuLoaded() ? kMainMenuBackgroundAlpha : kPlayBackgroundAlpha};

    // An editor that is already assigned is kept. Without a template btnEditor stays null and the
    // dialog works without copies.
    if (!btnEditor && advancedControlEditorTemplate) {
        if (engine::GameObject* obj = engine::Instantiate(advancedControlEditorTemplate)) {
            obj->rect().SetLocalPosition({0, 0, 100});
            btnEditor =
                engine::Ref<AdvancedControlEditor>(obj->GetComponent<AdvancedControlEditor>());
            if (btnEditor) {
                // A manager set in the template wins; the search only fills an empty reference.
                if (!btnEditor->controlLayoutManager)
                    btnEditor->controlLayoutManager = engine::Ref<ControlLayoutManager>(
                        engine::FindObjectOfType<ControlLayoutManager>(true));
                // Hidden until ShowAdvancedControlSettings runs, kShowEditorDelay (0.4 seconds)
                // later.
                SetActive(btnEditor->panel, false);
            }
        }
    }
    if (!uiOverlay && advancedControlOverlayTemplate) {
        if (engine::GameObject* obj = engine::Instantiate(advancedControlOverlayTemplate)) {
            obj->rect().SetLocalPosition({0, 0, 100});
            uiOverlay =
                engine::Ref<AdvancedControlOverlay>(obj->GetComponent<AdvancedControlOverlay>());
            if (auto* canvas = obj->GetComponent<engine::Canvas>())
                canvas->worldCamera = engine::Ref<engine::Camera>(engine::Camera::main());
        }
    }

    // The callbacks below hold this reference and test it, since the dialog may be gone by the
    // time they run.
    engine::Ref<DialogAdvancedControlSettings> self(this);
    CallActionDelay(
        [self] {
            if (self) self->ShowAdvancedControlSettings();
        },
        kShowEditorDelay);

    if (auto* world = engine::World::Current())
        sceneOverlay_ = engine::Ref<engine::GameObject>(world->Find("Overlay"));
    // The object found only decides whether the dimming is switched off; SetDimOverlay itself acts
    // on overlayImg.
    if (sceneOverlay_ && IsPlaySceneLoaded()) SetDimOverlay(false);

    if (btnEditor && uiOverlay) {
        AdvancedControlEditor& e = *btnEditor;
        AdvancedControlOverlay& o = *uiOverlay;
        // Each draggable copy is matched with the label of the same control. A pair with either
        // side missing is skipped, so a new control needs an entry here to get its label.
        const std::pair<ButtonDragger*, ButtonOverlay*> pairs[] = {
            {e.dPad.get(), o.dPad.get()},   {e.btnA.get(), o.btnA.get()},
            {e.btnB.get(), o.btnB.get()},   {e.btnC.get(), o.btnC.get()},
            {e.btnX.get(), o.btnX.get()},   {e.btnY.get(), o.btnY.get()},
            {e.btnZ.get(), o.btnZ.get()},   {e.btnC1.get(), o.btnC1.get()},
            {e.btnC2.get(), o.btnC2.get()}, {e.btnC3.get(), o.btnC3.get()}};
        for (auto [copy, label] : pairs)
            if (copy && label) copy->AddOverlay(label);
    }

    layout = engine::Prefs::GetInt(ControlLayoutManager::KEY_BUTTON_LAYOUT, 3);
    if (hapticSelect && hapticDropdownPrimaryLocation) {
        // The parent changes first because the position set next is relative to it; zero places
        // the chooser at the new parent's anchor.
        hapticSelect->gameObject()->SetParent(hapticDropdownPrimaryLocation.get());
        hapticSelect->gameObject()->rect().anchoredPosition = {0, 0};
        hapticSelect->gameObject()->rect().positionZ = 0;
    }
    if (layoutSelect) layoutSelect->gameObject()->SetActive(false);
    // Runs while initialised is still false, so opening the dialog plays no select sound.
    SetButtonLayout(3);

    // Closing through this action takes the same path as the physical back button, so the copies
    // are removed there as well.
    onClosePopDialogAction = [self](engine::GameObject*) {
        if (self) self->OnPhysicalBackButtonPressed();
    };
}

void DialogAdvancedControlSettings::Start() {
    SetActive(controlLayoutEditorUI, true);
    SetActive(opacityEditorUI, false);

    if (auto* style = styleSelect.get()) {
        style->ClearOptions();
        // The order matters: the chooser's index is used directly as the style value, both here
        // and in OnControllerStyleSelected.
        style->AddOptions({L("_ADVANCED_CONTROL_MODERN"), L("_ADVANCED_CONTROL_ARCADE")});
        style->SetValue(ControlLayoutManager::StoredStyle());
        style->RefreshShownValue();
    }
    if (auto* haptic = hapticSelect.get()) {
        haptic->ClearOptions();
        // The index is also the vibration mode that gets stored, so the order of these texts must
        // match the HapticTouch mode values.
        haptic->AddOptions({L("_HAPTIC_OFF"), L("_HAPTIC_WEAK"), L("_HAPTIC_STRONG")});
        haptic->SetValue(engine::Prefs::GetInt(HapticTouch::KEY_VIBRATION_MODE, HapticTouch::OFF));
        RefreshHapticCaption();
    }
    if (auto* chooser = layoutSelect.get()) {
        chooser->ClearOptions();
        chooser->AddOptions({L("_ADVANCED_CONTROL_3_BUTTONS"), L("_ADVANCED_CONTROL_6_BUTTONS")});
        const int stored = engine::Prefs::GetInt(ControlLayoutManager::KEY_BUTTON_LAYOUT, 3);
        // The preference holds a button count while the chooser holds an index: 3 becomes index 0,
        // and another count becomes index 1. OnButtonLayoutSelected maps back the other way.
        chooser->SetValue(stored == 3 ? 0 : 1);
        chooser->RefreshShownValue();
    }
    // Set once the choosers are filled; from here on SetButtonLayout plays its sound.
    initialised = true;
    // The chooser's own refresh may still rewrite the caption this frame.
    StartCoroutine([self = engine::Ref<DialogAdvancedControlSettings>(this)]() -> engine::Routine {
        co_await engine::NextFrame();
        if (self) self->RefreshHapticCaption();
    });
}

// ---- every frame

void DialogAdvancedControlSettings::Update() {
    // Evaluated every frame because a drag can create or clear an overlap at any time. It also
    // corrects the confirm button after OnBecomeForeground has enabled all the buttons.
    const bool overlap = btnEditor && btnEditor->CheckButtonOverlap();
    if (confirmButton) confirmButton->SetInteractable(!overlap && IsForeground());
}

void DialogAdvancedControlSettings::OnBecomeBackground() {
    BaseGameDialog::OnBecomeBackground();
    SetAllButtonsInteractable(false);
}

void DialogAdvancedControlSettings::OnBecomeForeground() {
    BaseGameDialog::OnBecomeForeground();
    SetAllButtonsInteractable(true);
}

void DialogAdvancedControlSettings::SetAllButtonsInteractable(bool interactable) {
    for (auto* button : gameObject()->GetComponentsInChildren<engine::Button>(true))
        button->SetInteractable(interactable);
}

void DialogAdvancedControlSettings::OnDisable() {
    // Only hides the panel. The editor and its references stay until DestroyEditor.
    if (btnEditor) HideAdvancedControlSettings();
}

void DialogAdvancedControlSettings::OnDestroy() {
    // Closed some other way (all dialogs at once, a scene change): the copies go with it.
    DestroyEditor();
}

// ---- helpers

void DialogAdvancedControlSettings::SetDimOverlay(bool visible) {
    if (overlayImg) overlayImg->gameObject()->SetActive(visible);
}

// Visibility and dragging change together, so copies hidden behind a question cannot be moved.
void DialogAdvancedControlSettings::SetCopiesAvailable(bool available) {
    if (!btnEditor) return;
    btnEditor->SetAllButtonsVisibility(available);
    btnEditor->SetDraggableStatus(available);
}

// Clearing both references makes a repeated call do nothing, which matters because OnDestroy calls
// this again after a confirm or close has already done so.
void DialogAdvancedControlSettings::DestroyEditor() {
    if (btnEditor) engine::Destroy(btnEditor->gameObject());
    if (uiOverlay) engine::Destroy(uiOverlay->gameObject());
    btnEditor.reset();
    uiOverlay.reset();
}

void DialogAdvancedControlSettings::RefreshHapticCaption() {
    if (hapticSelect && hapticSelect->captionText)
        hapticSelect->captionText->text = ControlLayoutEditorUI::HapticCaption(*hapticSelect);
}

// Asks a yes/no question and runs the member function that matches the answer. Callers hide the
// copies first, so both functions must bring them back. When there is no game manager or no dialog
// is created, onNo runs at once, as if the player had declined.
void DialogAdvancedControlSettings::OpenResetQuestion(
    void (DialogAdvancedControlSettings::*onYes)(), void (DialogAdvancedControlSettings::*onNo)()) {
    engine::Ref<DialogAdvancedControlSettings> self(this);
    auto* gm = GameManager::instance();
    Dialog2Buttons* question =
        gm ? gm->CreateYesNoDialog(
                 BaseGameDialog::DO_NOT_HIDE_PARENT, L("_ADVANCED_CONTROL_CONFIRM_RESET_TITLE"),
                 L("_ADVANCED_CONTROL_CONFIRM_RESET"), L("_DIALOG_BUTTON_YES"),
                 L("_DIALOG_BUTTON_NO"),
                 [self, onYes](const std::string&) {
                     if (self) (self.get()->*onYes)();
                 },
                 [self, onNo](const std::string&) {
                     if (self) (self.get()->*onNo)();
                 },
                 false, false, nullptr)
           : nullptr;
    // Nothing asked: the copies must not stay hidden.
    if (!question) (this->*onNo)();
}

// ---- handlers

void DialogAdvancedControlSettings::OnConfirmButtonPressed() {
    // The button's state is only refreshed in Update, so the overlap is tested again before
    // anything is stored.
    if (btnEditor && btnEditor->CheckButtonOverlap()) return;
    // Must come before DestroyEditor, which drops the editor whose settings are applied here. The
    // single Prefs::Save below follows both this and the vibration setting.
    if (btnEditor) btnEditor->ApplySettings();
    if (hapticSelect) HapticTouch::SaveVibrationSetting(hapticSelect->value());
    engine::Prefs::Save();
    OnDoneClicked("");
    DestroyEditor();
    SetDimOverlay(true);
}

void DialogAdvancedControlSettings::OnCloseButtonPressed() {
    SetDimOverlay(true);
    OnCloseClicked(std::string());
    DestroyEditor();
}

// Unlike OnCloseButtonPressed, this does not call OnCloseClicked; it restores the dimming and
// removes the copies. Hiding has to come before DestroyEditor, which clears btnEditor.
void DialogAdvancedControlSettings::OnPhysicalBackButtonPressed() {
    SetDimOverlay(true);
    HideAdvancedControlSettings();
    DestroyEditor();
}

void DialogAdvancedControlSettings::OnResetButtonPressed() {
    // The copies stay hidden and fixed while the question is open; ResetAllButtonPositions or
    // OnCancel brings them back.
    SetCopiesAvailable(false);
    SetDimOverlay(true);
    OpenResetQuestion(&DialogAdvancedControlSettings::ResetAllButtonPositions,
                      &DialogAdvancedControlSettings::OnCancel);
}

void DialogAdvancedControlSettings::ResetAllButtonPositions() {
    SetDimOverlay(true);
    SetCopiesAvailable(true);
    if (btnEditor) {
        btnEditor->ResetButtonPosition();
        btnEditor->ResetButtonScale();
    }
    // The vibration setting is saved as soon as the player agrees, without waiting for the confirm
    // button.
    HapticTouch::SaveVibrationSetting(HapticTouch::OFF);
    // The chooser follows, so a later confirm stores OFF as well.
    if (hapticSelect) {
        hapticSelect->SetValue(HapticTouch::OFF);
        RefreshHapticCaption();
    }
}

void DialogAdvancedControlSettings::OnCancel() {
    SetDimOverlay(false);
    SetCopiesAvailable(true);
}

void DialogAdvancedControlSettings::OnSwitchSideButtonPressed() {
    if (btnEditor) btnEditor->SwitchSide();
    PlaySfx(SFX_ID::SELECT);
}

void DialogAdvancedControlSettings::OnControllerStyleSelected() {
    if (btnEditor && styleSelect) btnEditor->SetControllerStyle(styleSelect->value());
}

void DialogAdvancedControlSettings::OnHapticIntensitySelected() {
    RefreshHapticCaption();
    // Only a temporary mode, so the player can try the strength; OnConfirmButtonPressed saves the
    // chosen one.
    if (hapticSelect) HapticTouch::SetTemporaryVibrationMode(hapticSelect->value());
}

void DialogAdvancedControlSettings::OnButtonLayoutSelected() {
    // Index 1 means six buttons; another index, or a missing chooser, means three.
    SetButtonLayout(layoutSelect && layoutSelect->value() == 1 ? 6 : 3);
}

void DialogAdvancedControlSettings::SetButtonLayout(int buttonLayout) {
    if (btnEditor) btnEditor->ShowLayout(buttonLayout);
    SetActive(buttonLayout_6_bg, buttonLayout == 6);
    SetActive(buttonLayout_3_bg, buttonLayout != 6);
    // Silent during the opening call from Awake, audible when the player changes the layout.
    if (initialised) PlaySfx(SFX_ID::SELECT);
}

void DialogAdvancedControlSettings::OpenOpacityEditorUI() {
    // Over the play scene the background goes away while the opacity panel is open;
    // OpenControlLayoutEditorUI turns it on again.
    if (bgImg && IsPlaySceneLoaded()) bgImg->gameObject()->SetActive(false);
    SetActive(controlLayoutEditorUI, false);
    SetActive(opacityEditorUI, true);
    // The preference is a fraction and the slider a percentage: a stored 0.6 shows as 60, and a
    // missing key counts as 1 and shows as 100.
    if (opacitySlider)
        opacitySlider->SetValue(
            engine::Prefs::GetFloat(ControlLayoutManager::KEY_CONTROLLER_OPACITY, 1) * 100);
    PlaySfx(SFX_ID::OPEN);
    FocusNavigation(gameObject());
}

void DialogAdvancedControlSettings::OpenControlLayoutEditorUI() {
    if (bgImg) bgImg->gameObject()->SetActive(true);
    SetActive(controlLayoutEditorUI, true);
    SetActive(opacityEditorUI, false);
    if (layoutSelect) layoutSelect->RefreshShownValue();
    if (styleSelect) styleSelect->RefreshShownValue();
    FocusNavigation(gameObject());
}

void DialogAdvancedControlSettings::OnOpacityValueChanged(float value) {
    // Passes the slider's percentage on as a fraction, 45 becoming 0.45. The preference is written
    // only in OnConfirmOpacityPressed.
    if (btnEditor) btnEditor->UpdateOpacity(value / 100);
}

void DialogAdvancedControlSettings::OnConfirmOpacityPressed() {
    // Opacity is saved here, apart from the dialog's own confirm, so closing the dialog afterwards
    // does not undo it.
    if (opacitySlider)
        engine::Prefs::SetFloat(ControlLayoutManager::KEY_CONTROLLER_OPACITY,
                                opacitySlider->value() / 100);
    engine::Prefs::Save();
    OpenControlLayoutEditorUI();
    PlaySfx(SFX_ID::SELECT);
}

void DialogAdvancedControlSettings::OnResetOpacityPressed() {
    SetCopiesAvailable(false);
    SetDimOverlay(true);
    OpenResetQuestion(&DialogAdvancedControlSettings::ResetOpacity,
                      &DialogAdvancedControlSettings::OnResetOpacityCancelled);
}

// Writes no preference itself: the full opacity is stored once the player confirms the opacity
// panel. The editor is updated directly, so the copies do not depend on the slider reporting a
// change.
void DialogAdvancedControlSettings::ResetOpacity() {
    SetCopiesAvailable(true);
    if (opacitySlider) opacitySlider->SetValue(100);
    if (btnEditor) btnEditor->UpdateOpacity(1);
    SetDimOverlay(false);
}

void DialogAdvancedControlSettings::OnResetOpacityCancelled() {
    SetCopiesAvailable(true);
    SetDimOverlay(false);
}

void DialogAdvancedControlSettings::ShowAdvancedControlSettings() {
    // The delayed call from Awake may arrive after the editor has been destroyed.
    if (!btnEditor) return;
    // Uses the layout read in Awake, and places the labels before the panel becomes visible.
    btnEditor->SetOverlayPosition(layout);
    SetActive(btnEditor->panel, true);
}

void DialogAdvancedControlSettings::HideAdvancedControlSettings() {
    if (btnEditor) SetActive(btnEditor->panel, false);
}
