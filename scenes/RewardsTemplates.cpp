/*
 * Builds the rewards dialog, the card it repeats and the character chooser, each as a prefab made
 * of a name and a build function. The rewards dialog receives the card as a template beside an
 * empty list, whereas the chooser creates its cards at once from KTR2Behaviour::CHARMAP and keeps
 * them hidden. The chooser is not referenced by the other templates; it is found through the
 * resource path set in Register, which therefore has to run before the path is loaded.
 */
#include "scenes/RewardsTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "scenes/TemplateKit.h"
#include "services/DialogChooseCharacter.h"
#include "services/DialogRewards.h"
#include "services/KTR2Behaviour.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

constexpr Color kCard{0.2f, 0.23f, 0.32f, 1};
constexpr Color kAccent{0.98f, 0.78f, 0.2f, 1};
constexpr Color kMuted{0.74f, 0.77f, 0.86f, 1};

// The round close button in a dialog's upper right corner.
BuiltButton CloseButton(GameObject& root) {
    // The centre lies 40 in from both edges and the button is 60 wide, which leaves a margin of
    // 10. No click is attached here, because each dialog passes the press to its own component.
    BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-40, -40}, {60, 60}, "\u00D7", 38);
    close.image->sprite = SolidSprite("CloseButton", Color::white(), 64, 100, true);
    close.image->color = {0.3f, 0.33f, 0.44f, 1};
    return close;
}

void BuildRewardRow(GameObject& root) {
    // Must stay equal to the cell size of the rewards dialog's grid; the inner offsets are laid
    // out for this size.
    root.rect().sizeDelta = {230, 270};
    GameObject* buttonObj = Child(root, "Button", {0, 0}, {1, 1});
    auto* face = buttonObj->AddComponent<engine::Image>();
    face->color = kCard;
    // The card gets no script and no click handler, and its picture and text stay empty. Whoever
    // creates a card from the template has to supply them.
    buttonObj->AddComponent<engine::Button>();
    auto* picture = Picture(*buttonObj, "Image", {0.5f, 1}, {0, -92}, {136, 136}, Color::white());
    picture->preserveAspect = true;
    Label(*Child(*buttonObj, "Text", {0, 0}, {1, 0}, {0, 92}, {-20, 56}), 24,
          TextAnchor::MiddleCenter);
    // What pressing it costs: a short video.
    GameObject* hint = Child(*buttonObj, "Watch", {0.5f, 0}, {0.5f, 0}, {0, 38}, {176, 40});
    hint->AddComponent<engine::Image>()->color = kAccent;
    // Keeps the strip from taking the press, so the whole card acts as one button.
    hint->GetComponent<engine::Image>()->raycastTarget = false;
    engine::Text* watch = LocalizedLabel(*Child(*hint, "Label", {0, 0}, {1, 1}), 19,
                                         TextAnchor::MiddleCenter, "_DIALOG_REWARDS_WATCH");
    watch->color = {0.14f, 0.1f, 0.04f, 1};
    watch->fontStyle = engine::FontStyle::Bold;
}

void BuildRewardsDialog(GameObject& root) {
    Panel(root, {640, 500});
    auto* dialog = root.AddComponent<DialogRewards>();
    // The card travels as a template, so the number of rewards is not fixed by this layout.
    dialog->rowTemplate = RewardsTemplates::RewardRow();
    UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -48}, {-160, 60}), 34,
                   TextAnchor::MiddleCenter, "_DIALOG_REWARDS_TITLE");
    engine::Text* sub =
        LocalizedLabel(*Child(root, "Subtitle", {0, 1}, {1, 1}, {0, -92}, {-80, 36}), 21,
                       TextAnchor::MiddleCenter, "_DIALOG_REWARDS_SUBTITLE");
    sub->color = kMuted;

    // Two cards need 2 x 230 + 30 = 490 of the 560 units; a third would bring the row to 750 and
    // run over the list's sides.
    GameObject* list = Child(root, "ListButtons", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -14}, {560, 270});
    auto* grid = list->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {230, 270};
    grid->spacing = {30, 0};
    grid->childAlignment = TextAnchor::MiddleCenter;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 1;
    dialog->listButtons = list;

    BuiltButton close = CloseButton(root);
    dialog->closeButton = close.button;
    OnClick(close.button, dialog, [](DialogRewards& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
    BuiltButton info =
        MakeButton(root, "ButtonInfo", {0.5f, 0}, {0, 46}, {240, 54}, "_DIALOG_REWARDS_NOTES", 22);
    info.image->color = {0.3f, 0.33f, 0.44f, 1};
    dialog->infoButton = info.button;
    OnClick(info.button, dialog, [](DialogRewards& d) { d.OnInfoClicked(); });
}

void BuildChooseCharacter(GameObject& root) {
    Panel(root, {860, 470});
    auto* dialog = root.AddComponent<DialogChooseCharacter>();
    UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -48}, {-160, 60}), 34,
                   TextAnchor::MiddleCenter, "_KTR2_CHOOSE_CHARACTER_TITLE");
    engine::Text* sub =
        LocalizedLabel(*Child(root, "Subtitle", {0, 1}, {1, 1}, {0, -92}, {-80, 36}), 21,
                       TextAnchor::MiddleCenter, "_KTR2_CHOOSE_CHARACTER_SUBTITLE");
    sub->color = kMuted;

    // Four cards fill the row exactly: 4 x 180 + 3 x 20 = 780. A fifth visible card would overrun
    // it.
    GameObject* row = Child(root, "Characters", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {780, 300});
    auto* grid = row->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = {180, 290};
    grid->spacing = {20, 0};
    grid->childAlignment = TextAnchor::MiddleCenter;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 1;
    int index = 0;
    // Two numbers are in play. The running index follows the order of CHARMAP and selects the
    // object name and the portrait, so the third entry loads "UI/Character_2"; the entry's own
    // value is what a click reports. Reordering the map thus pairs characters with other portraits
    // unless the image files are renumbered too.
    for (const auto& [value, name] : KTR2Behaviour::CHARMAP) {
        GameObject* card = Child(*row, "Character" + std::to_string(index), {0.5f, 0.5f},
                                 {0.5f, 0.5f}, {0, 0}, {180, 290});
        card->AddComponent<engine::Image>()->color = kCard;
        auto* button = card->AddComponent<engine::Button>();
        auto* portrait = Picture(*card, "Image", {0.5f, 1}, {0, -118}, {160, 192}, Color::white());
        portrait->sprite = engine::Sprite::Load("UI/Character_" + std::to_string(index));
        portrait->preserveAspect = true;
        Label(*Child(*card, "Name", {0, 0}, {1, 0}, {0, 42}, {-16, 48}), 26,
              TextAnchor::MiddleCenter, name)
            ->fontStyle = engine::FontStyle::Bold;
        // Copied into the handler because the click comes long after the loop has ended.
        const int v = value;
        OnClick(button, dialog, [v](DialogChooseCharacter& d) { d.OnCharacterClicked(v); });
        card->SetActive(false);  // the dialog shows the characters not played now
        // Buttons are appended in map order, hidden cards included, so a position in Chars
        // corresponds to the index used for the portrait.
        dialog->Chars.emplace_back(button);
        ++index;
    }
    BuiltButton close = CloseButton(root);
    OnClick(close.button, dialog, [](DialogChooseCharacter& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

}  // namespace

engine::Prefab RewardsTemplates::RewardsDialog() {
    return {"DialogRewards", &BuildRewardsDialog};
}

engine::Prefab RewardsTemplates::RewardRow() {
    return {"RewardRow", &BuildRewardRow};
}

engine::Prefab RewardsTemplates::ChooseCharacterDialog() {
    return {"DialogChooseCharacter", &BuildChooseCharacter};
}

// Registers the template, not a finished dialog; BuildChooseCharacter runs when an instance is
// made.
void RewardsTemplates::Register() {
    engine::Prefabs::Register("UI/DialogChooseCharacter", ChooseCharacterDialog());
}

}  // namespace scenes
