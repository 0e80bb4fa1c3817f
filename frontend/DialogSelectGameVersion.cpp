/*
 * Builds one row per ROM language the first time the dialog is enabled, then follows the player's
 * choice as an index until Done is pressed. A row press arrives through OnLanguageSelected, which
 * only moves the tick; nothing is applied yet. OnBtnDonePressed compares the current index with
 * the one found at build time and goes to OnConfirm either directly or through a yes/no question.
 * OnConfirm is the one place that switches the menu's language, saves the code and ends the
 * dialog.
 */
#include "frontend/DialogSelectGameVersion.h"

#include "common/Strings.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/LanguageButton.h"
#include "framework/MyLocalizationManager.h"
#include "framework/UnicodeText.h"
#include "frontend/MainMenuScene.h"

namespace {

std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}

// Replaces the button's whole navigation, so all four neighbours must be given together. A null
// neighbour leaves that direction without a target.
void Link(engine::Button* button, engine::Selectable* up, engine::Selectable* down,
          engine::Selectable* left, engine::Selectable* right) {
    if (!button) return;
    engine::Navigation nav;
    nav.mode = engine::Navigation::Mode::Explicit;
    nav.selectOnUp = engine::Ref<engine::Selectable>(up);
    nav.selectOnDown = engine::Ref<engine::Selectable>(down);
    nav.selectOnLeft = engine::Ref<engine::Selectable>(left);
    nav.selectOnRight = engine::Ref<engine::Selectable>(right);
    button->navigation = nav;
}

}  // namespace

void DialogSelectGameVersion::OnEnable() {
    BaseGameDialog::OnEnable();
    // A filled list means an earlier enable built the rows, so reopening the same object adds no
    // duplicates and keeps the last ticked row.
    if (buttonList.empty()) BuildRows();
}

void DialogSelectGameVersion::BuildRows() {
    if (!templateBtn || !container) return;
    const std::string stored = GameConfigs::ROMLanguageCode();
    const auto& codes = GameConfigs::romLanguages;
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string& code = codes[i];
        engine::GameObject* row = engine::Instantiate(templateBtn, container.get());
        if (!row) continue;
        row->rect().localScale = {1, 1, 1};
        row->rect().SetLocalPosition({0, 0, 0});
        row->SetName(code);
        if (auto* label = row->Find("Label"); label && label->GetComponent<engine::Text>())
            label->GetComponent<engine::Text>()->text = GameConfigs::GetLanguage(code, true);
        auto* button = row->GetComponent<LanguageButton>();
        if (!button) continue;
        button->index = static_cast<int>(i);
        button->languageCode = code;
        button->languageName = GameConfigs::GetLanguage(code, false);
        button->dialogGameVersion = engine::Ref<BaseGameDialog>(this);
        // The comparison ignores case because OnConfirm saves the code in upper case. Both indexes
        // get the same value, which lets Done skip the question while the choice is unchanged.
        // Without a match they stay -1 and -2.
        if (common::EqualsNoCase(code, stored))
            currentLanguageIndex = previousLanguageIndex = static_cast<int>(i);
        buttonList.emplace_back(button);
    }
    // Ticks are set after the loop because the stored language may belong to a later row than the
    // one being built.
    for (auto& row : buttonList)
        if (row->tick) row->tick->SetActive(row->index == currentLanguageIndex);

    // Controller navigation: the rows in a column between the close and the done button.
    std::vector<engine::Button*> rows;
    for (auto& row : buttonList) rows.push_back(row->GetComponent<engine::Button>());
    engine::Button* close = closeButton.get();
    engine::Button* done = doneButton.get();
    // With three rows, row 0 goes up to close and down to row 1, and row 2 goes up to row 1 and
    // down to done. A single row has close above and done below.
    for (size_t k = 0; k < rows.size(); ++k)
        Link(rows[k], k == 0 ? close : rows[k - 1], k + 1 == rows.size() ? done : rows[k + 1],
             nullptr, close);
    engine::Button* first = rows.empty() ? nullptr : rows.front();
    engine::Button* last = rows.empty() ? nullptr : rows.back();
    Link(close, nullptr, first, first, nullptr);
    Link(done, last, nullptr, nullptr, nullptr);
}

void DialogSelectGameVersion::OnLanguageSelected(int index) {
    currentLanguageIndex = index;
    for (auto& row : buttonList)
        if (row && row->tick) row->tick->SetActive(row->index == index);
}

void DialogSelectGameVersion::OnBtnDonePressed() {
    // No row ticked: nothing to confirm.
    if (currentLanguageIndex < 0 || static_cast<size_t>(currentLanguageIndex) >= buttonList.size())
        return;
    if (currentLanguageIndex == previousLanguageIndex) {
        OnConfirm("");
        return;
    }
    auto* gm = GameManager::instance();
    if (!gm) return;
    // The answer can come after this dialog is gone, so both callbacks hold a Ref and test it
    // before the call.
    engine::Ref<DialogSelectGameVersion> self(this);
    gm->CreateYesNoDialog(
        "", L(kNoticeTitle), L(kNoticeContent), L("_DIALOG_BUTTON_YES"), L("_DIALOG_BUTTON_NO"),
        [self](const std::string& d) {
            if (self) self->OnConfirm(d);
        },
        [self](const std::string& d) {
            if (self) self->OnReject(d);
        },
        true, true, nullptr);
}

void DialogSelectGameVersion::OnConfirm(const std::string& data) {
    if (currentLanguageIndex < 0 || static_cast<size_t>(currentLanguageIndex) >= buttonList.size())
        return;
    const auto& row = buttonList[currentLanguageIndex];
    const std::string code = row ? row->languageCode : "";
    // Without a live main menu the switch is skipped, but the code is still saved below.
    if (auto* gm = GameManager::instance())
        if (auto* menu = dynamic_cast<MainMenuScene*>(gm->MainMenuScene()))
            menu->ChangeRomLanguage(code);
    GameConfigs::SetROMLanguageCode(UnicodeText::ToUpper(code));
    // A set confirmAction takes over completely: OnDoneClicked is then not called.
    if (confirmAction)
        confirmAction(data);
    else
        OnDoneClicked(data);
}

// Refusing changes nothing, so the new row stays ticked and pressing Done again asks again.
void DialogSelectGameVersion::OnReject(const std::string&) {}
