#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Text.h"
#include "framework/EnumCollection.h"

class BaseGameScene;

// The main menu's settings region: opens the settings dialog with the menu's setting buttons.
class RegionSettings : public engine::Component {
public:
    engine::Ref<engine::GameObject> _btnRectTransform;
    engine::Ref<engine::Text> _labelSettings;
    // The settings dialog (DialogSettings).
    engine::Prefab _prefabSetting;

    engine::GameObject* btnRectTransform() const { return _btnRectTransform.get(); }
    // The main menu's buttons of the settings dialog, in order; built on first use.
    const std::vector<EnumCollection::SettingsType>& enabledSettingTypeList();

    // Opens the settings dialog over `baseGameScene`, not closable indirectly.
    void OnBtnSettingsClicked(BaseGameScene* baseGameScene);

private:
    std::optional<std::vector<EnumCollection::SettingsType>> _enabledSettingTypeList;
};
