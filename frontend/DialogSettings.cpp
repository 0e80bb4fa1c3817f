#include "frontend/DialogSettings.h"

#include <algorithm>

#include "backend/AccountManager.h"
#include "engine/io/Prefs.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "framework/NetworkManager.h"
#include "services/ZendeskManager.h"

void DialogSettings::Preconfigure(
    BaseGameScene* scene, std::shared_ptr<engine::AudioClip> audioClip, const std::string&,
    const std::optional<std::vector<EnumCollection::SettingsType>>& settingsTypeActiveList) {
    curGameScene = engine::Ref<BaseGameScene>(scene);
    curAudioClip = std::move(audioClip);
    if (!mGroupButton) return;
    for (int k = 0; k < mGroupButton->childCount(); ++k) {
        const auto type = static_cast<EnumCollection::SettingsType>(k);
        const bool listed =
            !settingsTypeActiveList ||
            std::find(settingsTypeActiveList->begin(), settingsTypeActiveList->end(), type) !=
                settingsTypeActiveList->end();
        mGroupButton->GetChild(k)->SetActive(listed);
    }
    if (auto* cloud =
            mGroupButton->GetChild(static_cast<int>(EnumCollection::SettingsType::CloudSave)))
        cloud->SetActive(false);
}

void DialogSettings::_Refresh() {
    using L = MyLocalizationManager;
    auto* account = AccountManager::instance();
    const bool cloudOn = account && account->IsAuthenticated() && account->mIsCloudSave;
    if (txtCloudSave)
        txtCloudSave->text = L::LoadKey(cloudOn ? "_SETTINGS_CLOUD_ON" : "_SETTINGS_CLOUD_OFF");
    if (txtMusic)
        txtMusic->text = L::LoadKey(SoundOn() ? "_SETTINGS_MUSIC_ON" : "_SETTINGS_MUSIC_OFF");
    if (txtNotification)
        txtNotification->text =
            L::LoadKey(engine::Prefs::GetInt(GameConfigs::KEY_ENABLE_NOTIFICATION, 1) == 1
                           ? "_SETTINGS_NOTIFICATION_ON"
                           : "_SETTINGS_NOTIFICATION_OFF");
}

void DialogSettings::OnHelpCenterClicked() {
    if (NetworkManager::IsConnect()) {
        if (auto* support = ZendeskManager::instance())
            support->OpenHelpCenter(HelpCenterWindow::none);
        return;
    }
    if (auto* gm = GameManager::instance()) {
        engine::Ref<DialogSettings> self(this);
        gm->CreateNoInternetDialog(
            "",
            [self](const std::string&) {
                if (self) self->OnHelpCenterClicked();
            },
            nullptr, true);
    }
}
