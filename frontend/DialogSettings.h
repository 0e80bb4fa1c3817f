#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/EnumCollection.h"
#include "framework/FrameworkSeams.h"

// The settings dialog: one button per SettingsType value as the children of its button group.
class DialogSettings : public BaseGameDialog, public ISettingsDialog {
public:
    // Child k stands for SettingsType value k.
    engine::Ref<engine::GameObject> mGroupButton;
    engine::Ref<engine::Text> txtCloudSave;
    engine::Ref<engine::Text> txtMusic;
    engine::Ref<engine::Text> txtNotification;
    engine::Ref<BaseGameScene> curGameScene;
    std::shared_ptr<engine::AudioClip> curAudioClip;

    // Remembers the scene and the clip and shows exactly the listed buttons (all without a
    // list); the cloud-save button is always hidden.
    void Preconfigure(BaseGameScene* scene, std::shared_ptr<engine::AudioClip> audioClip,
                      const std::string& dialogTitle,
                      const std::optional<std::vector<EnumCollection::SettingsType>>&
                          settingsTypeActiveList) override;
    // Re-reads the cloud-save, music and notification texts.
    void _Refresh() override;
    // The help button: the support screens in the support SDK's start window when the network
    // is reachable, else the no-internet dialog with a retry.
    void OnHelpCenterClicked();
};
