#include "scenes/PlaySceneTemplates.h"

#include "emulation/play/IPauseMenu.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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
    void OnResumeClicked(const std::string&) override {
        engine::Log::Info("OnResumeClicked");
        engine::Ref<BaseGameScene> scene = scene_;
        OnCloseClicked(std::string("false"));
        if (auto* play = dynamic_cast<IPauseMenuScene*>(scene.get()))
            play->ResumeOnPause(gameObject());
    }
    void CloseDialog() override { OnCloseClicked(std::string("false")); }
    void SetPlayScene(BaseGameScene* scene) override { scene_ = engine::Ref<BaseGameScene>(scene); }

private:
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
    return {"DialogWaitingMult", [](GameObject& root) {
                Panel(root, {720, 400});
                auto* dialog = root.AddComponent<DialogWaitingMult>();
                dialog->txtContent =
                    Label(*Child(root, "Content", {0, 0.45f}, {1, 1}, {0, -20}, {-60, -40}), 28,
                          TextAnchor::MiddleCenter);
                dialog->txtCountdown =
                    Label(*Child(root, "Countdown", kCentre, kCentre, {0, -10}, {200, 50}), 40,
                          TextAnchor::MiddleCenter);
                auto done = MakeButton(root, "ButtonDone", kCentre, {-150, -130}, {260, 80},
                                       "_DIALOG_BUTTON_QUIT");
                dialog->btnDone = done.button;
                OnClick(done.button, dialog, [](DialogWaitingMult& d) { d.OnButtonDoneClicked(); });
                auto retry = MakeButton(root, "ButtonRetry", kCentre, {150, -130}, {260, 80},
                                        "_DIALOG_BUTTON_TRY_AGAIN");
                dialog->btnRetry = retry.button;
                OnClick(retry.button, dialog,
                        [](DialogWaitingMult& d) { d.OnButtonRetryClicked(); });
            }};
}

}  // namespace scenes
