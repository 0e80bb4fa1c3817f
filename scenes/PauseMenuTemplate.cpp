#include "scenes/PauseMenuTemplate.h"

#include <string>

#include "emulation/play/DialogPause.h"
#include "engine/core/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Text.h"
#include "framework/EnumCollection.h"
#include "frontend/DialogSettings.h"
#include "scenes/RewardsTemplates.h"
#include "scenes/SaveLoadTemplates.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

void BuildPauseMenu(GameObject& root) {
    Panel(root, {560, 640});
    auto* menu = root.AddComponent<DialogPause>();
    menu->dialogSaveLoadTemplate = SaveLoadTemplates::SlotDialog();
    menu->dialogSettingsTemplate = SettingsPlaceholderTemplate();
    menu->dialogRewardsTemplate = RewardsTemplates::RewardsDialog();

    LocalizedLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 36,
                   TextAnchor::MiddleCenter, "_PAUSE_TITLE");
    menu->_txtTimeOut = Label(*Child(root, "TimeOut", {0, 1}, {1, 1}, {0, -100}, {-40, 40}), 22,
                              TextAnchor::MiddleCenter);

    GameObject* buttons = Child(root, "Buttons", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {400, 460});
    auto* grid = buttons->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {380, 84};
    grid->spacing = {0, 16};
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    menu->_btnLayoutGroup = grid;

    auto button = [&](const char* name, const char* key) {
        return MakeButton(*buttons, name, {0.5f, 0.5f}, {0, 0}, {380, 84}, key);
    };
    BuiltButton resume = button("ButtonResume", "_AP_RESUME");
    BuiltButton save = button("ButtonSave", "_PAUSE_SAVE");
    BuiltButton settings = button("ButtonSettings", "_PAUSE_SETTINGS");
    BuiltButton main = button("ButtonMainMenu", "_PAUSE_MAIN_MENU");
    BuiltButton reward = button("ButtonReward", "Rewards");
    BuiltButton share = button("ButtonShare", "Share");
    reward.object->SetActive(false);
    share.object->SetActive(false);
    menu->_btnSaveGame = save.button;
    menu->_btnSettings = settings.button;
    menu->_btnReward = reward.button;
    menu->_btnShare = share.button;
    OnClick(resume.button, menu, [](DialogPause& m) { m.OnResumeClicked(""); });
    OnClick(save.button, menu, [](DialogPause& m) { m.OnSaveClicked(); });
    OnClick(settings.button, menu, [](DialogPause& m) { m.OnSettingsClicked(); });
    OnClick(main.button, menu, [](DialogPause& m) { m.OnMainClicked(); });
    OnClick(reward.button, menu, [](DialogPause& m) { m.OnRewardButtonClicked(""); });
}

// Labels of the placeholder's buttons, by SettingsType value.
const char* SettingLabel(int value) {
    using T = EnumCollection::SettingsType;
    switch (static_cast<T>(value)) {
        case T::GameCenter:
            return "Game services";
        case T::GooglePlus:
            return "Sign in";
        case T::Invite:
            return "Invite";
        case T::CloudSave:
            return "_SETTINGS_CLOUD_OFF";
        case T::Music:
            return "_SETTINGS_MUSIC_ON";
        case T::GraphicSetting:
            return "_SETTINGS_GRAPHICS";
        case T::ControlSettings:
            return "Controls";
        case T::Notification:
            return "_SETTINGS_NOTIFICATION_ON";
        case T::Information:
            return "Information";
        case T::ZendeskHelpCenter:
            return "Help";
        default:
            return "";
    }
}

void BuildSettingsPlaceholder(GameObject& root) {
    Panel(root, {640, 660});
    auto* dialog = root.AddComponent<DialogSettings>();
    LocalizedLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 34,
                   TextAnchor::MiddleCenter, "_SETTINGS_TITLE");
    GameObject* group = Child(root, "Buttons", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {560, 520});
    auto* grid = group->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {270, 56};
    grid->spacing = {12, 10};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    dialog->mGroupButton = group;
    for (int k = 0; k <= static_cast<int>(EnumCollection::SettingsType::DeleteAllData); ++k) {
        BuiltButton b = MakeButton(*group, "Setting" + std::to_string(k), {0.5f, 0.5f}, {0, 0},
                                   {270, 56}, SettingLabel(k));
        using T = EnumCollection::SettingsType;
        if (k == static_cast<int>(T::Music)) dialog->txtMusic = b.label;
        if (k == static_cast<int>(T::Notification)) dialog->txtNotification = b.label;
        if (k == static_cast<int>(T::CloudSave)) dialog->txtCloudSave = b.label;
        if (k == static_cast<int>(T::ZendeskHelpCenter))
            OnClick(b.button, dialog, [](DialogSettings& d) { d.OnHelpCenterClicked(); });
    }
    BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
    OnClick(close.button, dialog, [](DialogSettings& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

}  // namespace

engine::Prefab PauseMenuTemplate() {
    return {"DialogPause", &BuildPauseMenu};
}

engine::Prefab SettingsPlaceholderTemplate() {
    return {"DialogSettings", &BuildSettingsPlaceholder};
}

}  // namespace scenes
