#include "scenes/SettingsTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Text.h"
#include "framework/EnumCollection.h"
#include "frontend/DialogSettings.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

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

engine::Prefab TitledPanel(const char* name, const char* titleKey) {
    return {name, [titleKey](GameObject& root) {
                kit::Panel(root, {640, 560});
                kit::LocalizedLabel(*kit::Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}),
                                    34, TextAnchor::MiddleCenter, titleKey);
            }};
}

}  // namespace

engine::Prefab SettingsTemplates::Settings() {
    return {"DialogSettings", &BuildSettingsPlaceholder};
}

engine::Prefab SettingsTemplates::Information() {
    return TitledPanel("DialogInformation", "_SETTINGS_INFORMATION");
}

engine::Prefab SettingsTemplates::Credits() {
    return TitledPanel("DialogCredit", "_CREDITS_TITLE");
}

engine::Prefab SettingsTemplates::Submenu() {
    return TitledPanel("DialogSubmenu", "_SETTINGS_TITLE");
}

engine::Prefab SettingsTemplates::Login() {
    return TitledPanel("DialogLogin", "_SETTINGS_TITLE");
}

engine::Prefab SettingsTemplates::SendMessage() {
    return TitledPanel("DialogSendMessage", "_SETTINGS_TITLE");
}

}  // namespace scenes
