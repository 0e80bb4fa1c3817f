/*
 * Builds the templates of the general dialogs: two-button questions, a confirmation, a loading
 * notice and the news subscription form. Each public method returns a prefab made of a name and a
 * builder; the builder sizes the panel, adds the dialog component, creates the children, and then
 * stores pointers to them in the component's fields and connects the clicks to its handlers. The
 * component must exist before the clicks are connected, since they are bound to it. The two
 * question layouts share one builder, and the subscription form adds its own check rows and an
 * explicit path for keyboard and pad focus.
 */
#include "scenes/DialogTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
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

// The stacked flag changes only the panel size and the buttons' places and widths. Child names,
// fields and handlers are the same in both layouts, so Dialog2Buttons needs no knowledge of which
// one it runs on.
void BuildTwoButtons(GameObject& root, bool stacked) {
    // Vector2 is spelled out because a bare braced list cannot be an operand of the conditional
    // operator.
    Panel(root, stacked ? Vector2{720, 520} : Vector2{800, 440});
    auto* dialog = root.AddComponent<Dialog2Buttons>();
    dialog->txtTitle = Label(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 34,
                             engine::TextAnchor::UpperCenter);
    // The vertical anchors are fractions of the panel, so the text area grows with it: 154 to 352
    // of the 440 high panel, 182 to 416 of the 520 high one.
    dialog->txtContent = Label(*Child(root, "Content", {0, 0.35f}, {1, 0.8f}, {0, 0}, {-60, 0}), 26,
                               engine::TextAnchor::UpperCenter);
    // Stacked, the centres are 100 apart and the buttons 80 high, which leaves a gap of 20. Side
    // by side, the centres are 340 apart and the buttons 280 wide, which leaves 60. The positive
    // button is the upper or the right one.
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
    // The order is red at 0, green at 1 and blue at 2; code that picks a background by index
    // depends on it.
    dialog->backgroundSprites = {SolidSprite("ButtonRed", {0.8f, 0.2f, 0.2f, 1}),
                                 SolidSprite("ButtonGreen", {0.2f, 0.7f, 0.3f, 1}),
                                 SolidSprite("ButtonBlue", {0.2f, 0.4f, 0.9f, 1})};
    OnClick(positive.button, dialog, &Dialog2Buttons::OnButtonYesClicked);
    OnClick(negative.button, dialog, &Dialog2Buttons::OnButtonNoClicked);
    // The X has a handler of its own, so closing the dialog this way does not pass through
    // OnButtonNoClicked.
    OnClick(close.button, dialog, &Dialog2Buttons::OnCloseAllDialog);
}

// A square box with its tick (hidden until the box is ticked) and a text to its right.
struct CheckRow {
    // Box and text are separate buttons so that the caller can give them different actions: a
    // policy text opens the policy while its box toggles the agreement. The pointers refer to
    // components in the built tree and own nothing.
    engine::Button* box;
    GameObject* tick;
    engine::Text* text;
    engine::Button* textButton;
};

// Builds one row at height y above the panel's bottom and returns its parts unwired. The caller
// connects both buttons and hands the tick to the dialog, which controls it from then on.
CheckRow BuildCheckRow(GameObject& root, const std::string& name, float y, int fontSize) {
    GameObject* row = Child(root, name, {0, 0}, {1, 0}, {0, y}, {-80, 56});
    BuiltButton box = MakeButton(*row, "Box", {0, 0.5f}, {26, 0}, {44, 44}, "", kButtonFont);
    box.image->color = {1, 1, 1, 0.9f};
    GameObject* tick = Child(*box.object, "Tick", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {28, 28});
    auto* mark = tick->AddComponent<engine::Image>();
    mark->color = {0.2f, 0.7f, 0.3f, 1};
    // Lets a click on the tick fall through to the box underneath, so a ticked box can be clicked
    // anywhere.
    mark->raycastTarget = false;
    // The shift of 34 together with 68 less width moves only the left edge: it starts 68 into the
    // row, 20 past the box, which ends at 48, while the right edge stays at the row's end.
    GameObject* label = Child(*row, "Text", {0, 0}, {1, 1}, {34, 0}, {-68, 0});
    // The button shares its object with the text, so the text itself is the area to press.
    auto* press = label->AddComponent<engine::Button>();
    engine::Text* text = Label(*label, fontSize, engine::TextAnchor::MiddleLeft);
    text->richText = true;
    return {box.button, tick, text, press};
}

void BuildSubscribeNews(GameObject& root) {
    Panel(root, {820, 680});
    auto* dialog = root.AddComponent<DialogSubscribeNews>();
    dialog->txtTitle = Label(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-40, 60}), 34,
                             engine::TextAnchor::UpperCenter);
    dialog->txtContent = Label(*Child(root, "Content", {0, 1}, {1, 1}, {0, -130}, {-80, 90}), 24,
                               engine::TextAnchor::UpperCenter);

    GameObject* field = Child(root, "InputEmail", {0.5f, 1}, {0.5f, 1}, {0, -225}, {600, 64});
    field->AddComponent<engine::Image>()->color = {1, 1, 1, 0.15f};
    auto* input = field->AddComponent<engine::InputField>();
    input->characterLimit = 254;
    // The typed text and the placeholder use the same rectangle, so the hint sits exactly where
    // typing begins. Taking 32 off the width leaves a margin of 16 on both sides, 568 of the
    // field's 600.
    input->textComponent = Label(*Child(*field, "Text", {0, 0}, {1, 1}, {0, 0}, {-32, 0}), 26,
                                 engine::TextAnchor::MiddleLeft);
    engine::Text* placeholder =
        Label(*Child(*field, "Placeholder", {0, 0}, {1, 1}, {0, 0}, {-32, 0}), 26,
              engine::TextAnchor::MiddleLeft);
    placeholder->color = {1, 1, 1, 0.45f};
    input->placeholder = placeholder;
    dialog->emailInputField = input;
    // The placeholder is given to both: the input field uses it as its empty-state hint, and the
    // dialog needs its own pointer to reach the text.
    dialog->txtEmailPlaceholder = placeholder;
    dialog->txtError = Label(*Child(root, "Error", {0, 1}, {1, 1}, {0, -285}, {-40, 36}), 22,
                             engine::TextAnchor::MiddleCenter);
    dialog->txtError->color = {1, 0.45f, 0.4f, 1};

    // The three rows sit at 330, 266 and 202. Steps of 64 with rows 56 high leave gaps of 8, so a
    // further row needs another 64 units above the buttons.
    CheckRow first = BuildCheckRow(root, "PrivacyPolicy1", 330, 22);
    dialog->privacyPolicy1AgreementCheck = first.tick;
    dialog->txtPrivacyPolicy_1 = first.text;
    OnClick(first.box, dialog, &DialogSubscribeNews::OnPrivacyPolicy1AgreementCheckBoxClicked);
    OnClick(first.textButton, dialog,
            [](DialogSubscribeNews& d) { d.OnButtonShowPrivacyPolicyClicked(""); });
    CheckRow second = BuildCheckRow(root, "PrivacyPolicy2", 266, 22);
    dialog->privacyPolicy2AgreementCheck = second.tick;
    dialog->txtPrivacyPolicy_2 = second.text;
    OnClick(second.box, dialog, &DialogSubscribeNews::OnPrivacyPolicy2AgreementCheckBoxClicked);
    OnClick(second.textButton, dialog,
            [](DialogSubscribeNews& d) { d.OnButtonShowPrivacyPolicyClicked(""); });
    CheckRow hide = BuildCheckRow(root, "DoNotShowAgain", 202, 22);
    dialog->doNotShowThisAgainCheck = hide.tick;
    // The dialog gets no pointer to this text, unlike the two policy texts, so it has to be filled
    // here, in the language in effect when the builder runs.
    hide.text->text = MyLocalizationManager::LoadKey("_SUBSCRIBE_NEWS_DO_NOT_SHOW_AGAIN");
    OnClick(hide.box, dialog, &DialogSubscribeNews::OnDoNotShowThisAgainCheckBoxClicked);
    // There is no policy to open behind this text, so it toggles the same option as its box and
    // simply widens the target.
    OnClick(hide.textButton, dialog, &DialogSubscribeNews::OnDoNotShowThisAgainCheckBoxClicked);

    BuiltButton ok = MakeButton(root, "ButtonOK", {0.5f, 0}, {150, 80}, {260, 80},
                                "_DIALOG_BUTTON_OK", kButtonFont);
    dialog->okButton = ok.button;
    OnClick(ok.button, dialog, &DialogSubscribeNews::OnButtonOkClicked);
    BuiltButton disagree =
        MakeButton(root, "ButtonDisagree", {0.5f, 0}, {-150, 80}, {260, 80}, "", kButtonFont);
    disagree.image->color = kRow;
    dialog->txtDisagree = disagree.label;
    // Disagreeing and pressing the X share one handler, so both leave the form in the same way.
    OnClick(disagree.button, dialog, &DialogSubscribeNews::OnCloseAllDialog);
    BuiltButton close =
        MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X", kButtonFont);
    OnClick(close.button, dialog, &DialogSubscribeNews::OnCloseAllDialog);

    // Keys and pads go down the column: the field, the three boxes, then the two buttons. The
    // agreement texts are for pointers only.
    for (engine::Button* text : {first.textButton, second.textButton, hide.textButton})
        text->navigation.mode = engine::Navigation::Mode::None;
    // Replaces the control's whole navigation with explicit neighbours. A null neighbour means
    // that focus stays put in that direction. Links are one-way, so a new control must be entered
    // in its neighbours' links as well as in its own.
    auto link = [](engine::Selectable* s, engine::Selectable* up, engine::Selectable* down,
                   engine::Selectable* left, engine::Selectable* right) {
        engine::Navigation nav;
        nav.mode = engine::Navigation::Mode::Explicit;
        nav.selectOnUp = engine::Ref<engine::Selectable>(up);
        nav.selectOnDown = engine::Ref<engine::Selectable>(down);
        nav.selectOnLeft = engine::Ref<engine::Selectable>(left);
        nav.selectOnRight = engine::Ref<engine::Selectable>(right);
        s->navigation = nav;
    };
    // From the field, four presses of Down pass the three boxes and land on OK. Left and right
    // then switch between OK and Disagree, matching their places on screen, and Up from either
    // returns to the last box. The X is reached by Up from the field; the path does not wrap round
    // at its ends.
    link(input, close.button, first.box, nullptr, nullptr);
    link(first.box, input, second.box, nullptr, nullptr);
    link(second.box, first.box, hide.box, nullptr, nullptr);
    link(hide.box, second.box, ok.button, nullptr, nullptr);
    link(ok.button, hide.box, nullptr, disagree.button, nullptr);
    link(disagree.button, hide.box, nullptr, nullptr, ok.button);
    link(close.button, nullptr, input, nullptr, nullptr);
}

}  // namespace

engine::Prefab DialogTemplates::TwoButtons() {
    return {"Dialog2Buttons", [](GameObject& root) { BuildTwoButtons(root, false); }};
}

// Same component and handlers as TwoButtons under another prefab name, with the wide buttons one
// above the other, which leaves room for longer labels.
engine::Prefab DialogTemplates::TwoOptions() {
    return {"Dialog2Options", [](GameObject& root) { BuildTwoButtons(root, true); }};
}

engine::Prefab DialogTemplates::Confirmation() {
    return {"DialogConfirmation", [](GameObject& root) {
                Panel(root, {760, 420});
                auto* dialog = root.AddComponent<DialogConfirmation>();
                // Centred 45 below the top and 90 high, the header bar lies flush with the panel's
                // upper edge and spans its full width.
                GameObject* header = Child(root, "Header", {0, 1}, {1, 1}, {0, -45}, {0, 90});
                header->AddComponent<engine::Image>()->color = kRow;
                dialog->header = header;
                dialog->txtTitle = Label(*Child(*header, "Title", {0, 0}, {1, 1}), 34,
                                         engine::TextAnchor::MiddleCenter);
                // On the 420 high panel the text runs from 126 to 315, between the button's top at
                // 110 and the header's lower edge at 330.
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
                // A lambda is used because the handler takes an action string; it reports the
                // close action, which tells this exit apart from the OK button.
                OnClick(close.button, dialog, [](DialogConfirmation& d) {
                    d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
                });
                // Hidden by default. The click is already connected and btnClose keeps the object,
                // so activating it is all that is needed to offer the X.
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
                // The spinner is only decoration and must not take pointer input.
                image->raycastTarget = false;
                auto* effect = spinner->AddComponent<LoadingEffect>();
                effect->_image = image;
                effect->_sprite = {SolidSprite("Spinner0", {1, 1, 1, 1}),
                                   SolidSprite("Spinner1", {0.8f, 0.8f, 1, 1}),
                                   SolidSprite("Spinner2", {0.6f, 0.6f, 1, 1})};
                BuiltButton cancel = MakeButton(root, "ButtonCancel", {0.5f, 0}, {0, 60}, {260, 70},
                                                "", kButtonFont);
                // The dialog knows the label of ButtonCancel as txtButtonDone; the two names refer
                // to the same button.
                dialog->txtButtonDone = cancel.label;
                OnClick(cancel.button, dialog, &DialogLoading::OnButtonClicked);
            }};
}

engine::Prefab DialogTemplates::SubscribeNews() {
    return {"DialogSubscribeNews", [](GameObject& root) { BuildSubscribeNews(root); }};
}

}  // namespace scenes
