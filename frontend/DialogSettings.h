#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/EnumCollection.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameConfigs.h"
#include "framework/MyKGUIScrollView.h"

class DialogSubmenu;

// Which setting buttons a player sees, by the opener's list, the age class and the regime.
namespace SettingsVisibility {
// Shown for (gdpr, overage), (ccpa, midage) and (ccpa, overage) only.
bool InterestBasedAdsShown(GameConfigs::TYPE_COUNTRY_INDEX regime, GameConfigs::TYPE_AGE age);
// Whether the button of `type` shows with the opener's list (every value without one), the
// user's age class and regime, in the main menu (`inMainMenu`) or in play.
bool Shown(EnumCollection::SettingsType type,
           const std::optional<std::vector<EnumCollection::SettingsType>>& list,
           GameConfigs::TYPE_AGE age, GameConfigs::TYPE_COUNTRY_INDEX regime, bool inMainMenu,
           bool inPlay);
}  // namespace SettingsVisibility

// The support mail: address and category codes from the settings file.
namespace SupportMail {
inline constexpr const char* kAddressKey = "supportMailAddress";
inline constexpr const char* kCategoryKey = "supportMailCategory";
inline constexpr const char* kCategoryUnderageKey = "supportMailCategoryUnderage";

struct Facts {
    std::string gameName;
    std::string playerId;
    std::string deviceModel;
    std::string operatingSystem;
    int gameVersion = 0;
    std::string advertisingId;
    std::string category;
};
std::string Subject(const std::string& gameName);
std::string Body(const Facts& facts);
// The platform's URL escaping with every "+" then "%20".
std::string EscapeUrlForMail(const std::string& text);
// "mailto:" + address + "?subject=" + escaped subject + "&body=" + escaped body; none when the
// address is not a plain mailbox (it goes into the link as it is).
std::optional<std::string> Link(const std::string& address, const Facts& facts);
}  // namespace SupportMail

// The settings dialog: one button per SettingsType value as the children of its button group,
// shown by the opener's list, the age class and the privacy regime.
class DialogSettings : public BaseGameDialog, public ISettingsDialog {
public:
    static constexpr float kScrollDelay = 0.1f;
    static constexpr float kScrollSeconds = 0.2f;
    static constexpr float kRefreshSeconds = 1.0f;

    // ---- templates (scene data)
    engine::Prefab mPrefabDialogControl;
    engine::Prefab mPrefabDialogControllerMapping;
    engine::Prefab mPrefabDialogInformation;
    engine::Prefab mPrefabDialogSendMessage;  // never opened
    engine::Prefab mPrefabDialogGraphicSettings;
    engine::Prefab mPrefabDialogSelectGameVersion;
    engine::Prefab mPrefabDialogAgeGate;
    engine::Ref<DialogSubmenu> dialogSubmenu;  // no code here opens it
    engine::Prefab mPrefabAdvertisingConsent;
    engine::Prefab mPrefabAreYouSure;
    engine::Prefab _PrefabCCPAConfirmation;
    engine::Prefab _PrefabCustomizeData;
    engine::Ref<BaseGameDialog> dialogCustomizeData;
    engine::Ref<BaseGameDialog> dialogCCPAConfirmation;

    // ---- buttons (each also a child of mGroupButton)
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::GameObject> mBtnGooglePlus, mBtnGameCenter, mBtnControlSettings,
        mBtnGraphicSettings, mBtnFilter, mBtnEditAge, mBtnGameVersion, mBtnInvite, mBtnSendMessage,
        mBtnInformation, mBtnNotification, mBtnDeleteData, mBtnInterestBasedAds, btnHelpCenter,
        btnSupport;
    engine::Ref<MyClasses::MyKGUIScrollView> mScrollView;
    // Child k stands for SettingsType value k.
    engine::Ref<engine::GameObject> mGroupButton;
    engine::Ref<engine::Text> mTxtCloud, mTxtSound, mTxtGraphicFilter, mTxtNotification;

    std::function<void()> onBtnFBInvitedClicked;  // nothing sets or runs it
    IMenuVideo* mplayerCtrl = nullptr;
    engine::Ref<BaseGameScene> mCurScene;
    std::shared_ptr<engine::AudioClip> mCurAudioClip;
    float mTimeScroll = 0;
    float mTimeRefresh = 0;
    bool issetnavigation = false;

    void Preconfigure(BaseGameScene* curGameScene, std::shared_ptr<engine::AudioClip> curAudioClip,
                      const std::string& dialogTitle,
                      const std::optional<std::vector<EnumCollection::SettingsType>>&
                          settingsTypeActiveList) override;
    // Rewrites the cloud-save, sound and notification labels.
    void _Refresh() override;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    void OnClickClose();
    void OnClickSound();
    void OnNotificationTogglePressed();
    void OnClickChangeAge();
    void OnInterestBasedAds();
    void showAdvertisingConsent();
    void ShowConfirmation(const std::string& data);
    void ShowRestart(const std::string& data);
    void OnClickInformation(bool isConnected = true);
    void OnClickHelpCenter(bool isConnected = true);
    void OnClickSendMessage(bool isConnected = true);
    void OnClickSendMail();
    void OpenEmailApp(const std::string& advertisingId);
    static std::string EscapeUrlForMail(const std::string& url) {
        return SupportMail::EscapeUrlForMail(url);
    }
    void OnClickTolvoShopButton();
    void OnButtonGraphicsSettingsPressed();
    void OnClickControl();
    void OnGameVersionButtonSelected();
    void OnClickInvite(bool isConnected = true);
    void OnInviteClick();
    void OnClickCloud();
    void OnDeleteAllData();
    void checkCallbackFromGameCenter();

private:
    // Shows or hides the control-settings button by the live scene.
    void ApplyControlSettingsVisibility();
    void ApplyNotificationLook();
    // The list is as tall as the rows of its shown buttons.
    void FitListToButtons();
    // Offline: remembers `retry` as the network retry and opens the no-internet dialog.
    void AskForConnection(std::function<void()> retry);
    // Stores the consent change, raises the mark and shows the notice without buttons.
    void ConsentChanged();
    static BaseGameDialog* Open(const engine::Prefab& dialogTemplate, const std::string& data);
    static void PlayOpenSound();
};
