#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"
#include "framework/FrameworkSeams.h"

namespace engine {
class Button;
}
class LanguageButton;

// The ROM-version chooser of the current title: one LanguageButton row per ROM language
// (GameConfigs::romLanguages), the stored one ticked. Done with another row ticked asks first,
// then makes that language current through the live main menu; Done with the stored one ticked
// just closes; Done with no row ticked (the stored code matched none and none was pressed)
// does nothing.
class DialogSelectGameVersion : public BaseGameDialog, public ILanguageChooser {
public:
    static constexpr const char* kNoticeTitle = "_MULTI_GAME_VERSION_NOTICE";
    static constexpr const char* kNoticeContent = "_MULTI_GAME_VERSION_CONTENT";

    // ---- scene data: one version row (a Button with a LanguageButton, a "Label" text and a
    // "Tick" child), where rows go, the close and done buttons
    engine::Prefab templateBtn;
    engine::Ref<engine::GameObject> container;
    // Run by OnConfirm in place of the base's done handling, when set.
    TextAction confirmAction;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> doneButton;

    int currentLanguageIndex = -1;
    int previousLanguageIndex = -2;
    std::vector<engine::Ref<LanguageButton>> buttonList;

    void OnBtnDonePressed();
    void OnConfirm(const std::string& data);
    void OnReject(const std::string& data);
    // Records the choice and shows the tick of that row only.
    void OnLanguageSelected(int index) override;

    void OnEnable() override;

private:
    void BuildRows();
};
