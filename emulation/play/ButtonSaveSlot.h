#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

// One button of the slot dialog, with three faces: a new save (an empty slot in save mode), a
// usable filled slot, and an unusable slot. Its texts are the slot's label and save date.
class ButtonSaveSlot : public engine::Component {
public:
    static constexpr const char* kDateFormat = "dd/MM/yyyy HH:mm:ss";

    engine::Ref<engine::GameObject> mObjNew;
    engine::Ref<engine::GameObject> mObjEnable;
    engine::Ref<engine::GameObject> mObjDisable;
    engine::Ref<engine::GameObject> mObjContent;
    engine::Ref<engine::GameObject> mObjCheck;
    engine::Ref<engine::GameObject> mObjIcon;
    engine::Ref<engine::Button> mBtnButton;
    engine::Ref<engine::Text> mTxtGame;
    engine::Ref<engine::Text> mTxtDate;
    // Always hidden in this title.
    engine::Ref<engine::Text> mTxtLanguage;
    engine::Ref<engine::Text> mTxtCheat;

    engine::Button* Button() const { return mBtnButton.get(); }

    void SetNew();
    void SetEnable();
    void SetEmpty();
    // The content face; the texts keep their colour at full alpha when clickable, half when
    // not.
    void SetInteractable(bool isInteractable);
    // `slotIndex` is the button (0..2): the label counts from 1. `saveTime` is Unix ms, shown
    // in local time.
    void SetData(int slotIndex, int64_t saveTime, const std::string& languageCode, bool cheat);
    bool IsCheck() const;
    void SetCheck(bool isCheck);

private:
    void SetClickable(bool clickable);
};
