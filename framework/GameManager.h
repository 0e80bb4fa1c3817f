#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "framework/BaseGameDialog.h"
#include "framework/CorvaneMonoSingleton.h"
#include "platform/sdk/AdsIdPlugin.h"

class BaseGameScene;
class Dialog2Buttons;
class DialogConfirmation;
class DialogLoading;
class DialogOpener;

enum class PlayingMode : int32_t {
    None = 0,
    Single = 1,
    Multiplayer_Local = 2,
    Multiplayer_Online = 3
};
enum class RateUsPlacement : int32_t { MainMenu = 0, CloudSave = 1 };

// The application's persistent manager: play mode, sound setting, the live scenes, the dialog
// opener of the loaded scene and the factory of the common dialogs, the update check with the
// rate-us and newsletter counters, and the device's local address.
class GameManager : public CorvaneMonoSingleton<GameManager> {
public:
    static constexpr const char* kSoundPref = "SoundSetting";
    static constexpr const char* kLastVersionPref = "KEY_LAST_VERSION";
    static constexpr const char* kDefaultLastVersion = "1.0.0";
    static constexpr const char* kRateUsCountPref = "RateUsCount";
    static constexpr const char* kHasRatedPref = "HasRated";
    static constexpr const char* kEmailCollectionCountPref = "KEY_EMAIL_COLLECTION_COUNT";
    static constexpr const char* kStoreReviewLink = "market://details?id=";
    static constexpr const char* kAdsIdExecuting = "isExecuting";
    static constexpr const char* kUseDialog2Options = "usedialog2options";
    static constexpr const char* kRateUsData = "{\"negativeColor\":\"Blue\"}";

    // ---- play mode and sound
    PlayingMode ModePlay() const { return modePlay; }
    void SetModePlay(PlayingMode mode) { modePlay = mode; }
    std::string soundPref = kSoundPref;
    bool SOUND_ENABLE() const { return soundSetting; }
    // Stores the setting (1 or 0) and writes the preference store at once.
    void SaveSoundSetting(bool enable);
    void LoadSoundSetting();
    void EnableAudioLib(bool enable) {}

    // ---- scenes and the opener
    // The remembered opener, else one of the loaded scenes (remembered from then on).
    DialogOpener* DIALOG_OPENER();
    bool HasJustBeenUpdated() const { return _hasJusBeenUpdated; }
    // The splash, chooser and main-menu scenes register themselves here when enabled.
    BaseGameScene* SplashScene() const { return _splashScene.get(); }
    void SetSplashScene(BaseGameScene* scene) { _splashScene = engine::Ref<BaseGameScene>(scene); }
    BaseGameScene* ChooseGameScene() const { return _chooseGameScene.get(); }
    void SetChooseGameScene(BaseGameScene* scene) {
        _chooseGameScene = engine::Ref<BaseGameScene>(scene);
    }
    BaseGameScene* MainMenuScene() const { return _mainMenuScene.get(); }
    void SetMainMenuScene(BaseGameScene* scene) {
        _mainMenuScene = engine::Ref<BaseGameScene>(scene);
    }
    // The play scene registers itself here (held as its base until the play scene exists).
    BaseGameScene* PlayGameScene() const { return _playGameScene.get(); }
    void SetPlayGameScene(BaseGameScene* scene) {
        _playGameScene = engine::Ref<BaseGameScene>(scene);
    }
    // The chooser when alive, else the main menu when alive, else the play scene as stored.
    BaseGameScene* CurrenetScene() const;

    // ---- counters and the rate-us rule
    int RateUsCount() const;
    void SetRateUsCount(int value);
    bool HasRated() const;
    void SetHasRated(bool value);
    int DialogSubscribeShownCount() const;
    void SetDialogSubscribeShownCount(int value);
    bool ShouldShowRateUsDialog(RateUsPlacement placement);
    void OpenAppStore_Review(const std::string& data);

    // ---- update check
    // The version with the dots removed, read as a decimal number ("" gives 1); kept for
    // callers that want that number. The update check compares part by part instead.
    static int GetVersionInNumber(const std::string& v);
    // -1, 0 or 1 as version a is below, equal to or above b, comparing the dot-separated
    // numbers in turn (missing parts count as 0; "2.0" is above "1.9.9").
    static int CompareVersions(const std::string& a, const std::string& b);
    // True (and "KEY_LAST_VERSION" written) when the installed version is above the stored.
    bool CheckIfGameHasBeenUpdated();

    // The last address of the device's own host name; "" when it has none.
    static std::string getIP();
    void AndroidOpenEmailApp(std::function<void(const std::string&)> onDone);
    engine::Routine AndroidRequestAdsIDIE(std::function<void(const std::string&)> onDone);
    static void SetAdsIdPlugin(AdsIdPlugin plugin);

    // ---- dialog templates (scene data) and remembered dialogs
    engine::Prefab mLoadingWaitingDialog;
    engine::Prefab m2ButtonsDialog;
    engine::Prefab templateDialog2Options;
    engine::Prefab mConfirmDialog;
    engine::Prefab mSubscribeNewsDialog;
    engine::Ref<DialogConfirmation> dialogConfirmation;
    bool HasShowedRateUsDialog = false;

    static inline bool usingCompression = true;
    static inline engine::Ref<DialogLoading> mLoadingDialog;
    static inline engine::Ref<DialogConfirmation> dialogCheckingCallbackGameCenter;

    // ---- the factory. Each returns the dialog it opened (to adjust further), or null when no
    // opener exists or the template did not open.
    Dialog2Buttons* CreateYesNoDialog(const std::string& customData, const std::string& title,
                                      const std::string& content,
                                      const std::string& PositiveButtonName,
                                      const std::string& NegativeButtonName,
                                      TextAction onPositiveButtonClicked,
                                      TextAction onNegativeButtonClicked, bool showCloseButton,
                                      bool closeWithEscape, TextAction onCloseButtonClicked);
    Dialog2Buttons* CreateNoInternetDialog(const std::string& customData,
                                           TextAction onPositiveButtonClicked,
                                           TextAction onNegativeButtonClicked,
                                           bool closeWithEscape);
    DialogConfirmation* CreateNoInternetDialog(TextAction confirmAction);
    Dialog2Buttons* CreateNoInternetSignInRequiredDialog(TextAction onPositiveButtonClicked,
                                                         TextAction onNegativeButtonClicked,
                                                         const std::string& customData,
                                                         bool closeWithEscape);
    DialogLoading* CreateLoadingDialog(const std::string& customData, const std::string& title,
                                       TextAction onCancelAction);
    // Not closable by the back key nor indirectly. Closes the confirmation opened last first.
    DialogConfirmation* CreateConfirmationDialog(const std::string& customData,
                                                 const std::string& title,
                                                 const std::string& content,
                                                 TextAction confirmAction, int contentAnchor);
    DialogConfirmation* CreateConfirmationDialogNoButton(const std::string& customData,
                                                         const std::string& title,
                                                         const std::string& content,
                                                         int contentAnchor);
    DialogConfirmation* CreateConfirmationDialogWithCloseButton(const std::string& customData,
                                                                const std::string& title,
                                                                const std::string& content,
                                                                TextAction confirmAction,
                                                                TextAction closeAction);
    DialogConfirmation* CreateConfirmationDialog(const std::string& customData,
                                                 const std::string& content, bool showHeader,
                                                 TextAction confirmAction);
    // Counts the offer ("RateUsCount") and marks it shown in this run even when nothing opens.
    Dialog2Buttons* CreateRateUsDialog(TextAction onRateButtonClicked,
                                       TextAction onFeedbackButtonClicked,
                                       TextAction onCloseButtonClicked);
    // Through the remembered opener only; the dialog is the front end's newsletter dialog.
    BaseGameDialog* CreateSubscribeDialog(const std::string& customData,
                                          TextAction onSubscribeButtonClicked,
                                          TextAction onCloseAction);
    // Finishes and forgets the confirmation opened last; false when there was none.
    bool onCloseCurrentDialogConfirmation();
    void CreateEnableGameCenterDialog(bool isSettingMenu);
    void CloseAllLoadingDialogs(const std::string& source);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // The remembered opener, or one of the loaded scenes.
    DialogOpener* FindOpener();
    BaseGameDialog* Open(DialogOpener* opener, const engine::Prefab& dialogTemplate,
                         const std::string& data);
    DialogConfirmation* OpenConfirmation(const std::string& customData);
    void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);

    PlayingMode modePlay = PlayingMode::None;
    bool soundSetting = true;
    engine::Ref<DialogOpener> mDialogOpener;
    bool _hasJusBeenUpdated = false;
    engine::Ref<BaseGameScene> _splashScene;
    engine::Ref<BaseGameScene> _chooseGameScene;
    engine::Ref<BaseGameScene> _mainMenuScene;
    engine::Ref<BaseGameScene> _playGameScene;
    engine::RoutineId _openMailCorou = 0;
    engine::Event<engine::Scene*, engine::LoadSceneMode>::Id sceneLoadedListener_ = 0;
    engine::World* listenedWorld_ = nullptr;
};
