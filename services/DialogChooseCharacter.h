#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "framework/BaseGameDialog.h"

namespace engine {
class Button;
}

// The character chooser of the in-game rewards, opened with the played character's index:
// it shows the other characters' buttons; a press closes it and hands the chosen character's
// value to ChoosedCallBack.
class DialogChooseCharacter : public BaseGameDialog {
public:
    std::function<void(int)> ChoosedCallBack;
    // The character buttons by index (the template leaves them hidden).
    std::vector<engine::Ref<engine::Button>> Chars;

    void OnLoaded(const std::string& data) override;
    // A character button's press, with the value the template gave it.
    void OnCharacterClicked(int value);
};
