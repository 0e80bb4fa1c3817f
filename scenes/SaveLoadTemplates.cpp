/*
 * Builds the save slot dialog and the start dialog, and hands each out as a name with a build
 * function. The slot dialog creates three slots with SlotButton, which layers several faces and a
 * set of texts in one button and stores them in a ButtonSaveSlot. The start dialog takes the slot
 * dialog as a template for loading, picks its multiplayer dialog by a setting, and gives its
 * component the flag sprites. In both, a click calls a method of the dialog component on the root,
 * so that component is added before the buttons are connected.
 */
#include "scenes/SaveLoadTemplates.h"

#include <string>

#include "emulation/play/ButtonSaveSlot.h"
#include "emulation/play/DialogSaveLoad.h"
#include "emulation/play/DialogStartGame.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/MyLocalization.h"
#include "frontend/MultiplayerSettings.h"
#include "scenes/MultiplayerTemplates.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace kit;

// Background colours of the three slot faces: a free slot to save into, a filled one and an empty
// one that cannot be loaded.
const Color kFaceNew{0.2f, 0.55f, 0.35f, 1};
const Color kFaceEnable{0.25f, 0.45f, 0.85f, 1};
const Color kFaceDisable{0.3f, 0.3f, 0.34f, 1};

// Fills the parent and ignores presses, so a click on any face lands on the slot's own image and
// button.
GameObject* Face(GameObject& parent, const std::string& name, Color color) {
    GameObject* face = Child(parent, name, {0, 0}, {1, 1});
    auto* image = face->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = false;
    return face;
}

// Index 1 is the middle slot: 0, 1 and 2 land at -300, 0 and 300. At 270 wide they leave gaps of
// 30 and span 870 of the group's 900.
ButtonSaveSlot* SlotButton(GameObject& group, int index) {
    GameObject* obj = Child(group, "Slot" + std::to_string(index), {0.5f, 0.5f}, {0.5f, 0.5f},
                            {(index - 1) * 300.0f, 0}, {270, 300});
    obj->AddComponent<engine::Image>()->color = kPanel;
    auto* button = obj->AddComponent<engine::Button>();
    auto* slot = obj->AddComponent<ButtonSaveSlot>();
    slot->mBtnButton = button;

    // The three faces all cover the whole slot and are left active here. The slot component
    // receives each of them and has to choose which one is shown, since together they would
    // overlap.
    GameObject* fresh = Face(*obj, "New", kFaceNew);
    LocalizedLabel(*Child(*fresh, "Label", {0, 0}, {1, 0.4f}), 26, engine::TextAnchor::MiddleCenter,
                   "_DIALOG_BUTTON_SAVE");
    GameObject* icon = Child(*fresh, "Icon", {0.5f, 0.65f}, {0.5f, 0.65f}, {0, 0}, {80, 80});
    icon->AddComponent<engine::Image>()->sprite = SolidSprite("PlusIcon", kText, 8, 100, true);
    slot->mObjNew = fresh;
    slot->mObjIcon = icon;
    slot->mObjEnable = Face(*obj, "Enable", kFaceEnable);
    GameObject* disable = Face(*obj, "Disable", kFaceDisable);
    LocalizedLabel(*Child(*disable, "Label", {0, 0}, {1, 1}), 26, engine::TextAnchor::MiddleCenter,
                   "_SAVE_LOAD_EMPTY");
    slot->mObjDisable = disable;

    // Separate from the faces, so the texts can be shown or hidden as a group. The anchors are
    // fractions of the slot's height of 300: the game name gets 0.6 to 0.9, or 90 units, the date
    // the 75 below it, and language and cheat share the next 60 side by side.
    GameObject* content = Child(*obj, "Content", {0, 0}, {1, 1});
    slot->mObjContent = content;
    slot->mTxtGame =
        Label(*Child(*content, "Game", {0, 0.6f}, {1, 0.9f}), 30, engine::TextAnchor::MiddleCenter);
    slot->mTxtDate = Label(*Child(*content, "Date", {0, 0.35f}, {1, 0.6f}), 20,
                           engine::TextAnchor::MiddleCenter);
    slot->mTxtLanguage = Label(*Child(*content, "Language", {0, 0.15f}, {0.5f, 0.35f}), 18,
                               engine::TextAnchor::MiddleCenter);
    slot->mTxtCheat = Label(*Child(*content, "Cheat", {0.5f, 0.15f}, {1, 0.35f}), 18,
                            engine::TextAnchor::MiddleCenter);
    GameObject* check = Child(*obj, "Check", {1, 1}, {1, 1}, {-24, -24}, {36, 36});
    check->AddComponent<engine::Image>()->color = {0.3f, 0.9f, 0.4f, 1};
    // Unmarked at first. The mark is a child of the slot itself, not of the texts, so it can be
    // shown on its own.
    check->SetActive(false);
    slot->mObjCheck = check;
    return slot;
}

void BuildSlotDialog(GameObject& root) {
    Panel(root, {1000, 560});
    auto* dialog = root.AddComponent<DialogSaveLoad>();
    dialog->mTitle = Label(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 34,
                           engine::TextAnchor::UpperCenter);
    GameObject* group = Child(root, "Slots", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {900, 300});
    dialog->mGroupSave = group;
    // The index ties three things together: the slot's place on screen, its position in
    // mListButton and the number its click reports. Each handler captures its own copy of i; a
    // reference would refer to a loop variable that no longer exists at the time of the click.
    for (int i = 0; i < 3; ++i) {
        ButtonSaveSlot* slot = SlotButton(*group, i);
        dialog->mListButton.emplace_back(slot);
        OnClick(slot->Button(), dialog, [i](DialogSaveLoad& d) { d.OnSlotButtonPressed(i); });
    }

    BuiltButton cloud = MakeButton(root, "ButtonCloud", {0, 0}, {90, 50}, {120, 60}, "Cloud");
    // A small mark in the button's corner; the dialog keeps its image to show whether cloud mode
    // is on.
    engine::Image* cloudOn =
        Picture(*cloud.object, "CloudOn", {1, 1}, {-8, -8}, {20, 20}, {0.4f, 0.9f, 1, 1});
    dialog->mCloudModeOn = cloudOn;
    OnClick(cloud.button, dialog, [](DialogSaveLoad& d) { d.OnClickCloudMode(); });

    // The dialog is given this wrapper, not the button inside it, so switching the wrapper off
    // removes the whole information area.
    GameObject* info = Child(root, "ROMInfo", {1, 0}, {1, 0}, {-120, 50}, {200, 60});
    BuiltButton infoButton = MakeButton(*info, "ButtonInfo", {0.5f, 0.5f}, {0, 0}, {60, 60}, "i");
    OnClick(infoButton.button, dialog,
            [](DialogSaveLoad& d) { d.OnMultiLanguageInfoButtonPressed(); });
    dialog->multiLanguageROMInfo = info;

    BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
    OnClick(close.button, dialog, [](DialogSaveLoad& d) { d.OnButtonCloseClicked(); });
}

void BuildStartDialog(GameObject& root) {
    Panel(root, {640, 560});
    auto* dialog = root.AddComponent<DialogStartGame>();
    dialog->dialogSaveLoadTemplate = SaveLoadTemplates::SlotDialog();
    // Decided while the dialog is being built, not when the prefab is handed out. A change of
    // OnlineRooms() therefore takes effect with the next dialog built, and one already open keeps
    // its choice.
    dialog->dialogMultiplayerTemplate = MultiplayerSettings::OnlineRooms()
                                            ? MultiplayerTemplates::TypeSelection()
                                            : MultiplayerTemplates::Menu();

    // The four main buttons are 110 apart and 84 high, which leaves gaps of 26. The lowest ends at
    // -180 - 42 = -222, inside the panel's lower edge at -280.
    BuiltButton single =
        MakeButton(root, "ButtonSingle", {0.5f, 0.5f}, {0, 150}, {420, 84}, "_START_SINGLE_PLAYER");
    BuiltButton multi =
        MakeButton(root, "ButtonMulti", {0.5f, 0.5f}, {0, 40}, {420, 84}, "_START_TWO_PLAYERS");
    // Lets the button and its caption be faded or blocked as one. The dialog is given just the
    // button, so code that needs the group has to look for it on the same object.
    multi.object->AddComponent<engine::CanvasGroup>();
    BuiltButton load =
        MakeButton(root, "ButtonLoad", {0.5f, 0.5f}, {0, -70}, {420, 84}, "_START_LOAD_GAME");
    // Created without a caption key, unlike the buttons above, so its text has to be set later.
    BuiltButton version = MakeButton(root, "ButtonVersion", {0.5f, 0.5f}, {0, -180}, {420, 84});
    dialog->_btnMulti = multi.button;
    dialog->_btnLoad = load.button;
    dialog->_btnGameVersion = version.button;
    OnClick(single.button, dialog, [](DialogStartGame& d) { d.OnSinglePlayClicked(); });
    OnClick(multi.button, dialog, [](DialogStartGame& d) { d.OnMultiplayPlayClicked(); });
    OnClick(load.button, dialog, [](DialogStartGame& d) { d.OnLoadButtonClicked(""); });
    OnClick(version.button, dialog, [](DialogStartGame& d) { d.OnGameVersionButtonClicked(""); });

    // The packaged flags (scripts/make_images.sh), 3:2.
    dialog->_imgGameVersion =
        Picture(root, "Flag", {0, 1}, {60, -50}, {60, 40}, engine::Color::white());
    // All flags are loaded up front while the picture above stays without a sprite, so changing
    // the game version only means assigning another of these to _imgGameVersion.
    dialog->sprite_en = engine::Sprite::Load("Textures/Flags/flag_en");
    dialog->sprite_fr = engine::Sprite::Load("Textures/Flags/flag_fr");
    dialog->sprite_de = engine::Sprite::Load("Textures/Flags/flag_de");
    dialog->sprite_es = engine::Sprite::Load("Textures/Flags/flag_es");
    dialog->sprite_us = engine::Sprite::Load("Textures/Flags/flag_us");
    dialog->sprite_eu = engine::Sprite::Load("Textures/Flags/flag_eu");
    dialog->sprite_jp = engine::Sprite::Load("Textures/Flags/flag_jp");

    BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
    OnClick(close.button, dialog, [](DialogStartGame& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

}  // namespace

// Both this prefab and the start dialog's hold a plain function pointer, so they carry no state
// and nothing is built until an instance is made.
engine::Prefab SaveLoadTemplates::SlotDialog() {
    return {"DialogSaveLoad", &BuildSlotDialog};
}

engine::Prefab SaveLoadTemplates::StartDialog() {
    return {"DialogStartGame", &BuildStartDialog};
}

}  // namespace scenes
