#pragma once

#include <string>

#include "engine/core/Prefab.h"
#include "framework/BaseGameDialog.h"

namespace scenes {

// Stands in for the two-player menu (DialogMultiplayer) until it is built: it keeps the data
// it was opened with ("LOCAL" or "ONLINE") and shows it; its close button closes it.
class DialogMultiplayerPlaceholder : public BaseGameDialog {
public:
    std::string openData;
    void OnLoaded(const std::string& data) override;
};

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
    // SlotDialog(), MultiplayerPlaceholder() and no version dialog (its button stays hidden).
    static engine::Prefab StartDialog();
    // DialogMultiplayerPlaceholder: "Title", "Mode" (the open data), "ButtonClose".
    static engine::Prefab MultiplayerPlaceholder();
};

}  // namespace scenes
