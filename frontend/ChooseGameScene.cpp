/*
 * Builds the list of title covers when the scene wakes, and turns a press on one into the stored
 * game selection followed by a scene change. Cover and back presses share one lock: the handler
 * takes it, and a delayed call releases it. The preference for a new version is read on waking and
 * again each frame, so an update flagged later still brings up its dialog. Foreground changes
 * switch the interactable state of the scene's controls, and they decide whether the back key may
 * ask about leaving.
 */
#include "frontend/ChooseGameScene.h"

#include "backend/AccountManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "framework/DialogConfirmation.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/MyImageLoader.h"
#include "framework/MyLocalizationManager.h"
#include "framework/SceneController.h"
#include "framework/StringFormat.h"
#include "input/GameInputController.h"

namespace {
std::string L(const std::string& key) {
    return MyLocalizationManager::LoadKey(key);
}
bool NewVersionFlagged() {
    return engine::Prefs::GetInt(GameConfigs::KEY_IS_NEW_VERSION_AVAILABLE, 0) == 1;
}
}  // namespace

// Works on the passed scene's own state, so the coroutine runs on that scene. The quit needs the
// update dialog to exist already; until then a back press does nothing here.
void UpdateForcedUpdateDialog(BaseGameScene& scene) {
    if (NewVersionFlagged() && !scene.isCallingShowDialogUpdate)
        scene.StartCoroutine(scene.ShowDialogUpdateNewVersion());
    if (scene.dialogForceUpdateNewVersion && BaseGameScene::BackKeyPressedThisFrame())
        engine::Application::Quit();
}

void ChooseGameScene::Awake() {
    BaseGameScene::Awake();
    InitCoverOfGame();
    // The covers are built before this check, so they exist behind the update dialog. The early
    // return leaves padOn_ false and the input controller's updates not enabled from here.
    if (NewVersionFlagged() && !isCallingShowDialogUpdate) {
        StartCoroutine(ShowDialogUpdateNewVersion());
        return;
    }
    if (auto* account = AccountManager::instance())
        account->IsReadyToPromptForCloudSaveTransfer = account->IsAuthenticated();
    padOn_ = true;
    if (auto* input = GameInputController::instance()) input->isEnableUpdate = true;
}

void ChooseGameScene::OnEnable() {
    BaseGameScene::OnEnable();
    if (auto* gm = GameManager::instance()) gm->SetChooseGameScene(this);
}

void ChooseGameScene::InitCoverOfGame() {
    covers_.clear();
    if (!GameConfigs::configLoaded) GameConfigs::LoadConfig();
    if (!_prefabCoverGame || !_coverContent) return;
    const int count = static_cast<int>(GameConfigs::romNames.size());
    for (int i = 0; i < count; ++i) {
        engine::GameObject* cover = engine::Instantiate(_prefabCoverGame, _coverContent.get());
        if (!cover) continue;
        // Names and image paths count from 1 while the game index counts from 0: i = 0 gives
        // "Cover1" and "Cover/Cover1", but its press calls chooseGame(0).
        cover->SetName("Cover" + std::to_string(i + 1));
        if (auto* loader = cover->GetComponent<MyImageLoader>()) {
            loader->m_Path = StringFormat("Cover/Cover{0}", i + 1);
            loader->Refresh();
        }
        cover->rect().localScale = {1, 1, 1};
        auto* button = cover->GetComponent<engine::Button>();
        if (!button) continue;
        engine::Ref<ChooseGameScene> self(this);
        // Captures i rather than a position in covers_, since a cover without a Button is skipped
        // there and the two numbers can then differ.
        button->onClick.AddListener([self, i] {
            if (self) self->chooseGame(i);
        });
        covers_.emplace_back(button);
    }
    // A second pass, because the first cover's left neighbour is the last one. With n = 3, k = 0
    // gets left (0 + 3 - 1) % 3 = 2 and right 1, and k = 2 gets right 0. Adding n before
    // subtracting keeps the unsigned index from wrapping below zero. A single cover points to
    // itself.
    const size_t n = covers_.size();
    for (size_t k = 0; k < n; ++k) {
        engine::Navigation nav;
        nav.mode = engine::Navigation::Mode::Explicit;
        nav.selectOnLeft = engine::Ref<engine::Selectable>(covers_[(k + n - 1) % n].get());
        nav.selectOnRight = engine::Ref<engine::Selectable>(covers_[(k + 1) % n].get());
        covers_[k]->navigation = nav;
    }
    if (_scrollRect) _scrollRect->horizontal = count > 3;
    if (auto* nav = Installed<IControllerNavigation>::Get()) nav->SetNewStateName(gameObject());
}

void ChooseGameScene::Update() {
    if (NewVersionFlagged() && !isCallingShowDialogUpdate)
        StartCoroutine(ShowDialogUpdateNewVersion());
    if (BackKeyPressedThisFrame()) OnBackButton();
}

// Only schedules the release; the caller must have set _lockAllButtons first.
void ChooseGameScene::LockBriefly() {
    engine::Ref<ChooseGameScene> self(this);
    CallActionDelay(
        [self] {
            if (self) self->SetLockAllButtons(false);
        },
        kLockSeconds);
}

void ChooseGameScene::OnBackButton() {
    if (_lockAllButtons) return;
    _lockAllButtons = true;
    if (dialogForceUpdateNewVersion) {
        engine::Application::Quit();
    } else if (isForeground) {
        if (auto* gm = GameManager::instance()) {
            engine::Ref<ChooseGameScene> self(this);
            gm->CreateYesNoDialog(
                "", L("_DIALOG_TITLE_EXIT_GAME"), L("_DIALOG_CONTENT_EXIT_GAME"),
                L("_DIALOG_BUTTON_YES"), L("_DIALOG_BUTTON_NO"),
                [self](const std::string& d) {
                    if (self) self->onClickExit(d);
                },
                nullptr, true, true, nullptr);
        }
    }
    LockBriefly();
}

void ChooseGameScene::onClickExit(const std::string&) {
    engine::Application::MoveTaskToBack();
    engine::Application::Quit();
}

void ChooseGameScene::chooseGame(int indexGame) {
    if (_lockAllButtons) return;
    _lockAllButtons = true;
    GameConfigs::SetIndexGame(indexGame);
    GameConfigs::selectedRomName = StringFormat(GameConfigs::kChosenRomTemplate, indexGame + 1);
    // An index without an alias keeps the previous gameName, though the index and ROM name above
    // are already changed.
    if (indexGame >= 0 && static_cast<size_t>(indexGame) < GameConfigs::romAlias.size())
        GameConfigs::gameName = GameConfigs::romAlias[indexGame];
    if (auto* controller = SceneController::instance()) controller->ChangeScene(kMainMenuScene);
    LockBriefly();
}

void ChooseGameScene::OnBecomeForeground() {
    BaseGameScene::OnBecomeForeground();
    for (auto* button : gameObject()->GetComponentsInChildren<engine::Button>(true))
        button->SetInteractable(true);
    for (auto* selectable : gameObject()->GetComponentsInChildren<engine::Selectable>(false))
        selectable->SetInteractable(true);
}

void ChooseGameScene::OnBecomeBackground() {
    // OnBackButton reads this, so the exit question is not raised while another scene or dialog is
    // in front.
    isForeground = false;
    for (auto* selectable : gameObject()->GetComponentsInChildren<engine::Selectable>(false))
        selectable->SetInteractable(false);
}
