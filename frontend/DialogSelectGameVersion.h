#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "framework/BaseGameDialog.h"
#include "framework/FrameworkSeams.h"

class LanguageButton;

// The ROM-version chooser: one LanguageButton row per language version.
class DialogSelectGameVersion : public BaseGameDialog, public ILanguageChooser {
public:
    int currentLanguageIndex = -1;
    std::vector<engine::Ref<LanguageButton>> buttonList;

    // Records the choice and shows the tick of that row only.
    void OnLanguageSelected(int index) override;
};
