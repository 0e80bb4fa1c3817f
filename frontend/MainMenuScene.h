#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "framework/BaseGameScene.h"
#include "input/InputSeams.h"

namespace engine {
class GameObject;
class UIInputModule;
}  // namespace engine
class AccountManager;
class CanvasSafeArea;
class CrossPromoPane;
class MainMenuAnimator;
class RegionControlsAndLeaders;
class RegionNewsAndCredits;
class RegionSettings;
class RegionStart;
class RegionSubscription;
class ServicesManager;

// The chosen title's main menu ("MainMenu"). On its first frame it runs the menu's start: while
// a new version is flagged only the forced-update dialog (the back key then quits); otherwise
// the banner placement (never shown here), the silent sign-in once per run, the first-launch
// flags and the offline notice, the newsletter button, push topics and reminders. Every frame:
// the back key, Tab through the title's ROM languages, the cloud-save transfer prompt and the
// news poll with its badge. Back goes to "ChooseGame"; play starts through the start region.
class MainMenuScene : public BaseGameScene, public IMainMenuScene {
public:
    static constexpr const char* kChooseGameScene = "ChooseGame";
    static constexpr float kButtonLockSeconds = 0.2f;
    static constexpr float kFirstNewsPollSeconds = 0.5f;
    static constexpr float kNewsPollSeconds = 120;
    static constexpr float kConnectionCheckSeconds = 2.5f;
    // Narrow layout: below this camera aspect the regions' buttons shrink, and the controls
    // button moves by up to (-60, -35) as the screen ratio goes from 1.775 down to 1.33.
    static constexpr float kWideAspect = 1.7f;
    static constexpr float kNarrowRatio = 1.33f;
    static constexpr float kWideRatio = 1.775f;
    static constexpr float kNarrowScale = 0.75f;

    // ---- scene data (references set by the scene's builder)
    engine::Ref<RegionSettings> _regionSettings;
    engine::Ref<RegionControlsAndLeaders> _regionControlsAndLeaders;
    engine::Ref<RegionNewsAndCredits> _regionNewsAndCredits;
    engine::Ref<RegionSubscription> _regionSubscription;
    engine::Ref<RegionStart> _regionStart;
    // The save-slot dialog, opened with "uploadLocalSave" by the transfer prompt.
    engine::Prefab _prefabSaveLoad;
    engine::Ref<MainMenuAnimator> _mainMenuAnimator;
    engine::Ref<engine::GameObject> _btnBack;
    engine::Ref<CrossPromoPane> _crossPromoPane;
    engine::Ref<CanvasSafeArea> _canvasSafeArea;
    engine::Ref<engine::UIInputModule> _uiControls;
    bool isLastSocialAvailable = false;
    // Game-clock seconds after which the news may be polled.
    double timeUpdateAlert = 0;

    RegionStart* regionStart() const { return _regionStart.get(); }
    static AccountManager* accountManager();
    static ServicesManager* servicesManager();
    // The pad controller's state as this scene left it (off until the menu's start ends).
    bool padControllerOn() const { return padOn_; }

    void UpdateUI();
    engine::Routine InitialiseAds();
    void SetUpBannerAds();
    void ShowNativeBanner() {}
    void HideNativeBanner();
    void OnOrientationChange();
    void RefreshAlert();
    engine::Routine WaitThenSignInMarquel();
    void signInCallback(bool success);
    engine::Routine WaitThenLoadAllAds();
    // Makes another ROM language of the chosen title current; "none" changes nothing.
    void ChangeRomLanguage(const std::string& romCode);
    // The ROM language after the stored one in `languages`, wrapping; the first when the stored
    // one is not there; "none" for an empty list.
    static std::string NextRomLanguage(const std::vector<std::string>& languages,
                                       const std::string& stored);
    void OnBackButtonPressed() override;
    void onClickSyncSave(const std::string& data);
    void OpenContact();
    void OnCloseFeedbackDialog();
    void StopVideo();
    void OnBtnSettingsClicked();
    void OnBtnSocialClicked();
    void OnBtnNewsClicked();
    void OnBtnStartClicked();
    void OnBtnSignUpPressed(const std::string& data);
    void OnBecomeForeground() override;
    void OnBecomeBackground() override;
    void onClickExit(const std::string& data);
    void checkCallbackFromGameCenter();

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    void MenuStart();
    void UnlockButtonsLater();
    void UpdateCloudSaveTransferPrompt();
    bool padOn_ = false;
};
