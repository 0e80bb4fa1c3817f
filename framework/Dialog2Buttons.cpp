/*
 * Chooses button backgrounds from the open data and turns clicks into a close followed by the
 * matching action. The open data is kept in dataString and handed to whichever action runs.
 * Anything unusable in it, such as bad JSON or an unknown colour name, leaves the backgrounds as
 * they were.
 */
#include "framework/Dialog2Buttons.h"

#include <nlohmann/json.hpp>

#include "framework/BaseGameScene.h"

namespace {
bool ColorByName(const nlohmann::json& value, Dialog2Buttons::BackgroundColor& out) {
    if (!value.is_string()) return false;
    const auto& name = value.get_ref<const std::string&>();
    if (name == "Red")
        out = Dialog2Buttons::BackgroundColor::Red;
    else if (name == "Green")
        out = Dialog2Buttons::BackgroundColor::Green;
    else if (name == "Blue")
        out = Dialog2Buttons::BackgroundColor::Blue;
    else
        return false;
    return true;
}
}  // namespace

void Dialog2Buttons::OnLoaded(const std::string& data) {
    dataString = data;
    if (data.empty()) return;
    auto j = nlohmann::json::parse(data, nullptr, false);
    if (!j.is_object()) return;
    // ColorByName writes this only when it returns true, and the && tests below let it be read
    // only then.
    BackgroundColor color;
    if (auto it = j.find("positiveColor"); it != j.end() && ColorByName(*it, color))
        UpdateBackground(bgPositiveButton.get(), color);
    if (auto it = j.find("negativeColor"); it != j.end() && ColorByName(*it, color))
        UpdateBackground(bgNegativeButton.get(), color);
}

void Dialog2Buttons::UpdateBackground(engine::Image* image, BackgroundColor color) {
    if (!image || backgroundSprites.empty()) return;
    const auto index = static_cast<size_t>(color);
    // With two sprites, Blue (2) is past the end and takes entry 0.
    image->sprite = backgroundSprites[index < backgroundSprites.size() ? index : 0];
}

void Dialog2Buttons::OnButtonYesClicked() {
    PlaySfx(SFX_ID::SELECT);
    OnCloseClicked(std::vector<std::string>{NO_SFX, BUTTON_ACTION_POSITIVE_DEFAULT});
    // Runs a copy, so a callback that replaces positiveAction does not destroy the function being
    // run.
    if (auto action = positiveAction) action(dataString);
}

void Dialog2Buttons::OnButtonNoClicked() {
    PlaySfx(SFX_ID::CANCEL);
    OnCloseClicked(std::vector<std::string>{NO_SFX, BUTTON_ACTION_NEGATIVE});
    if (auto action = negativeAction) action(dataString);
}

void Dialog2Buttons::OnCloseAllDialog() {
    if (forceCloseAllDialogsWhenClose) {
        // Without a current scene nothing is closed here, yet closeAction below still runs.
        if (auto* scene = CurrentScene()) scene->CloseAllDialog(this, "");
    } else {
        PlaySfx(SFX_ID::CANCEL);
        OnCloseClicked(std::string(NO_SFX));
    }
    if (auto action = closeAction) action(dataString);
}

void Dialog2Buttons::ActiveCloseButton(bool isActive) {
    if (btnClose) btnClose->SetActive(isActive);
}
