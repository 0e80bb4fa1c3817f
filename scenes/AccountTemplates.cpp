/*
 * Builds the leaderboard dialog, the social dialog, their rows and the two sign-in buttons in
 * code. Each AccountTemplates method pairs a name with a build function, which receives the root
 * object, adds the controller component, creates the children and stores pointers to them in the
 * controller's fields. The dialogs get their list rows as templates, not as built objects, and
 * both kinds of row share one label layout.
 */
#include "scenes/AccountTemplates.h"

#include <memory>
#include <string>
#include <vector>

#include "backend/DialogLeaderBoards.h"
#include "backend/DialogSocial.h"
#include "backend/GameCenterSignIn.h"
#include "backend/GoogleSignIn.h"
#include "backend/LeaderboardUserController.h"
#include "backend/PlayerLeaderboards.h"
#include "backend/TapButtonController.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vector2;
using namespace kit;

const engine::Color kOff{0.3f, 0.32f, 0.4f, 1};

// A tab's pictures: off, then on.
std::vector<std::shared_ptr<engine::Sprite>> TwoStates(const std::string& name) {
    // For "Day" this yields "DayOff" at index 0 and "DayOn" at index 1.
    return {SolidSprite(name + "Off", kOff), SolidSprite(name + "On", kButton)};
}

// A scroll view whose content lists its children top down, one a row.
GameObject* ScrollList(GameObject& parent, const std::string& contentName, Vector2 anchorMin,
                       Vector2 anchorMax, float rowHeight, engine::ScrollRect** scrollOut) {
    GameObject* scroll = Child(parent, "Scroll", anchorMin, anchorMax, {0, 0}, {-40, 0});
    scroll->AddComponent<engine::Image>()->color = {0, 0, 0, 0.2f};
    scroll->AddComponent<engine::RectMask2D>();
    auto* scrollRect = scroll->AddComponent<engine::ScrollRect>();
    scrollRect->horizontal = false;
    GameObject* content = Child(*scroll, contentName, {0, 1}, {1, 1}, {0, 0}, {0, 0});
    // Anchored and pivoted at the top edge, the content grows downward when its height changes, so
    // the first row keeps its place.
    content->rect().pivot = {0.5f, 1};
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    // The cell must agree with the size RowLabels gives a row: 600 wide here, and 56 high, which
    // both dialogs pass as rowHeight.
    grid->cellSize = {600, rowHeight};
    grid->spacing = {0, 6};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    grid->childAlignment = engine::TextAnchor::UpperCenter;
    scrollRect->content = content;
    // BuildSocial passes null because it needs only the content object.
    if (scrollOut) *scrollOut = scrollRect;
    return content;
}

// The three texts of a leaderboard row.
struct RowTexts {
    engine::Text* rank;
    engine::Text* name;
    engine::Text* score;
};

// Sizes and colours the row itself, then splits its width by anchors into 15% rank, 55% name and
// 30% score: 90, 330 and 180 of the 600 units.
RowTexts RowLabels(GameObject& row) {
    auto& r = row.rect();
    r.sizeDelta = {600, 56};
    row.AddComponent<engine::Image>()->color = kRow;
    // Braced initialisation runs left to right, so the children are created in this order and land
    // in the matching fields of RowTexts.
    return {Label(*Child(row, "Rank", {0, 0}, {0.15f, 1}), 24, engine::TextAnchor::MiddleCenter),
            Label(*Child(row, "Name", {0.15f, 0}, {0.7f, 1}), 24, engine::TextAnchor::MiddleLeft),
            Label(*Child(row, "Score", {0.7f, 0}, {1, 1}), 24, engine::TextAnchor::MiddleRight)};
}

// Serves both as the list's row template and, called directly on "MyInfo", as the player's own
// row, so a change here alters both.
void FillLeaderboardRow(GameObject& row) {
    RowTexts t = RowLabels(row);
    auto* info = row.AddComponent<PlayerLeaderboards>();
    info->textRank = t.rank;
    info->textName = t.name;
    info->textScore = t.score;
}

void BuildLeaderBoards(GameObject& root) {
    Panel(root, {760, 660});
    auto* dialog = root.AddComponent<DialogLeaderBoards>();
    LocalizedLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -36}, {-40, 50}), 32,
                   engine::TextAnchor::UpperCenter, "_LEADERBOARD_TITLE");

    dialog->mGlobalSprite = TwoStates("Global");
    dialog->mFriendSprite = TwoStates("Friend");
    dialog->mDayActiveSprite = TwoStates("Day");

    // Both backgrounds cover the same area. They are created before the tabs and the list, which
    // puts them earlier among the siblings and so behind those.
    GameObject* bgGlobal = Child(root, "BgGlobal", {0, 0}, {1, 1}, {0, -40}, {-20, -120});
    bgGlobal->AddComponent<engine::Image>()->color = {0.15f, 0.2f, 0.35f, 1};
    GameObject* bgFriend = Child(root, "BgFriend", {0, 0}, {1, 1}, {0, -40}, {-20, -120});
    bgFriend->AddComponent<engine::Image>()->color = {0.2f, 0.15f, 0.35f, 1};
    dialog->bgFakeGlobal = bgGlobal;
    dialog->bgFakeFriend = bgFriend;

    GameObject* tabs = Child(root, "Tabs", {0, 1}, {1, 1}, {0, -90}, {0, 50});
    BuiltButton globals =
        MakeButton(*tabs, "Globals", {0.5f, 0.5f}, {-110, 0}, {210, 48}, "_LEADERBOARD_GLOBAL");
    BuiltButton friends =
        MakeButton(*tabs, "Friends", {0.5f, 0.5f}, {110, 0}, {210, 48}, "_LEADERBOARD_FRIENDS");
    // Unlike "ButtonTop" and "ButtonDone", the board and time tabs get no click handler here, only
    // a field on the dialog.
    dialog->btnGlobals = globals.button;
    dialog->btnFriends = friends.button;

    GameObject* timeTabs = Child(root, "TimeTabs", {0, 1}, {1, 1}, {0, -146}, {0, 44});
    dialog->btnToday =
        MakeButton(*timeTabs, "Today", {0.5f, 0.5f}, {-200, 0}, {190, 42}, "_LEADERBOARD_TODAY")
            .button;
    dialog->btnThisWeek =
        MakeButton(*timeTabs, "ThisWeek", {0.5f, 0.5f}, {0, 0}, {190, 42}, "_LEADERBOARD_THIS_WEEK")
            .button;
    dialog->btnAllTIme =
        MakeButton(*timeTabs, "AllTime", {0.5f, 0.5f}, {200, 0}, {190, 42}, "_LEADERBOARD_ALL_TIME")
            .button;

    engine::ScrollRect* scroll = nullptr;
    // The band from 0.26 to 0.74 fits between the neighbours. On the 660-high panel it runs from
    // about 172 to 488; with centred pivots "MyInfo" ends at 140 + 28 = 168 below it and the time
    // tabs start at 660 - 146 - 22 = 492 above it. Moving one of them means checking these sums
    // again.
    GameObject* list = ScrollList(root, "List", {0, 0.26f}, {1, 0.74f}, 56, &scroll);
    dialog->obList = list;
    dialog->scroolRect = scroll;
    // Only the recipe for a row is stored; the list starts without rows.
    dialog->playerRowTemplate = AccountTemplates::LeaderBoardRow();

    GameObject* mine = Child(root, "MyInfo", {0.5f, 0}, {0.5f, 0}, {0, 140}, {600, 56});
    FillLeaderboardRow(*mine);
    // Built complete but inactive, so an empty own row does not show before it is filled and
    // activated.
    mine->SetActive(false);
    dialog->myInfo = mine;

    GameObject* loading = Child(root, "Loading", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
    loading->AddComponent<engine::Image>()->color = {1, 1, 1, 0.8f};
    // Left active, unlike "MyInfo", so the icon is there from the moment the dialog is built.
    dialog->obIconLoading = loading;

    BuiltButton top =
        MakeButton(root, "ButtonTop", {1, 0}, {-80, 60}, {100, 60}, "_LEADERBOARD_TOP");
    OnClick(top.button, dialog, &DialogLeaderBoards::OnGoToTopRankClick);
    BuiltButton done =
        MakeButton(root, "ButtonDone", {0.5f, 0}, {0, 60}, {260, 70}, "_DIALOG_BUTTON_OK");
    // The lambda supplies the action argument that a plain member pointer could not carry.
    OnClick(done.button, dialog,
            [](DialogLeaderBoards& d) { d.OnDoneClicked(BaseGameDialog::BUTTON_ACTION_CLOSE); });
    dialog->btnDone = done.button;
}

void FillSocialRow(GameObject& row) {
    RowTexts t = RowLabels(row);
    auto* controller = row.AddComponent<LeaderboardUserController>();
    // Each label gets its own yellow outline, switched off, so highlighting a row later only means
    // enabling components that already exist.
    for (engine::Text* text : {t.rank, t.name, t.score}) {
        auto* outline = text->gameObject()->AddComponent<engine::Outline>();
        outline->effectColor = {1, 0.92f, 0.016f, 1};
        outline->SetEnabled(false);
    }
    controller->mRankText = t.rank;
    controller->mNameText = t.name;
    controller->mScoreText = t.score;
}

// Makes a button that carries its own controller and both looks; the click goes to that
// controller, not to the dialog.
TapButtonController* Tab(GameObject& parent, const std::string& name, Vector2 pos,
                         const std::string& labelKey) {
    BuiltButton b = MakeButton(parent, name, {0.5f, 0.5f}, pos, {220, 50}, labelKey);
    auto* tab = b.object->AddComponent<TapButtonController>();
    // The active look is a strip along the bottom tenth of the button, 5 of its 50 units; the
    // inactive look is a dark film over all of it.
    GameObject* active = Child(*b.object, "Active", {0, 0}, {1, 0.1f});
    active->AddComponent<engine::Image>()->color = {1, 0.92f, 0.016f, 1};
    GameObject* inactive = Child(*b.object, "Inactive", {0, 0}, {1, 1});
    inactive->AddComponent<engine::Image>()->color = {0, 0, 0, 0.35f};
    tab->mActiveObj = active;
    tab->mInActiveObj = inactive;
    OnClick(b.button, tab, &TapButtonController::OnTapClicked);
    return tab;
}

void BuildSocial(GameObject& root) {
    Panel(root, {760, 640});
    auto* dialog = root.AddComponent<DialogSocial>();
    GameObject* tabs = Child(root, "Tabs", {0, 1}, {1, 1}, {0, -50}, {0, 54});
    dialog->mGlobalTap = Tab(*tabs, "Global", {-120, 0}, "_LEADERBOARD_GLOBAL");
    dialog->mFriendTap = Tab(*tabs, "Friend", {120, 0}, "_LEADERBOARD_FRIENDS");
    // On the 640-high panel the list runs from 128 to 544, above the invite button's top at 95 and
    // below the tabs' lower edge at 563.
    dialog->mLeaderBoardContentTf = ScrollList(root, "Content", {0, 0.2f}, {1, 0.85f}, 56, nullptr);
    dialog->LeaderboardTemplate = AccountTemplates::SocialRow();
    BuiltButton invite =
        MakeButton(root, "ButtonInvite", {0.5f, 0}, {0, 60}, {260, 70}, "_SOCIAL_INVITE");
    OnClick(invite.button, dialog, &DialogSocial::OnInviteClicked);
    BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
    OnClick(close.button, dialog, [](DialogSocial& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

template <class B>
void BuildSignInButton(GameObject& root, const std::string& spriteName) {
    // B can be any component with the fields image, text, signedObj and colorStates and an
    // OnButtonClick that takes a bool; a new sign-in type must offer the same names.
    auto& r = root.rect();
    r.sizeDelta = {360, 72};
    auto* image = root.AddComponent<engine::Image>();
    image->color = kButton;
    auto* button = root.AddComponent<engine::Button>();
    auto* signIn = root.AddComponent<B>();
    signIn->image = image;
    signIn->text =
        Label(*Child(root, "Label", {0, 0}, {1, 1}), 24, engine::TextAnchor::MiddleCenter);
    GameObject* mark = Child(root, "Signed", {0, 0.5f}, {0, 0.5f}, {36, 0}, {40, 40});
    mark->AddComponent<engine::Image>()->color = {0.2f, 0.8f, 0.3f, 1};
    // The mark starts hidden, so a new button looks signed out until its component says otherwise.
    mark->SetActive(false);
    signIn->signedObj = mark;
    // Order matters: signed out is index 0, signed in is index 1.
    signIn->colorStates = {SolidSprite(spriteName + "SignedOut", kOff),
                           SolidSprite(spriteName + "SignedIn", {0.2f, 0.6f, 0.3f, 1})};
    OnClick(button, signIn, [](B& b) { b.OnButtonClick(true); });
}

}  // namespace

engine::Prefab AccountTemplates::LeaderBoards() {
    return {"DialogLeaderBoards", &BuildLeaderBoards};
}

engine::Prefab AccountTemplates::LeaderBoardRow() {
    return {"PlayerRow", &FillLeaderboardRow};
}

engine::Prefab AccountTemplates::Social() {
    return {"DialogSocial", &BuildSocial};
}

engine::Prefab AccountTemplates::SocialRow() {
    return {"SocialRow", &FillSocialRow};
}

engine::Prefab AccountTemplates::GoogleSignInButton() {
    // A prefab's builder takes only the root, so the lambda adds the sprite name that
    // BuildSignInButton also needs.
    return {"GoogleSignIn",
            [](GameObject& root) { BuildSignInButton<GoogleSignIn>(root, "Google"); }};
}

engine::Prefab AccountTemplates::GameCenterSignInButton() {
    return {"GameCenterSignIn",
            [](GameObject& root) { BuildSignInButton<GameCenterSignIn>(root, "GameCenter"); }};
}

}  // namespace scenes
