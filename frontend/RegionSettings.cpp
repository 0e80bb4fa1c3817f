/*
 * Opens the settings dialog and hands it the scene, a localised title and the list of buttons to
 * show. The list is built once and returned by reference to the member, so that reference is valid
 * only while the region lives.
 */
#include "frontend/RegionSettings.h"

#include "framework/DialogOpener.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameManager.h"
#include "framework/MyLocalizationManager.h"
#include "services/AnalyticsManager.h"

const std::vector<EnumCollection::SettingsType>& RegionSettings::enabledSettingTypeList() {
    if (!_enabledSettingTypeList) {
        using T = EnumCollection::SettingsType;
        _enabledSettingTypeList = std::vector<T>{
            T::GameCenter,        T::GooglePlus,      T::Invite,        T::CloudSave,
            T::TolvoShop,         T::Music,           T::GraphicFilter, T::GraphicSetting,
            T::ControlSettings,   T::GameVersion,     T::Notification,  T::Information,
            T::ZendeskHelpCenter, T::InterestBasedAds};
    }
    return *_enabledSettingTypeList;
}

void RegionSettings::OnBtnSettingsClicked(BaseGameScene* baseGameScene) {
    auto* gm = GameManager::instance();
    DialogOpener* opener = gm ? gm->DIALOG_OPENER() : nullptr;
    BaseGameDialog* dialog = opener ? opener->OpenDialog(_prefabSetting, "") : nullptr;
    if (dialog) {
        dialog->SetCanBeClosedIndirectly(false);
        // A dialog that does not implement ISettingsDialog still opens, but gets no scene, title
        // or button list from here.
        if (auto* settings = dynamic_cast<ISettingsDialog*>(dialog))
            settings->Preconfigure(baseGameScene, nullptr,
                                   MyLocalizationManager::LoadKey("_SETTINGS_TITLE"),
                                   enabledSettingTypeList());
    }
    // Runs for each press, even when no dialog could be opened.
    if (auto* analytics = AnalyticsManager::instance()) analytics->EmulationBoot();
}
