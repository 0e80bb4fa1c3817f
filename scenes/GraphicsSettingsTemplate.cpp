#include "scenes/GraphicsSettingsTemplate.h"

#include <string>

#include "emulation/DialogGraphicsSettings.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/MyLocalization.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr float kOpenCloseSeconds = 0.25f;
const Color kPanel{0.12f, 0.13f, 0.18f, 1};
const Color kButton{0.25f, 0.45f, 0.85f, 1};

GameObject* Child(GameObject& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                  Vector2 pos, Vector2 size) {
    GameObject* obj = GameObject::Create(name, &parent);
    auto& r = obj->rect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return obj;
}

engine::Text* Label(GameObject& obj, int fontSize, const std::string& text = "") {
    auto* t = obj.AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->color = Color::white();
    t->raycastTarget = false;
    t->text = text;
    return t;
}

struct BuiltButton {
    engine::Button* button;
    engine::Text* label;
};

BuiltButton MakeButton(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 pos,
                       Vector2 size, const std::string& text = "") {
    GameObject* obj = Child(parent, name, anchor, anchor, pos, size);
    obj->AddComponent<engine::Image>()->color = kButton;
    auto* button = obj->AddComponent<engine::Button>();
    auto* label = Label(*Child(*obj, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}), 28, text);
    return {button, label};
}

void Build(GameObject& root) {
    auto& r = root.rect();
    r.anchorMin = r.anchorMax = {0.5f, 0.5f};
    r.sizeDelta = {720, 420};
    root.AddComponent<engine::Image>()->color = kPanel;
    root.AddComponent<engine::Animator>()->AddDialogStates(kOpenCloseSeconds);
    auto* dialog = root.AddComponent<DialogGraphicsSettings>();

    GameObject* title = Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60});
    Label(*title, 34, "_SETTINGS_GRAPHICS");
    title->AddComponent<MyLocalization>()->typeText = TypeText::Upper;

    BuiltButton filter = MakeButton(root, "ButtonFilter", {0.5f, 0.5f}, {0, 20}, {520, 80});
    BuiltButton pixel = MakeButton(root, "ButtonPixelPerfect", {0.5f, 0.5f}, {0, -90}, {520, 80});
    BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
    dialog->mTxtGraphicFilter = filter.label;
    dialog->mTxtPixelPerfect = pixel.label;

    auto self = engine::Ref<DialogGraphicsSettings>(dialog);
    filter.button->onClick.AddListener([self] {
        if (self) self->OnFilterOptionPressed();
    });
    pixel.button->onClick.AddListener([self] {
        if (self) self->OnPixelPerfectPressed();
    });
    close.button->onClick.AddListener([self] {
        if (self) self->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

}  // namespace

engine::Prefab GraphicsSettingsTemplate() {
    return {"DialogGraphicsSettings", &Build};
}

}  // namespace scenes
