#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/AccountManager.h"
#include "emulation/play/IPauseMenu.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Text.h"
#include "framework/BaseGameDialog.h"
#include "framework/EnumCollection.h"

class CorvaneManager;
class DialogConfirmation;
class DialogLoading;
class DialogSaveLoad;

// The in-game pause menu: resume, save, settings and back to the main menu (two-player play
// hides save and settings; online play also counts down the time the other player may stay
// away). On its first opening it walks the player through its buttons. It opens the slot
// dialog in save mode, shows the outcome of the save and may then offer the rate-the-app
// prompt.
//
// The player is never left in a frozen game: the exit question closes the menu behind it, so
// dismissing that question, or leaving the slot dialog it opened without saving, resumes play
// as the resume button does. The exit question's answers do not need the menu, which is gone
// 0.5 s after its close.
//
// What the template sets: the dialog templates, the button grid with its buttons, the
// countdown text, and the controls bound to the handlers below.
class DialogPause : public BaseGameDialog, public IPauseMenu {
public:
    static constexpr const char* kTutorialDonePref = "IsCompletedTutorialDialogPause";
    static constexpr const char* kCountdownSuffix = "<color=#3FA3F7FF>(-{0}s)</color>";
    static constexpr int kSmallScreenHeight = 700;
    static constexpr int64_t kTicksPerSecond = 10000000;

    // The play scene that opened the menu (an IPauseMenuScene).
    engine::Ref<BaseGameScene> _playGameScene;
    engine::Prefab dialogSaveLoadTemplate;
    engine::Prefab dialogRewardsTemplate;
    engine::Prefab dialogSettingsTemplate;
    // The settings dialog's buttons; none from the template: the default list, built once.
    std::optional<std::vector<EnumCollection::SettingsType>> _enabledSettingTypeList;
    engine::Ref<engine::GridLayoutGroup> _btnLayoutGroup;
    engine::Ref<engine::Button> _btnSaveGame;
    engine::Ref<engine::Button> _btnSettings;
    engine::Ref<engine::Button> _btnReward;
    engine::Ref<engine::Button> _btnShare;
    engine::Ref<engine::Text> _txtTimeOut;
    int64_t timeSpent = 0;
    int64_t MaxTimeWaiting = 0;
    // 100 ns ticks of the world's real time (monotonic), not of the calendar clock.
    int64_t startTime = 0;
    std::string formatTimeOut;
    engine::Ref<DialogConfirmation> dialogConfirmation;
    engine::Ref<DialogLoading> dialogLoading;
    // The slot dialog the save button opened; its outcome closes exactly this one.
    engine::Ref<DialogSaveLoad> dialogSaveLoad;

    IPauseMenuScene* playGameScene();
    CorvaneManager* corvaneManager();
    bool isCompletedTutorialDialogPause() const;
    void SetIsCompletedTutorialDialogPause(bool done);
    // Local or online two-player play.
    bool IsMultiplayer();

    // ---- controls
    void OnResumeClicked(const std::string& data) override;
    void OnSaveClicked();
    void OnSettingsClicked();
    void OnMainClicked();
    void OnRewardButtonClicked(const std::string& data);
    // Closes the menu without resuming (the play scene closing its dialogs).
    void CloseDialog() override;
    void SetPlayScene(BaseGameScene* scene) override;

    // ---- the exit question's answers
    void OnClickSave(const std::string& msg);
    void OnClickCancel(const std::string& data);
    void SaveAndGoMainMenuWhenCompleted();
    void OnSaveCompletedAndGoMainMenu(const std::string& data);

    // ---- saving
    void SaveAndCloseWhenCompleted();
    void OnSaveCompleted(const std::string& data);
    void CheckAndShowRateUsDialog(const std::string& data);
    void OpenFeedbackDialog(const std::string& data);
    void OnLoadingAdCanceled(const std::string& data);
    void OnSaveSyncSuccess();
    void OnSaveSyncFail(AccountManager::ESaveSyncingError error);
    void OnClickTryAgainSync(const std::string& data);
    void ShowDialogSave(const std::string& data);
    void SubmitScoreCallback(bool success);

    // ---- tutorial
    void OnTutorialOptionComplete();
    void OnTutorialRewardsComplete();

    void OnBecomeForeground() override;
    void OnBecomeBackground() override;
    void OnOpen(const std::string& data) override;
    void OnClose(const std::string& data) override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // What the exit question's answers need once the menu is gone.
    struct ExitContext;

private:
    static void HideBanner();
    static void ShowBanner();
    void ShrinkForSmallScreen();
    std::shared_ptr<ExitContext> MakeExitContext();
    bool IsOnline() const;

    bool closed_ = false;
};
