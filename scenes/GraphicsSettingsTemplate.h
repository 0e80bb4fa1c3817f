#pragma once

#include "engine/core/Prefab.h"

namespace scenes {

// The graphics-settings dialog (DialogGraphicsSettings), as the settings dialog and the pause
// menu open it: a panel "DialogGraphicsSettings" with the title "_SETTINGS_GRAPHICS", the
// buttons "ButtonFilter" and "ButtonPixelPerfect" (their "Label" children are the dialog's two
// labels) and "ButtonClose", and the dialog's open and close states.
engine::Prefab GraphicsSettingsTemplate();

}  // namespace scenes
