#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// The in-game rewards' dialogs: the rewards dialog of the pause menu (a row of reward cards,
// an information button and a close button), its card, and the character chooser, which the
// rewards load by its resource path ("UI/DialogChooseCharacter").
struct RewardsTemplates {
    static engine::Prefab RewardsDialog();
    static engine::Prefab RewardRow();
    static engine::Prefab ChooseCharacterDialog();
    // Registers the chooser under its resource path.
    static void Register();
};

}  // namespace scenes
