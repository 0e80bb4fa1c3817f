/*
 * Switches a slot button between its faces by turning child objects on and off. Each face setter
 * sets the new, enabled, disabled and content objects as well as clickability, so the setters can
 * follow one another in any order with no leftovers. SetData fills only the texts and SetCheck
 * only the tick, and neither changes the face.
 */
#include "emulation/play/ButtonSaveSlot.h"

#include "framework/MyLocalizationManager.h"
#include "framework/MyTime.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

void ShowText(const engine::Ref<engine::Text>& text, bool active) {
    if (text) text->gameObject()->SetActive(active);
}

void SetAlpha(const engine::Ref<engine::Text>& text, float alpha) {
    if (!text) return;
    // Works on a copy of the colour so that only the alpha changes.
    engine::Color c = text->color;
    c.a = alpha;
    text->color = c;
}

}  // namespace

void ButtonSaveSlot::SetClickable(bool clickable) {
    if (mBtnButton) mBtnButton->SetInteractable(clickable);
}

void ButtonSaveSlot::SetNew() {
    Show(mObjNew, true);
    SetClickable(true);
    Show(mObjEnable, false);
    Show(mObjDisable, false);
    Show(mObjContent, false);
    // The other face setters leave the icon alone, so it stays hidden after this until something
    // else shows it.
    Show(mObjIcon, false);
}

void ButtonSaveSlot::SetEnable() {
    Show(mObjEnable, true);
    SetClickable(true);
    Show(mObjNew, false);
    Show(mObjDisable, false);
    Show(mObjContent, false);
}

void ButtonSaveSlot::SetEmpty() {
    Show(mObjDisable, true);
    Show(mObjNew, false);
    Show(mObjEnable, false);
    Show(mObjContent, false);
    SetClickable(false);
}

// Unlike SetEnable and SetEmpty, this keeps the content visible, so a slot that can't be pressed
// still shows its texts, dimmed.
void ButtonSaveSlot::SetInteractable(bool isInteractable) {
    Show(mObjContent, true);
    Show(mObjNew, false);
    Show(mObjEnable, isInteractable);
    Show(mObjDisable, !isInteractable);
    SetClickable(isInteractable);
    const float alpha = isInteractable ? 1.0f : 0.5f;
    SetAlpha(mTxtGame, alpha);
    SetAlpha(mTxtDate, alpha);
    SetAlpha(mTxtLanguage, alpha);
}

// The language code and cheat flag are ignored, and their texts are hidden here.
void ButtonSaveSlot::SetData(int slotIndex, int64_t saveTime, const std::string&, bool) {
    if (mTxtGame)
        mTxtGame->text = UnicodeText::ToUpper(
            StringFormat(MyLocalizationManager::LoadKey("_SAVE_LOAD_GAME"), slotIndex + 1));
    if (mTxtDate)
        mTxtDate->text =
            MyTime::GetTimeSinceUnixEpoch(saveTime).ToLocalTime().ToString(kDateFormat);
    ShowText(mTxtLanguage, false);
    ShowText(mTxtCheat, false);
}

bool ButtonSaveSlot::IsCheck() const {
    // The tick counts only while the enabled face is on. activeSelf reads each object's own
    // switch, so hiding a parent doesn't change the answer.
    return mObjEnable && mObjEnable->activeSelf() && mObjCheck && mObjCheck->activeSelf();
}

void ButtonSaveSlot::SetCheck(bool isCheck) {
    Show(mObjCheck, isCheck);
}
