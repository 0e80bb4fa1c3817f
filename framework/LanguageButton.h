#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class BaseGameDialog;

// One language row of the ROM-version dialog; its press selects the row in the dialog.
class LanguageButton : public engine::Component {
public:
    int index = 0;
    std::string languageCode;
    std::string languageName;
    engine::Ref<engine::GameObject> tick;
    // The ROM-version dialog (an ILanguageChooser).
    engine::Ref<BaseGameDialog> dialogGameVersion;

    void OnButtonPressed();
};
