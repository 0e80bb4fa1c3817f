/*
 * Supplies two dialogs as prefabs whose build functions are lambdas run on a root object. The
 * pause menu brings its own small dialog class: it is given a scene through SetPlayScene, and a
 * press on resume closes the dialog and then calls back into that scene. The waiting dialog has no
 * logic here; its builder creates the widgets, stores them in DialogWaitingMult and attaches no
 * click handlers itself.
 */
#include "scenes/PlaySceneTemplates.h"

#include "backend/CorvaneSDK.h"
#include "emulation/play/IPauseMenu.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "framework/BaseGameDialog.h"
#include "framework/BaseGameScene.h"
#include "multiplayer/DialogWaitingMult.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using namespace kit;

constexpr Vector2 kCentre{0.5f, 0.5f};

// The pause menu until the real one exists: resume only.
class PauseMenuPlaceholder : public BaseGameDialog, public IPauseMenu {
public:
    // The scene reference is copied to a local before the close, so the cast after it does not
    // depend on what closing does to the member. The cast gives null when no scene was set or when
    // the scene does not implement IPauseMenuScene; the menu then closes and nothing is resumed.
    void OnResumeClicked(const std::string&) override {
        engine::Log::Info("OnResumeClicked");
        engine::Ref<BaseGameScene> scene = scene_;
        OnCloseClicked(std::string("false"));
        if (auto* play = dynamic_cast<IPauseMenuScene*>(scene.get()))
            play->ResumeOnPause(gameObject());
    }
    // Closes with the same "false" result as the resume button but does not call ResumeOnPause, so
    // a caller that closes the menu this way has to resume the session itself if it wants that.
    void CloseDialog() override { OnCloseClicked(std::string("false")); }
    void SetPlayScene(BaseGameScene* scene) override { scene_ = engine::Ref<BaseGameScene>(scene); }

private:
    // Empty until SetPlayScene is called, which has to happen before a press on resume can reach
    // the scene.
    engine::Ref<BaseGameScene> scene_;
};

}  // namespace

engine::Prefab PlaySceneTemplates::PauseMenu() {
    return {"PauseMenu", [](GameObject& root) {
                Panel(root, {520, 320});
                auto* menu = root.AddComponent<PauseMenuPlaceholder>();
                LocalizedLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {0, 60}), 36,
                               TextAnchor::MiddleCenter, "_PAUSE_TITLE");
                auto resume =
                    MakeButton(root, "ButtonResume", kCentre, {0, -50}, {300, 80}, "_AP_RESUME");
                OnClick(resume.button, menu,
                        [](PauseMenuPlaceholder& m) { m.OnResumeClicked(""); });
            }};
}

engine::Prefab PlaySceneTemplates::WaitingDialog() {
    return {
        "DialogWaitingMult", [](GameObject& root) {
            Panel(root, {760, 440});
            auto* dialog = root.AddComponent<DialogWaitingMult>();
            // Stores the function itself, not its result, so no invitation link is generated while
            // the dialog is being built.
            dialog->inviteText = &CorvaneSDK::GenerateLinkInviteToJoinRoom;
            // The anchors span the whole panel and the negative size shrinks the label from there:
            // 760 - 80 = 680 wide and 440 - 200 = 240 high, moved up by 50 to leave room for the
            // spinner and the buttons.
            dialog->titleText = Label(*Child(root, "Message", {0, 0}, {1, 1}, {0, 50}, {-80, -200}),
                                      30, TextAnchor::MiddleCenter);
            GameObject* spinner = Child(root, "Loading", {0.5f, 0}, {0.5f, 0}, {0, 150}, {28, 28});
            spinner->AddComponent<engine::Image>()->sprite =
                SolidSprite("WaitingSpinner", {0.25f, 0.64f, 0.97f, 1}, 16, 100, true);
            dialog->IconLoading = spinner;

            // The row is 760 - 40 = 720 wide. Three buttons need 3 x 220 + 2 x 24 = 708, so they
            // still fit when all are shown.
            GameObject* row = Child(root, "Buttons", {0, 0}, {1, 0}, {0, 70}, {-40, 84});
            auto* grid = row->AddComponent<engine::GridLayoutGroup>();
            grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
            grid->constraintCount = 1;
            grid->cellSize = {220, 80};
            grid->spacing = {24, 0};
            grid->childAlignment = TextAnchor::MiddleCenter;
            auto invite = MakeButton(*row, "ButtonInvite", {0, 1}, {0, 0}, {220, 80},
                                     "_DIALOG_BUTTON_INVITE");
            invite.image->color = {0.16f, 0.6f, 0.36f, 1};
            dialog->btnInvite = invite.button;
            auto done =
                MakeButton(*row, "ButtonDone", {0, 1}, {0, 0}, {220, 80}, "_DIALOG_BUTTON_QUIT");
            // The label is handed over as well as the button, so the dialog can change the caption
            // "_DIALOG_BUTTON_QUIT" set here.
            dialog->btnDone = done.button;
            dialog->doneText = done.label;
            auto retry = MakeButton(*row, "ButtonRetry", {0, 1}, {0, 0}, {220, 80},
                                    "_DIALOG_BUTTON_TRY_AGAIN");
            dialog->btnRetry = retry.button;
            dialog->imgRetryLoading = Picture(*retry.object, "RetryLoading", {1, 0.5f}, {-22, 0},
                                              {20, 20}, {1, 1, 1, 0.8f});
            dialog->imgRetryLoading->gameObject()->SetActive(false);
            // With these two hidden, the quit button is the one choice visible at first. The retry
            // button's lock spinner has its own switch above, so showing the button does not show
            // the spinner.
            invite.object->SetActive(false);
            retry.object->SetActive(false);
        }};
}

}  // namespace scenes
