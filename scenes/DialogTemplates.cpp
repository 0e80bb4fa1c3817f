#include "scenes/DialogTemplates.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/Dialog2Buttons.h"
#include "framework/DialogConfirmation.h"
#include "framework/DialogLoading.h"
#include "framework/LoadingEffect.h"
#include "framework/MyLocalization.h"
#include "frontend/DialogSubscribeNews.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr float kOpenCloseSeconds = 0.25f;
const Color kPanel{0.12f, 0.13f, 0.18f, 1};
const Color kButton{0.25f, 0.45f, 0.85f, 1};
const Color kText{1, 1, 1, 1};

std::shared_ptr<engine::Sprite> SolidSprite(const std::string& name, Color c) {
    auto tex = engine::Texture2D::Create(4, 4, engine::TextureFormat::RGBA32);
    if (!tex) return nullptr;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, c);
    tex->Apply();
    auto sprite = engine::Sprite::FromTexture(tex);
    if (sprite) sprite->name = name;
    return sprite;
}

// A child placed by its anchors inside the parent, with a margin-free rect.
GameObject* Child(GameObject& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                  Vector2 pos = {0, 0}, Vector2 size = {0, 0}) {
    GameObject* obj = GameObject::Create(name, &parent);
    auto& r = obj->rect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return obj;
}

engine::Text* Label(GameObject& obj, int fontSize, engine::TextAnchor align,
                    const std::string& text = "") {
    auto* t = obj.AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->alignment = align;
    t->color = kText;
    t->raycastTarget = false;
    t->text = text;
    return t;
}

struct BuiltButton {
    GameObject* object;
    engine::Image* image;
    engine::Button* button;
    engine::Text* label;
};

BuiltButton MakeButton(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                       Vector2 size, const std::string& text = "") {
    GameObject* obj = Child(parent, name, anchor, anchor, pos, size);
    auto* image = obj->AddComponent<engine::Image>();
    image->color = kButton;
    auto* button = obj->AddComponent<engine::Button>();
    GameObject* labelObj = Child(*obj, "Label", {0, 0}, {1, 1});
    auto* label = Label(*labelObj, 26, engine::TextAnchor::MiddleCenter, text);
    return {obj, image, button, label};
}

// The dialog's root: a centred panel with the open and close states.
void Panel(GameObject& root, Vector2 size) {
    auto& r = root.rect();
    r.anchorMin = r.anchorMax = {0.5f, 0.5f};
    r.sizeDelta = size;
    auto* bg = root.AddComponent<engine::Image>();
    bg->color = kPanel;
    root.AddComponent<engine::Animator>()->AddDialogStates(kOpenCloseSeconds);
}

template <class D, class F>
void OnClick(engine::Button* button, D* dialog, F handler) {
    button->onClick.AddListener([d = engine::Ref<D>(dialog), handler] {
        if (d) (d.get()->*handler)();
    });
}

void BuildTwoButtons(GameObject& root, bool stacked) {
    Panel(root, stacked ? Vector2{720, 520} : Vector2{800, 440});
    auto* dialog = root.AddComponent<Dialog2Buttons>();
    dialog->txtTitle = Label(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 34,
                             engine::TextAnchor::UpperCenter);
    dialog->txtContent = Label(*Child(root, "Content", {0, 0.35f}, {1, 0.8f}, {0, 0}, {-60, 0}), 26,
                               engine::TextAnchor::UpperCenter);
    BuiltButton positive =
        stacked ? MakeButton(root, "ButtonPositive", {0.5f, 0}, {0, 170}, {480, 80})
                : MakeButton(root, "ButtonPositive", {0.5f, 0}, {170, 70}, {280, 80});
    BuiltButton negative =
        stacked ? MakeButton(root, "ButtonNegative", {0.5f, 0}, {0, 70}, {480, 80})
                : MakeButton(root, "ButtonNegative", {0.5f, 0}, {-170, 70}, {280, 80});
    BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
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
    return {
        "DialogConfirmation", [](GameObject& root) {
            Panel(root, {760, 420});
            auto* dialog = root.AddComponent<DialogConfirmation>();
            GameObject* header = Child(root, "Header", {0, 1}, {1, 1}, {0, -45}, {0, 90});
            header->AddComponent<engine::Image>()->color = {0.18f, 0.2f, 0.28f, 1};
            dialog->header = header;
            dialog->txtTitle = Label(*Child(*header, "Title", {0, 0}, {1, 1}), 34,
                                     engine::TextAnchor::MiddleCenter);
            dialog->txtContent =
                Label(*Child(root, "Content", {0, 0.3f}, {1, 0.75f}, {0, 0}, {-60, 0}), 26,
                      engine::TextAnchor::UpperCenter);
            BuiltButton ok = MakeButton(root, "ButtonOK", {0.5f, 0}, {0, 70}, {300, 80});
            dialog->btnOK = ok.object;
            dialog->txtPositiveButton = ok.label;
            OnClick(ok.button, dialog, &DialogConfirmation::OnButtonClicked);
            BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
            dialog->btnClose = close.object;
            close.button->onClick.AddListener([d = engine::Ref<DialogConfirmation>(dialog)] {
                if (d) d->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
            });
            close.object->SetActive(false);
        }};
}

engine::Prefab DialogTemplates::Loading() {
    return {
        "DialogLoading", [](GameObject& root) {
            Panel(root, {560, 360});
            auto* dialog = root.AddComponent<DialogLoading>();
            dialog->txtTitle = Label(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 30,
                                     engine::TextAnchor::UpperCenter);
            GameObject* spinner =
                Child(root, "Spinner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {96, 96});
            auto* image = spinner->AddComponent<engine::Image>();
            image->raycastTarget = false;
            auto* effect = spinner->AddComponent<LoadingEffect>();
            effect->_image = image;
            effect->_sprite = {SolidSprite("Spinner0", {1, 1, 1, 1}),
                               SolidSprite("Spinner1", {0.8f, 0.8f, 1, 1}),
                               SolidSprite("Spinner2", {0.6f, 0.6f, 1, 1})};
            BuiltButton cancel = MakeButton(root, "ButtonCancel", {0.5f, 0}, {0, 60}, {260, 70});
            dialog->txtButtonDone = cancel.label;
            OnClick(cancel.button, dialog, &DialogLoading::OnButtonClicked);
        }};
}

engine::Prefab DialogTemplates::SubscribeNews() {
    return {
        "DialogSubscribeNews", [](GameObject& root) {
            Panel(root, {760, 480});
            auto* dialog = root.AddComponent<DialogSubscribeNews>();
            GameObject* title = Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60});
            Label(*title, 34, engine::TextAnchor::UpperCenter, "_SUBSCRIBE_NEWS_TITLE");
            title->AddComponent<MyLocalization>()->typeText = TypeText::Upper;
            GameObject* content = Child(root, "Content", {0, 0.55f}, {1, 0.8f}, {0, 0}, {-60, 0});
            Label(*content, 24, engine::TextAnchor::UpperCenter, "_SUBSCRIBE_NEWS_CONTENT");
            content->AddComponent<MyLocalization>();
            GameObject* field =
                Child(root, "InputEmail", {0.5f, 0.45f}, {0.5f, 0.45f}, {0, 0}, {520, 60});
            field->AddComponent<engine::Image>()->color = {1, 1, 1, 0.15f};
            dialog->emailInputField = Label(*field, 26, engine::TextAnchor::MiddleLeft);
            dialog->txtError = Label(*Child(root, "Error", {0, 0.3f}, {1, 0.36f}), 22,
                                     engine::TextAnchor::MiddleCenter);
            BuiltButton ok =
                MakeButton(root, "ButtonOK", {0.5f, 0}, {0, 60}, {300, 80}, "_DIALOG_BUTTON_OK");
            ok.label->gameObject()->AddComponent<MyLocalization>();
            OnClick(ok.button, dialog, &DialogSubscribeNews::OnButtonOkClicked);
            BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
            OnClick(close.button, dialog, &DialogSubscribeNews::OnCloseAllDialog);
        }};
}

}  // namespace scenes
