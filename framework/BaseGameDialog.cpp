/*
 * Takes a dialog from opening to closing, with the current scene holding the stack. OnOpen asks
 * the scene to stack the dialog, and the click handlers ask it to close. The scene then calls back
 * OnClose, which raises the event, starts the closing animation and stops presses. Open and close
 * data are plain texts whose flags are found as substrings.
 */
#include "framework/BaseGameDialog.h"

#include "engine/ui/Canvas.h"

#include "engine/ui/Animator.h"
#include "framework/CorvaneDebug.h"
#include "framework/FrameworkSeams.h"
#include "framework/SceneController.h"
#include "framework/StringFormat.h"

bool DataHas(const std::string& data, const std::string& flag) {
    return data.find(flag) != std::string::npos;
}

BaseGameScene* BaseGameDialog::CurrentScene() {
    auto* sc = SceneController::instance();
    return sc ? sc->CurrentGameScene() : nullptr;
}

void BaseGameDialog::OnCloseClicked(const std::vector<std::string>& data) {
    std::string joined;
    for (size_t i = 0; i < data.size(); ++i) joined += (i ? "," : "") + data[i];
    OnCloseClicked(joined);
}

void BaseGameDialog::OnCloseClicked(const std::string& data) {
    auto* scene = CurrentScene();
    if (!scene) return;
    // The one-argument CloseAllDialog does not test CanBeClosedIndirectly(), so dialogs that
    // refuse an indirect close go as well.
    if (ClosePreviousDialogs || DataHas(data, CLOSE_PREVIOUS_DIALOGS))
        scene->CloseAllDialog(data);
    else
        scene->CloseDialog(this, data);
}

void BaseGameDialog::OnDoneClicked(const std::string& data) {
    if (auto* scene = CurrentScene()) scene->CloseDialog(this, data);
    PlaySfx(SFX_ID::SELECT);
}

void BaseGameDialog::OnOpen(const std::string& data) {
    SetTakesPresses(true);
    if (auto* animator = GetComponent<engine::Animator>())
        animator->Play(animator->GetCurrentAnimatorStateInfo(0).name);
    else
        CorvaneDebug::LogError("Dialog animator == null");
    // A scene that is still loading just queues the dialog, so OnLoaded may run after the event
    // and the sound below.
    if (auto* scene = CurrentScene()) scene->AddDialog(this, data);
    FrameworkEvents::dialogOpened.Invoke(this);
    if (!DataHas(data, NO_SFX)) PlaySfx(SFX_ID::OPEN);
}

void BaseGameDialog::OnLoaded(const std::string& data) {
    onLoadEvent.Invoke(data);
}

void BaseGameDialog::OnClose(const std::string& data) {
    CorvaneDebug::Log(StringFormat("DIALOG {0} ON CLOSE", name()));
    onCloseEvent.Invoke(data);
    if (DataHas(data, BUTTON_ACTION_CLOSE)) {
        // Run from a copy, so that the action may reassign closeAction while it runs.
        if (auto action = closeAction) action(data);
        if (!DataHas(data, NO_SFX)) PlaySfx(SFX_ID::CLOSE);
    }
    if (auto* animator = GetComponent<engine::Animator>();
        animator && animator->GetCurrentAnimatorStateInfo(0).IsName(engine::Animator::kOpen))
        animator->Play(engine::Animator::kClose);
    // Closed, it takes no more presses while it animates away (a second tap would repeat the
    // first one's action).
    SetTakesPresses(false);
}

void BaseGameDialog::SetTakesPresses(bool takes) {
    auto* group = GetComponent<engine::CanvasGroup>();
    // Without a group nothing here has turned presses off, so one is added only at the first
    // close.
    if (!group && takes) return;
    if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
    group->interactable = takes;
}
