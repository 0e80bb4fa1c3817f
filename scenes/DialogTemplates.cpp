#include "scenes/DialogTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/LoadingEffect.h"
#include "framework/MyLocalizationManager.h"
#include "frontend/DialogSubscribeNews.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vector2;
using namespace kit;

// The dialogs' buttons read a size larger than the control dialogs'.
constexpr int kButtonFont = 26;

void BuildTwoButtons(GameObject& root, bool stacked) {
    Panel(root, stacked ? Vector2{720, 520} : Vector2{800, 440});
    auto* dialog = root.AddComponent<Dialog2Buttons>();
    dialog->txtTitle = Label(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 34,
                             engine::TextAnchor::UpperCenter);
    dialog->txtContent = Label(*Child(root, "Content", {0, 0.35f}, {1, 0.8f}, {0, 0}, {-60, 0}), 26,
                               engine::TextAnchor::UpperCenter);
    BuiltButton positive =
        stacked
            ? MakeButton(root, "ButtonPositive", {0.5f, 0}, {0, 170}, {480, 80}, "", kButtonFont)
            : MakeButton(root, "ButtonPositive", {0.5f, 0}, {170, 70}, {280, 80}, "", kButtonFont);
    BuiltButton negative =
        stacked
            ? MakeButton(root, "ButtonNegative", {0.5f, 0}, {0, 70}, {480, 80}, "", kButtonFont)
            : MakeButton(root, "ButtonNegative", {0.5f, 0}, {-170, 70}, {280, 80}, "", kButtonFont);
    BuiltButton close =
        MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X", kButtonFont);
    dialog->txtButtonNamePositive = positive.label;
    dialog->txtButtonNameNegative = negative.label;
    dialog->bgPositiveButton = positive.image;
    dialog->bgNegativeButton = negative.image;
    dialog->btnClose = close.object;
    dialog->backgroundSprites = {SolidSprite("ButtonRed", {0.8f, 0.2f, 0.2f, 1}),
                                 SolidSprite("ButtonGreen", {0.2f, 0.7f, 0.3f, 1}),
                                 SolidSprite("ButtonBlue", {0.2f, 0.4f, 0.9f, 1})};
    OnClick(positive.button, dialog, &Dialog2Buttons::OnButtonYesClicked);
    OnClick(negative.button, dialog, &Dialog2Buttons::OnButtonNoClicked);
    OnClick(close.button, dialog, &Dialog2Buttons::OnCloseAllDialog);
}

}  // namespace

engine::Prefab DialogTemplates::TwoButtons() {
    return {"Dialog2Buttons", [](GameObject& root) { BuildTwoButtons(root, false); }};
}

engine::Prefab DialogTemplates::TwoOptions() {
    return {"Dialog2Options", [](GameObject& root) { BuildTwoButtons(root, true); }};
}

engine::Prefab DialogTemplates::Confirmation() {
    return {"DialogConfirmation", [](GameObject& root) {
                Panel(root, {760, 420});
                auto* dialog = root.AddComponent<DialogConfirmation>();
                GameObject* header = Child(root, "Header", {0, 1}, {1, 1}, {0, -45}, {0, 90});
                header->AddComponent<engine::Image>()->color = kRow;
                dialog->header = header;
                dialog->txtTitle = Label(*Child(*header, "Title", {0, 0}, {1, 1}), 34,
                                         engine::TextAnchor::MiddleCenter);
                dialog->txtContent =
                    Label(*Child(root, "Content", {0, 0.3f}, {1, 0.75f}, {0, 0}, {-60, 0}), 26,
                          engine::TextAnchor::UpperCenter);
                BuiltButton ok =
                    MakeButton(root, "ButtonOK", {0.5f, 0}, {0, 70}, {300, 80}, "", kButtonFont);
                // "OK" unless the opener names the button otherwise.
                ok.label->text = MyLocalizationManager::LoadKey("_DIALOG_BUTTON_OK");
                dialog->btnOK = ok.object;
                dialog->txtPositiveButton = ok.label;
                OnClick(ok.button, dialog, &DialogConfirmation::OnButtonClicked);
                BuiltButton close =
                    MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X", kButtonFont);
                dialog->btnClose = close.object;
                OnClick(close.button, dialog, [](DialogConfirmation& d) {
                    d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
                });
                close.object->SetActive(false);
            }};
}

engine::Prefab DialogTemplates::Loading() {
    return {"DialogLoading", [](GameObject& root) {
                Panel(root, {560, 360});
                auto* dialog = root.AddComponent<DialogLoading>();
                dialog->txtTitle = Label(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}),
                                         30, engine::TextAnchor::UpperCenter);
                GameObject* spinner =
                    Child(root, "Spinner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {96, 96});
                auto* image = spinner->AddComponent<engine::Image>();
                image->raycastTarget = false;
                auto* effect = spinner->AddComponent<LoadingEffect>();
                effect->_image = image;
                effect->_sprite = {SolidSprite("Spinner0", {1, 1, 1, 1}),
                                   SolidSprite("Spinner1", {0.8f, 0.8f, 1, 1}),
                                   SolidSprite("Spinner2", {0.6f, 0.6f, 1, 1})};
                BuiltButton cancel = MakeButton(root, "ButtonCancel", {0.5f, 0}, {0, 60}, {260, 70},
                                                "", kButtonFont);
                dialog->txtButtonDone = cancel.label;
                OnClick(cancel.button, dialog, &DialogLoading::OnButtonClicked);
            }};
}

engine::Prefab DialogTemplates::SubscribeNews() {
    return {"DialogSubscribeNews", [](GameObject& root) {
                Panel(root, {760, 480});
                auto* dialog = root.AddComponent<DialogSubscribeNews>();
                UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 34,
                               engine::TextAnchor::UpperCenter, "_SUBSCRIBE_NEWS_TITLE");
                LocalizedLabel(*Child(root, "Content", {0, 0.55f}, {1, 0.8f}, {0, 0}, {-60, 0}), 24,
                               engine::TextAnchor::UpperCenter, "_SUBSCRIBE_NEWS_CONTENT");
                GameObject* field =
                    Child(root, "InputEmail", {0.5f, 0.45f}, {0.5f, 0.45f}, {0, 0}, {520, 60});
                field->AddComponent<engine::Image>()->color = {1, 1, 1, 0.15f};
                dialog->emailInputField = Label(*field, 26, engine::TextAnchor::MiddleLeft);
                dialog->txtError = Label(*Child(root, "Error", {0, 0.3f}, {1, 0.36f}), 22,
                                         engine::TextAnchor::MiddleCenter);
                BuiltButton ok = MakeButton(root, "ButtonOK", {0.5f, 0}, {0, 60}, {300, 80},
                                            "_DIALOG_BUTTON_OK", kButtonFont);
                OnClick(ok.button, dialog, &DialogSubscribeNews::OnButtonOkClicked);
                BuiltButton close =
                    MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X", kButtonFont);
                OnClick(close.button, dialog, &DialogSubscribeNews::OnCloseAllDialog);
            }};
}

}  // namespace scenes
