/*
 * Runs a screen's stack of dialogs and keeps overlay, visibility and foreground in step with it.
 * AddDialog pushes, or queues until OnLoaded has run; the closing methods call the dialog's
 * OnClose, take it off the stack, restore what lies below and destroy it after a delay. Stack
 * entries are references that can become empty, so PruneStack runs before the top is used. Dialog
 * callbacks may themselves open, close or destroy dialogs, which is why the code tests references
 * again after calling them. Sound shortcuts, the screen size and the forced-update dialog complete
 * it.
 */
#include "framework/BaseGameScene.h"

#include <algorithm>

#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputDevice.h"
#include "engine/input/UIActions.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "framework/BaseGameDialog.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/FrameworkSeams.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/MyLocalizationManager.h"
#include "framework/SceneController.h"
#include "framework/StringFormat.h"

SceneController* BaseGameScene::sceneController() const {
    return SceneController::instance();
}
GameManager* BaseGameScene::gameManager() const {
    return GameManager::instance();
}
AudioController* BaseGameScene::audioController() const {
    return AudioController::instance();
}

bool BaseGameScene::SoundOn() {
    auto* gm = GameManager::instance();
    return gm && gm->SOUND_ENABLE();
}

// ---- sound shortcuts

void BaseGameScene::PlayMusic(std::shared_ptr<engine::AudioClip> clip) {
    if (!SoundOn()) return;
    if (auto* audio = AudioController::instance()) audio->PlayMusic(std::move(clip));
}

void BaseGameScene::StopMusic() {
    if (auto* audio = AudioController::instance()) audio->StopMusic();
}

void BaseGameScene::SetMusicVolume(float value) {
    if (auto* audio = AudioController::instance()) audio->SetMusicValue(value);
}

void BaseGameScene::PlaySfx(std::shared_ptr<engine::AudioClip> clip) {
    if (!SoundOn()) return;
    if (auto* audio = AudioController::instance()) audio->PlaySfx(std::move(clip));
}

void BaseGameScene::PlaySfx(SFX_ID id) {
    if (!SoundOn()) return;
    if (auto* audio = AudioController::instance()) audio->PlaySfx(id);
}

// ---- the dialog stack

void BaseGameScene::FindCanvas() {
    // The found canvas is kept; the search runs again only when the reference is empty.
    if (canvas) return;
    auto* world = engine::World::Current();
    engine::Scene* scene = world ? world->activeScene() : nullptr;
    if (scene)
        for (auto* root : scene->GetRootGameObjects())
            if (root->name() == "Canvas") {
                canvas = engine::Ref<engine::Canvas>(root->GetComponent<engine::Canvas>());
                break;
            }
    if (!canvas) CorvaneDebug::LogError("Canvas == null");
}

void BaseGameScene::PruneStack() {
    std::erase_if(dStack, [](const engine::Ref<BaseGameDialog>& d) { return !d; });
}

BaseGameDialog* BaseGameScene::GetCurrentDialog() const {
    // A const method cannot prune, so empty entries are skipped on the way down from the top.
    for (auto it = dStack.rbegin(); it != dStack.rend(); ++it)
        if (*it) return it->get();
    return nullptr;
}

std::vector<BaseGameDialog*> BaseGameScene::OpenDialogs() const {
    std::vector<BaseGameDialog*> out;
    for (auto& d : dStack)
        if (d) out.push_back(d.get());
    return out;
}

void BaseGameScene::AddDialog(BaseGameDialog* dialog, const std::string& data) {
    if (!dialog) return;
    if (!isLoaded) {
        preservedDialogs.push_back({engine::Ref<BaseGameDialog>(dialog), data});
        return;
    }
    FindCanvas();
    if (!canvas) return;
    PruneStack();
    if (!dStack.empty()) {
        BaseGameDialog* top = dStack.back().get();
        top->OnBecomeBackground();
        // The whole text is compared here, unlike the flags tested with DataHas:
        // "DoNotHideParent,NO_SFX" would still hide the dialog below.
        if (data != BaseGameDialog::DO_NOT_HIDE_PARENT) top->OnHide();
    } else {
        // Under the first dialog the scene itself loses the foreground but stays visible.
        OnBecomeBackground();
    }
    // Pushed before its callbacks run, so that they already see this dialog as the current one.
    dStack.emplace_back(dialog);
    dialog->gameObject()->SetParent(canvas->gameObject());
    dialog->OnLoaded(data);
    dialog->OnBecomeForeground();
    dialog->OnShow();
    // The callbacks above may have destroyed the dialog, and its object must not be used after
    // that.
    if (!dialog->alive()) return;
    // The overlay takes the dialog's present place among the siblings, then the dialog moves last;
    // in the other order the overlay could end up after the dialog it should lie behind.
    UpdateOverlay(dialog->gameObject()->GetSiblingIndex(), data);
    dialog->gameObject()->SetAsLastSibling();
}

void BaseGameScene::UpdateOverlay(int index, const std::string&) {
    if (!overlayImg) return;
    engine::GameObject* overlay = overlayImg->gameObject();
    PruneStack();
    // The stack decides between showing and fading out; the index counts only when a dialog is
    // open, so callers with an empty stack pass -1.
    if (!dStack.empty()) {
        overlay->SetActive(true);
        overlayImg->color = overlayColor;
        overlayImg->canvasRenderer().SetColor(overlayColor);
        // Replaces the alpha that SetColor has just set, so the fade starts from clear. It starts
        // again on each call that finds an open dialog, even if the overlay was already dim.
        overlayImg->canvasRenderer().SetAlpha(0);
        overlayImg->CrossFadeAlpha(1, kOverlayFadeIn, false);
        overlayImg->raycastTarget = true;
        if (canvas && overlay->parent() != canvas->gameObject())
            overlay->SetParent(canvas->gameObject());
        overlay->SetSiblingIndex(index);
    } else {
        overlay->SetActive(true);
        overlayImg->CrossFadeAlpha(0, kOverlayFadeOut, false);
        // Turned off at once, not at the end of the fade, so that the fading overlay does not
        // catch presses meant for the scene.
        overlayImg->raycastTarget = false;
    }
}

void BaseGameScene::DestroyLater(BaseGameDialog* dialog) {
    if (dialog && dialog->gameObject()) engine::Destroy(dialog->gameObject(), kDestroyDelay);
}

void BaseGameScene::BringBackAfterClose(BaseGameDialog* closed) {
    // The closed dialog must be off the stack by now, or it would be taken for the new top and
    // shown again. `closed` may be null; then only the remaining stack is restored.
    PruneStack();
    if (dStack.empty()) {
        UpdateOverlay(-1);
        OnBecomeForeground();
    } else {
        BaseGameDialog* top = dStack.back().get();
        UpdateOverlay(top->gameObject()->GetSiblingIndex());
        top->gameObject()->SetAsLastSibling();
        // Shown before it becomes foreground, so that controller navigation finds its buttons.
        top->OnShow();
        top->OnBecomeForeground();
        // The dialog below has just moved last; the closing one goes after it again, to stay in
        // front for its animation until DestroyLater's delay ends.
        if (closed && closed->alive()) closed->gameObject()->SetAsLastSibling();
    }
    DestroyLater(closed);
}

void BaseGameScene::CloseDialog(BaseGameDialog* dialog, const std::string& data) {
    PruneStack();
    // A repeated request for a dialog that has already been popped stops here, because the top is
    // now another one or the stack is empty.
    if (dStack.empty() || !dialog || dStack.back().get() != dialog || !canvas) return;
    engine::Ref<BaseGameDialog> keep(dialog);
    dialog->OnClose(data);
    // OnClose may have changed the stack through listeners; pop this dialog wherever it is.
    auto it = std::find(dStack.begin(), dStack.end(), keep);
    if (it != dStack.end()) dStack.erase(it);
    BringBackAfterClose(keep.get());
}

void BaseGameScene::CloseCurrentDialog(const std::string& data) {
    // An open web view uses up the back key, so one press does not also close a dialog.
    if (auto* web = Installed<IWebView>::Get(); web && web->isShow()) {
        web->CloseWebView();
        return;
    }
    PruneStack();
    if (dStack.empty() || !canvas) return;
    engine::Ref<BaseGameDialog> top = dStack.back();
    if (!top->CanBeClosedByPhysicalBackBtn()) return;
    if (auto action = top->onClosePopDialogAction) action(gameObject());
    // The action may have destroyed the dialog; the empty entry it leaves is removed by the next
    // PruneStack.
    if (!top) return;
    top->OnClose(data);
    auto it = std::find(dStack.begin(), dStack.end(), top);
    if (it != dStack.end()) dStack.erase(it);
    BringBackAfterClose(top.get());
    // The shared reference is cleared before FinishedLoading, so code run from there no longer
    // finds a loading dialog recorded.
    if (auto loading = GameManager::mLoadingDialog) {
        GameManager::mLoadingDialog.reset();
        loading->FinishedLoading("");
    }
}

void BaseGameScene::CloseAllDialog(const std::string& data) {
    PruneStack();
    if (dStack.empty() || !canvas) return;
    while (!dStack.empty()) {
        engine::Ref<BaseGameDialog> d = dStack.back();
        // Popped before OnClose, so that its listeners see the stack without it. A dialog that a
        // listener pushes is closed by this same loop.
        dStack.pop_back();
        if (!d) continue;
        d->OnClose(data);
        DestroyLater(d.get());
    }
    UpdateOverlay(-1);
    OnBecomeForeground();
}

void BaseGameScene::CloseAllDialog(BaseGameDialog* dialog, const std::string& data) {
    PlaySfx(SFX_ID::CLOSE);
    PruneStack();
    if (dStack.empty() || !dialog || dStack.back().get() != dialog || !canvas) return;
    engine::Ref<BaseGameDialog> first = dStack.back();
    dStack.pop_back();
    first->OnClose(data);
    DestroyLater(first.get());
    restoredDialogs.clear();
    while (!dStack.empty()) {
        engine::Ref<BaseGameDialog> d = dStack.back();
        dStack.pop_back();
        if (!d) continue;
        // With A, B, C from bottom to top and only B refusing an indirect close, C closes
        // untested, B is set aside and A closes, which leaves B as the whole stack.
        if (d->CanBeClosedIndirectly()) {
            d->OnClose(data);
            DestroyLater(d.get());
        } else {
            restoredDialogs.push_back(d);
        }
    }
    // A dialog set aside earlier may have been destroyed by the OnClose of one handled after it.
    std::erase_if(restoredDialogs, [](const engine::Ref<BaseGameDialog>& d) { return !d; });
    if (restoredDialogs.empty()) {
        UpdateOverlay(-1);
        OnBecomeForeground();
        return;
    }
    // restoredDialogs runs from the highest kept dialog down; the lowest goes back first.
    for (auto it = restoredDialogs.rbegin(); it != restoredDialogs.rend(); ++it)
        dStack.push_back(*it);
    restoredDialogs.clear();
    BaseGameDialog* top = dStack.back().get();
    // The kept top may have been hidden when the dialog above it opened, so it is shown again
    // before it gets the foreground.
    top->OnShow();
    top->OnBecomeForeground();
    UpdateOverlay(top->gameObject()->GetSiblingIndex());
    top->gameObject()->SetAsLastSibling();
}

// ---- scene life

void BaseGameScene::OnLoaded(const std::string& data) {
    FindCanvas();
    onLoadEvent.Invoke(data);
    // Set before the waiting dialogs are replayed, or AddDialog would queue them again.
    isLoaded = true;
    if (overlayImg) overlayImg->gameObject()->SetActive(false);
    // Taken out of the member first, so that the loop does not walk a list that dialog callbacks
    // could change.
    auto waiting = std::move(preservedDialogs);
    preservedDialogs.clear();
    for (auto& item : waiting)
        if (item.dialog) AddDialog(item.dialog.get(), item.data);
}

void BaseGameScene::OnBecomeForeground() {
    isForeground = true;
    if (auto* nav = Installed<IControllerNavigation>::Get()) nav->SetNewStateName(gameObject());
}

void BaseGameScene::OnBecomeBackground() {
    isForeground = false;
}

void BaseGameScene::OnHide() {
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void BaseGameScene::OnShow() {
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void BaseGameScene::CallActionDelay(std::function<void()> action, float delayInSeconds) {
    StartCoroutine([action = std::move(action), delayInSeconds]() -> engine::Routine {
        co_await engine::Seconds(delayInSeconds);
        if (action) action();
    });
}

engine::Vector2 BaseGameScene::GetUIScreenSize() {
    FindCanvas();
    if (!canvas) return {0, 0};
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    if (scaler && scaler->uiScaleMode == engine::CanvasScaler::ScaleMode::ScaleWithScreenSize) {
        if (h <= 0) {
            engine::Log::Error("GetUIScreenSize: the screen has no height");
            return {0, 0};
        }
        const float rx = scaler->referenceResolution.x, ry = scaler->referenceResolution.y;
        const float m = engine::Clamp01(scaler->matchWidthOrHeight);
        const float a = w / h;
        // Blends the size that keeps the reference width (m = 0) with the one that keeps its
        // height (m = 1). For a 1080x2400 screen and a 1080x1920 reference, a is 0.45: m = 0 gives
        // 1080x2400, m = 1 gives 864x1920 and m = 0.5 gives 972x2160.
        return {rx + m * (a * ry - rx), rx / a + m * (ry - rx / a)};
    }
    const float f = canvas->scaleFactor();
    return {f * w, f * h};
}

// ---- the forced-update dialog

engine::Routine BaseGameScene::ShowDialogUpdateNewVersion() {
    // Stays set until the dialog's confirm or close callback clears it.
    isCallingShowDialogUpdate = true;
    co_await engine::Until([] {
        auto* sc = SceneController::instance();
        return sc && sc->CurrentGameScene();
    });
    const std::string title = MyLocalizationManager::LoadKey("_FORCED_UPDATE_HEADER");
    const std::string content = StringFormat(MyLocalizationManager::LoadKey("_FORCED_UPDATE_BODY"),
                                             "\n" + engine::Application::productName());
    const std::string button = MyLocalizationManager::LoadKey("_FORCED_UPDATE_BUTTON");
    DialogConfirmation* dialog = nullptr;
    // Tries once a frame while there is no GameManager or it returns no dialog.
    for (;;) {
        auto* gm = GameManager::instance();
        dialog =
            gm ? gm->CreateConfirmationDialog("", title, content, nullptr,
                                              static_cast<int>(engine::TextAnchor::UpperCenter))
               : nullptr;
        if (dialog) break;
        co_await engine::NextFrame();
    }
    dialogForceUpdateNewVersion = engine::Ref<DialogConfirmation>(dialog);
    // Makes CloseCurrentDialog leave this dialog open when the back key is pressed.
    dialog->SetCanBeClosedByPhysicalBackBtn(false);
    if (dialog->txtPositiveButton) dialog->txtPositiveButton->text = button;
    // The dialog's callbacks may run after this scene is gone; through the reference they then do
    // nothing, where a captured `this` would dangle.
    engine::Ref<BaseGameScene> self(this);
    dialog->confirmAction = [self](const std::string& url) {
        if (self) self->ForceUpdateNewVerion(url);
    };
    dialog->closeAction = [self](const std::string& msg) {
        if (self) self->CloseUpdateDialogCallBack(msg);
    };
}

void BaseGameScene::ForceUpdateNewVerion(const std::string&) {
    isCallingShowDialogUpdate = false;
    const std::string link = engine::Prefs::GetString(GameConfigs::KEY_URL_NEW_VERSION, "");
    if (link.empty()) return;
    // The link comes from the backend: only the store or an https page may open.
    const std::string lower = common::Lower(link);
    if (lower.starts_with("https://") || lower.starts_with("market://"))
        engine::Application::OpenURL(link);
    else
        engine::Log::Warning(
            "ForceUpdateNewVerion: ignored a store link that is neither https nor market");
}

void BaseGameScene::CloseUpdateDialogCallBack(const std::string&) {
    isCallingShowDialogUpdate = false;
}

bool BaseGameScene::BackKeyPressedThisFrame() {
    // Either input may be absent, so each is tested for null before it is read.
    if (auto* kb = engine::Keyboard::current(); kb && kb->escapeKey().wasPressedThisFrame())
        return true;
    auto* cancel = engine::UIActions::cancel();
    return cancel && cancel->WasPerformedThisFrame();
}
