#pragma once

#include <string>

#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"

namespace scenes {

// Templates of the save screens, as a scene author places them (child names in quotes).
struct SaveLoadTemplates {
    // DialogSaveLoad: "Title"; the slot group "Slots" with "Slot0", "Slot1", "Slot2", each a
    // ButtonSaveSlot (its own button) with the faces "New" (holding "Icon"), "Enable",
    // "Disable", "Content" (holding "Game", "Date", "Language", "Cheat") and "Check"; the
    // cloud-mode control "ButtonCloud" with its image "ButtonCloud/CloudOn"; the ROM-language
    // area "ROMInfo" with "ROMInfo/ButtonInfo"; "ButtonClose".
    static engine::Prefab SlotDialog();
    // DialogStartGame: "ButtonSingle", "ButtonMulti" (with a canvas group), "ButtonLoad",
    // "ButtonVersion", the flag image "Flag" and one flag sprite per ROM language; it opens
    // SlotDialog(), the two-player menu (MultiplayerTemplates::Menu(), or the type selection
    // with the development setting MultiplayerSettings::kOnlineRooms) and no version dialog
    // (its button stays hidden).
    static engine::Prefab StartDialog();
};

}  // namespace scenes
