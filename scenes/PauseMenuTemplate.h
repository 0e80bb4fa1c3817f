#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// The pause menu (DialogPause), as a scene author places it (child names in quotes): "Title",
// the countdown "TimeOut", the button grid "Buttons" (one column) with "ButtonResume",
// "ButtonSave", "ButtonSettings", "ButtonMainMenu", "ButtonReward" and "ButtonShare" (both
// hidden; the share button does nothing); it opens SaveLoadTemplates::SlotDialog(),
// SettingsTemplates::Settings() and the rewards dialog RewardsTemplates::RewardsDialog().
engine::Prefab PauseMenuTemplate();

}  // namespace scenes
