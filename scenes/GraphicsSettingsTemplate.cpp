/*
 * Describes the graphics-settings dialog as a prefab whose Build function runs on the new root. It
 * lays out the panel, then gives the dialog component the two option labels and binds the three
 * buttons to its handlers.
 */
#include "scenes/GraphicsSettingsTemplate.h"

#include <string>

#include "emulation/filters/DialogGraphicsSettings.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

// The settings read larger than the control dialogs' buttons.
constexpr int kButtonFont = 28;

void Build(GameObject& root) {
    Panel(root, {720, 420});
    auto* dialog = root.AddComponent<DialogGraphicsSettings>();
    UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 34,
                   TextAnchor::MiddleCenter, "_SETTINGS_GRAPHICS");

    BuiltButton filter =
        MakeButton(root, "ButtonFilter", {0.5f, 0.5f}, {0, 20}, {520, 80}, "", kButtonFont);
    // The option buttons are 80 high and 110 apart, which leaves 30 between them.
    BuiltButton pixel =
        MakeButton(root, "ButtonPixelPerfect", {0.5f, 0.5f}, {0, -90}, {520, 80}, "", kButtonFont);
    BuiltButton close =
        MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X", kButtonFont);
    // The dialog refers to the labels directly, so renaming the button objects doesn't break these
    // links.
    dialog->mTxtGraphicFilter = filter.label;
    dialog->mTxtPixelPerfect = pixel.label;

    OnClick(filter.button, dialog, &DialogGraphicsSettings::OnFilterOptionPressed);
    OnClick(pixel.button, dialog, &DialogGraphicsSettings::OnPixelPerfectPressed);
    // The close handler takes the action as a string, so a lambda supplies it; the other two
    // handlers are bound directly.
    OnClick(close.button, dialog, [](DialogGraphicsSettings& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

}  // namespace

engine::Prefab GraphicsSettingsTemplate() {
    return {"DialogGraphicsSettings", &Build};
}

}  // namespace scenes
