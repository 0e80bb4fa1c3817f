/*
 * Assembles the pause dialog in code and hands it out as a prefab, which is a name plus a build
 * function. When that function runs on a root object, it adds DialogPause early, because the
 * sub-dialog templates, the widget references and the click handlers all go to that component. The
 * buttons sit in a one-column grid, and the handlers are attached last, once the buttons exist.
 */
#include "scenes/PauseMenuTemplate.h"

#include <string>

#include "emulation/play/DialogPause.h"
#include "engine/core/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Text.h"
#include "scenes/RewardsTemplates.h"
#include "scenes/SaveLoadTemplates.h"
#include "scenes/SettingsTemplates.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

void BuildPauseMenu(GameObject& root) {
    Panel(root, {560, 640});
    auto* menu = root.AddComponent<DialogPause>();
    // SlotDialog() and RewardsDialog() return a name and a build function, so neither of these
    // dialogs is built along with the menu.
    menu->dialogSaveLoadTemplate = SaveLoadTemplates::SlotDialog();
    menu->dialogSettingsTemplate = SettingsTemplates::Settings();
    menu->dialogRewardsTemplate = RewardsTemplates::RewardsDialog();

    LocalizedLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 36,
                   TextAnchor::MiddleCenter, "_PAUSE_TITLE");
    menu->_txtTimeOut = Label(*Child(root, "TimeOut", {0, 1}, {1, 1}, {0, -100}, {-40, 40}), 22,
                              TextAnchor::MiddleCenter);

    // The four visible buttons take 4 x 84 + 3 x 16 = 384 of the 460 units of height; with the two
    // hidden ones shown, the column would need 584.
    GameObject* buttons = Child(root, "Buttons", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {400, 460});
    auto* grid = buttons->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {380, 84};
    grid->spacing = {0, 16};
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    menu->_btnLayoutGroup = grid;

    // The size repeats the grid's cell size, and the position stays at zero because the grid
    // places its children.
    auto button = [&](const char* name, const char* key) {
        return MakeButton(*buttons, name, {0.5f, 0.5f}, {0, 0}, {380, 84}, key);
    };
    BuiltButton resume = button("ButtonResume", "_AP_RESUME");
    BuiltButton save = button("ButtonSave", "_PAUSE_SAVE");
    BuiltButton settings = button("ButtonSettings", "_PAUSE_SETTINGS");
    BuiltButton main = button("ButtonMainMenu", "_PAUSE_MAIN_MENU");
    BuiltButton reward = button("ButtonReward", "Rewards");
    BuiltButton share = button("ButtonShare", "Share");
    // Both start hidden but are still handed to the dialog below, so that it holds references with
    // which to show them.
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

}  // namespace

engine::Prefab PauseMenuTemplate() {
    return {"DialogPause", &BuildPauseMenu};
}

}  // namespace scenes
