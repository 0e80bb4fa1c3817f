/*
 * Builds the two-player dialogs from code and offers them as prefabs, each a name paired with a
 * builder function. A builder sizes the panel, adds the dialog component to the root, creates the
 * children and stores in the component those it has to work with, then connects clicks to the
 * component's methods. The templates form a chain: the type selection carries the menu's template,
 * and the menu carries those for create/join and quick join. The menu and the create/join dialog
 * also receive the same network object, which passes their calls to the emulator core.
 */
#include "scenes/MultiplayerTemplates.h"

#include <string>

#include "emulation/session/TolvoMarquel.h"
#include "engine/core/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/MyAssetManager.h"
#include "frontend/DiaLogCreateJoinHost.h"
#include "frontend/DialogMultiHowTo.h"
#include "frontend/DialogMultiplayer.h"
#include "frontend/DialogMutiplayerTypeSelection.h"
#include "frontend/DialogQuickJoinRoom.h"
#include "frontend/ILocalNetworkCore.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using namespace kit;

constexpr Vector2 kCentre{0.5f, 0.5f};
constexpr Color kCodeColor{1.0f, 0.894f, 0, 1};
constexpr Color kHint{0.78f, 0.8f, 0.86f, 1};
constexpr Color kFieldColor{0.07f, 0.08f, 0.11f, 1};
constexpr Color kQuickColor{0.16f, 0.6f, 0.36f, 1};
constexpr Color kCreateColor{0.25f, 0.45f, 0.85f, 1};
constexpr Color kJoinColor{0.85f, 0.5f, 0.16f, 1};
constexpr Color kLocalCreateColor{0.2f, 0.52f, 0.75f, 1};
constexpr Color kLocalJoinColor{0.62f, 0.36f, 0.8f, 1};

// An adapter with no fields of its own: it turns virtual calls into static TolvoMarquel calls, so
// dialogs depend only on the interface. Integer results become bool by comparison with zero, and
// bool arguments become 1 or 0.
class MorvathLocalNetwork : public ILocalNetworkCore {
public:
    uint32_t CreateServer(const std::string& host, uint32_t port) override {
        // The character pointer belongs to the caller's string and is good only while that string
        // lives unchanged. The result is handed back as it is, not reduced to a bool as in
        // CreateClient, which takes its host as a number instead of text.
        return TolvoMarquel::CreateServerMorvath(host.c_str(), port);
    }
    bool CreateClient(uint32_t host, uint32_t port) override {
        return TolvoMarquel::CreateClientMorvath(host, port) != 0;
    }
    bool IsClientConnected() override { return TolvoMarquel::IsClientConnectedMorvath() != 0; }
    bool IsClientConnectedtoServer() override {
        return TolvoMarquel::IsClientConnectedtoServerMorvath() != 0;
    }
    void WaitingForClientConnected() override { TolvoMarquel::WaitingForClientConnectedMorvath(); }
    void ForcedOnlineThreadUpdate(bool enable) override {
        TolvoMarquel::ForcedOnlineThreadUpdateMorvath(enable ? 1 : 0);
    }
    void SetEmulatorForMultiPlayer() override { TolvoMarquel::SetEmulatorForMultiPlayerMorvath(); }
    void DestroyedClientServer() override { TolvoMarquel::DestroyedClientServerMorvath(); }
};

engine::Text* Title(GameObject& root, const std::string& key) {
    // The -160 leaves 80 free at each side. The close button reaches 64 in from the right edge
    // (centre at 36, half width 28), so a full-width title still clears it by 16.
    return UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -48}, {-160, 56}), 32,
                          TextAnchor::MiddleCenter, key);
}

BuiltButton CloseButton(GameObject& root) {
    // Only places the button; the caller must connect its click, as the dialog type differs from
    // one builder to the next.
    return MakeButton(root, "ButtonClose", {1, 1}, {-36, -36}, {56, 56}, "X");
}

// A dimmed cover with a label, shown while a request or connection is pending.
GameObject* Loading(GameObject& root) {
    // Callers create the cover as their last child, so it lies over the controls made before it.
    // It stays hidden until the dialog that stores the returned object shows it.
    GameObject* cover = Child(root, "Loading", {0, 0}, {1, 1});
    auto* image = cover->AddComponent<engine::Image>();
    image->color = {0, 0, 0, 0.6f};
    LocalizedLabel(*Child(*cover, "Label", {0, 0}, {1, 1}), 30, TextAnchor::MiddleCenter,
                   "_MULTI_CONNECTING");
    cover->SetActive(false);
    return cover;
}

// A menu button in a list cell: background, icon and label.
BuiltButton MenuButton(GameObject& list, const std::string& cell, const std::string& name) {
    // The holder is the cell that the list's grid sizes and positions. The button sits inside and
    // follows it, so the button's own rectangle is left alone by the layout.
    GameObject* holder = Child(list, cell, {0, 1}, {0, 1});
    BuiltButton b = MakeButton(*holder, name, {0, 0}, {0, 0}, {0, 0});
    b.image->color = {1, 1, 1, 1};  // the look's sprite carries the colour
    // MakeButton takes a single anchor point, so the button starts with no size in a corner and is
    // then opened out to the cell's corners. In a 460 by 96 cell it becomes 460 by 96.
    b.object->rect().anchorMin = {0, 0};
    b.object->rect().anchorMax = {1, 1};
    b.object->rect().sizeDelta = {0, 0};
    GameObject* icon = Child(*b.object, "Image", {0, 0.5f}, {0, 0.5f}, {52, 0}, {52, 52});
    // The icon lies on the button, so it must not catch the pointer hits meant for it.
    icon->AddComponent<engine::Image>()->raycastTarget = false;
    // No text key was given, so the button may come without a label. Both branches end with the
    // same rectangle: in a 460 wide cell the label runs from 90 to 430, which leaves 12 after the
    // icon's right edge at 78.
    if (b.label) {
        b.label->gameObject()->rect().anchorMin = {0, 0};
        b.label->gameObject()->rect().anchorMax = {1, 1};
        b.label->gameObject()->rect().sizeDelta = {-120, 0};
        b.label->gameObject()->rect().anchoredPosition = {30, 0};
    } else {
        b.label = Label(*Child(*b.object, "Label", {0, 0}, {1, 1}, {30, 0}, {-120, 0}), 26,
                        TextAnchor::MiddleCenter);
    }
    return b;
}

ButtonDesign Design(const std::string& name, const std::string& key, Color background, Color icon,
                    bool round) {
    // Both sprite names derive from the text key, so looks with different keys get different names
    // even for the same button: "BtnCreate" has one look online and another for local play.
    return {name, key, SolidSprite("mp_" + key + "_bg", background),
            SolidSprite("mp_" + key + "_icon", icon, 16, 100, round)};
}

// Explicit controller links: up and down, and left and right.
void Links(engine::Selectable* from, engine::Selectable* up, engine::Selectable* down,
           engine::Selectable* left = nullptr, engine::Selectable* right = nullptr) {
    // Replaces the button's whole navigation. Links are one-way, so the way back needs a call for
    // the other button, and a null leaves that direction without a target.
    engine::Navigation nav;
    nav.mode = engine::Navigation::Mode::Explicit;
    nav.selectOnUp = engine::Ref<engine::Selectable>(up);
    nav.selectOnDown = engine::Ref<engine::Selectable>(down);
    nav.selectOnLeft = engine::Ref<engine::Selectable>(left);
    nav.selectOnRight = engine::Ref<engine::Selectable>(right);
    from->navigation = nav;
}

engine::GridLayoutGroup* Column(GameObject& obj, Vector2 cell, float spacing) {
    auto* grid = obj.AddComponent<engine::GridLayoutGroup>();
    // One fixed column makes the cells run downwards, so only the vertical spacing matters.
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    grid->cellSize = cell;
    grid->spacing = {0, spacing};
    grid->childAlignment = TextAnchor::MiddleCenter;
    return grid;
}

engine::GridLayoutGroup* Row(GameObject& obj, Vector2 cell, float spacing) {
    auto* grid = obj.AddComponent<engine::GridLayoutGroup>();
    // The counterpart of Column: one fixed row, with the spacing between neighbours only.
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 1;
    grid->cellSize = cell;
    grid->spacing = {spacing, 0};
    grid->childAlignment = TextAnchor::MiddleCenter;
    return grid;
}

void BuildTypeSelection(GameObject& root) {
    Panel(root, {640, 420});
    auto* dialog = root.AddComponent<DialogMutiplayerTypeSelection>();
    // This only copies a name and a function address; the menu dialog itself is not built here.
    dialog->dialogMultiplayerTemplate = MultiplayerTemplates::Menu();
    Title(root, "_START_TWO_PLAYERS");
    BuiltButton online =
        MakeButton(root, "ButtonOnline", kCentre, {0, 40}, {420, 88}, "_MULTI_BUTTON_ONLINE", 28);
    online.image->color = kQuickColor;
    // The centres are 120 apart and the buttons 88 high, which leaves a gap of 32.
    BuiltButton local =
        MakeButton(root, "ButtonLocal", kCentre, {0, -80}, {420, 88}, "_MULTI_BUTTON_LOCAL", 28);
    local.image->color = kLocalCreateColor;
    dialog->OnlineMulButton = online.object;
    dialog->LocalMulButton = local.object;
    OnClick(online.button, dialog,
            [](DialogMutiplayerTypeSelection& d) { d.OnOnlineMultiplayerClicked(); });
    OnClick(local.button, dialog,
            [](DialogMutiplayerTypeSelection& d) { d.OnLocalMultiplayerClicked(); });
    BuiltButton close = CloseButton(root);
    OnClick(close.button, dialog, [](DialogMutiplayerTypeSelection& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
    // Up from the online button, or right from either one, reaches the close button; down or left
    // from there returns to the online button. The local button ends the column, so it has nothing
    // below.
    Links(online.button, close.button, local.button, nullptr, close.button);
    Links(local.button, online.button, nullptr, nullptr, close.button);
    Links(close.button, nullptr, online.button, online.button);
}

void BuildMenu(GameObject& root) {
    Panel(root, {720, 520});
    auto* dialog = root.AddComponent<DialogMultiplayer>();
    dialog->core = MultiplayerTemplates::Core();
    dialog->dialogCreateJoinTemplate = MultiplayerTemplates::CreateJoin();
    dialog->dialogQuickJoinRoomTemplate = MultiplayerTemplates::QuickJoinRoom();
    dialog->mCanvas = &root;
    Title(root, "_START_TWO_PLAYERS");

    GameObject* list = Child(root, "Buttons", {0, 0}, {1, 1}, {0, -30}, {-80, -160});
    // Three cells of 96 with two gaps of 22 need 332, and the list is 360 high (520 less 160), so
    // they fit with 28 to spare.
    Column(*list, {460, 96}, 22);
    BuiltButton quick = MenuButton(*list, "Quick", "BtnQuick");
    BuiltButton create = MenuButton(*list, "Create", "BtnCreate");
    BuiltButton join = MenuButton(*list, "Join", "BtnJoin");
    // The dialog gets the grid cells, not the buttons inside them, so deactivating one takes its
    // background, icon and label away together.
    dialog->QuickButton = quick.object->parent();
    dialog->CreateButton = create.object->parent();
    dialog->JoinButton = join.object->parent();
    OnClick(quick.button, dialog, [](DialogMultiplayer& d) { d.OnQuickJoinClicked(); });
    OnClick(create.button, dialog, [](DialogMultiplayer& d) { d.OnCreateHostClicked(); });
    // The handler takes a string, for which a click has no value, so an empty one is passed.
    OnClick(join.button, dialog, [](DialogMultiplayer& d) { d.OnJoinHostClicked(""); });

    dialog->OnlineMultiplayerButtonDesignList = {
        Design("BtnQuick", "_MULTI_BUTTON_QUICK_JOIN", kQuickColor, kText, true),
        Design("BtnCreate", "_MULTI_BUTTON_CREATE_ROOM", kCreateColor, kText, false),
        Design("BtnJoin", "_MULTI_BUTTON_JOIN_ROOM", kJoinColor, kText, true),
    };
    // The local list has two looks against three online, with none for "BtnQuick". The names
    // repeat those given to the buttons above, so a renamed button needs the same change in both
    // lists.
    dialog->LocalMultiplayerButtonDesignList = {
        Design("BtnCreate", "_MULTI_BUTTON_HOST_LOCAL", kLocalCreateColor, kCodeColor, false),
        Design("BtnJoin", "_MULTI_BUTTON_JOIN_LOCAL", kLocalJoinColor, kCodeColor, true),
    };

    BuiltButton info = MakeButton(root, "ButtonInfo", {0, 1}, {36, -36}, {56, 56}, "i");
    OnClick(info.button, dialog, [](DialogMultiplayer& d) { d.OnInfoClick(); });
    BuiltButton close = CloseButton(root);
    OnClick(close.button, dialog, [](DialogMultiplayer& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
    // Left from any row goes to the info button and right to the close button. Both lead back down
    // to the first row, so the corners are never a dead end.
    Links(quick.button, close.button, create.button, info.button, close.button);
    Links(create.button, quick.button, join.button, info.button, close.button);
    Links(join.button, create.button, nullptr, info.button, close.button);
    Links(info.button, nullptr, quick.button, nullptr, close.button);
    Links(close.button, nullptr, quick.button, info.button);
    dialog->LoadingObject = Loading(root);
}

void BuildCreateJoin(GameObject& root) {
    Panel(root, {720, 460});
    auto* dialog = root.AddComponent<DiaLogCreateJoinHost>();
    dialog->core = MultiplayerTemplates::Core();
    dialog->mtr = MyAssetManager::Get2DGrayScale();
    Title(root, "_START_TWO_PLAYERS");

    // The host and join panels take the same rectangle and the dialog receives both objects, so
    // one dialog can serve either role. At 240 high (460 less 220), the hint gets the upper 96 and
    // the code the lower 144.
    GameObject* host = Child(root, "HostPanel", {0, 0}, {1, 1}, {0, 20}, {-80, -220});
    LocalizedLabel(*Child(*host, "Hint", {0, 0.6f}, {1, 1}), 26, TextAnchor::MiddleCenter,
                   "_DIALOG_CREATEJOIN_CONTENT_HOST")
        ->color = kHint;
    engine::Text* code =
        Label(*Child(*host, "Code", {0, 0}, {1, 0.6f}), 64, TextAnchor::MiddleCenter);
    code->color = kCodeColor;
    dialog->generatedRoomCode = code;
    dialog->ObCreateHost = host;

    GameObject* join = Child(root, "JoinPanel", {0, 0}, {1, 1}, {0, 20}, {-80, -220});
    LocalizedLabel(*Child(*join, "Hint", {0, 0.6f}, {1, 1}), 26, TextAnchor::MiddleCenter,
                   "_DIALOG_CREATEJOIN_CONTENT_JOIN")
        ->color = kHint;
    // Anchored at 30% of the panel's height, which is 72 up. Half of 76 either side puts the field
    // between 34 and 110, below the hint that starts at 144.
    GameObject* field = Child(*join, "InputCode", {0.5f, 0.3f}, {0.5f, 0.3f}, {0, 0}, {360, 76});
    field->AddComponent<engine::Image>()->color = kFieldColor;
    auto* input = field->AddComponent<engine::InputField>();
    input->characterLimit = 16;
    input->textComponent = Label(*Child(*field, "Text", {0, 0}, {1, 1}, {0, 0}, {-24, 0}), 44,
                                 TextAnchor::MiddleCenter);
    input->textComponent->color = kCodeColor;
    // The placeholder has the same rectangle as the typed text, inset by 12 at each side, so the
    // two line up.
    engine::Text* placeholder =
        LocalizedLabel(*Child(*field, "Placeholder", {0, 0}, {1, 1}, {0, 0}, {-24, 0}), 30,
                       TextAnchor::MiddleCenter, "_DIALOG_CREATEJOIN_PLACEHOLDER");
    placeholder->color = {0.5f, 0.52f, 0.58f, 1};
    input->placeholder = placeholder;
    dialog->inputRoomCode = input;
    dialog->ObJoinHost = join;

    BuiltButton confirm =
        MakeButton(root, "ButtonConfirm", {0.5f, 0}, {0, 70}, {300, 84}, "_DIALOG_BUTTON_OK", 28);
    dialog->btnConfirm = confirm.button;
    dialog->btnConfirmImg = confirm.image;
    dialog->txtConfirm = confirm.label;
    // The empty argument is not the room code: the dialog can read what was typed through
    // inputRoomCode.
    OnClick(confirm.button, dialog, [](DiaLogCreateJoinHost& d) { d.OnConfirmButtonClicked(""); });
    BuiltButton close = CloseButton(root);
    dialog->ObbtnClose = close.object;
    OnClick(close.button, dialog, [](DiaLogCreateJoinHost& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
    dialog->ObLoading = Loading(root);
}

void BuildQuickJoinRoom(GameObject& root) {
    Panel(root, {760, 480});
    auto* dialog = root.AddComponent<DialogQuickJoinRoom>();
    Title(root, "_MULTI_BUTTON_QUICK_JOIN");
    dialog->txtContent = Label(*Child(root, "Content", {0, 0}, {1, 1}, {0, 30}, {-80, -240}), 30,
                               TextAnchor::MiddleCenter);
    GameObject* row = Child(root, "Buttons", {0, 0}, {1, 0}, {0, 80}, {-60, 90});
    // Two cells of 280 and a gap of 30 take 590 of the row's 700 (760 less 60).
    Row(*row, {280, 84}, 30);
    BuiltButton quit =
        MakeButton(*row, "ButtonQuit", {0, 1}, {0, 0}, {280, 84}, "_DIALOG_BUTTON_CANCEL", 28);
    dialog->txtbtnNegative = quit.label;
    BuiltButton retry =
        MakeButton(*row, "ButtonRetry", {0, 1}, {0, 0}, {280, 84}, "_DIALOG_BUTTON_TRY_AGAIN", 28);
    retry.image->color = kQuickColor;
    dialog->btnRetry = retry.object;
    // Hidden from the start, with its link and click still connected below, so the dialog only has
    // to activate the object to offer a retry.
    retry.object->SetActive(false);
    // This dialog has no close button in the corner, so quitting is the way out that is present
    // from the start.
    OnClick(quit.button, dialog, [](DialogQuickJoinRoom& d) { d.OnQuitClick(); });
    Links(quit.button, nullptr, nullptr, nullptr, retry.button);
    Links(retry.button, nullptr, nullptr, quit.button);
    OnClick(retry.button, dialog, [](DialogQuickJoinRoom& d) { d.OnRetryClick(); });
    dialog->ObLoading = Loading(root);
}

void BuildHowTo(GameObject& root) {
    Panel(root, {720, 440});
    auto* dialog = root.AddComponent<DialogMultiHowTo>();
    // The title and content start with their standard text keys, and the dialog keeps both labels
    // so it can reach them later.
    dialog->titleText = Title(root, "_DIALOG_WAITING_MULTI_TITLE_HOWTO");
    dialog->contentText =
        LocalizedLabel(*Child(root, "Content", {0, 0}, {1, 1}, {0, -20}, {-80, -160}), 26,
                       TextAnchor::UpperCenter, "_DIALOG_WAITING_MULTI_CONTAIN_HOWTO");
    OnClick(CloseButton(root).button, dialog, [](DialogMultiHowTo& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

}  // namespace

std::shared_ptr<ILocalNetworkCore> MultiplayerTemplates::Core() {
    // Created on the first call, which the language makes thread-safe, and then shared by all
    // callers. The static keeps its own reference, so the object outlives the dialogs that hold a
    // copy.
    static const auto core = std::make_shared<MorvathLocalNetwork>();
    return core;
}

engine::Prefab MultiplayerTemplates::TypeSelection() {
    // Nothing is created until the builder is run on a root object. The builders sit in the
    // unnamed namespace, so these methods are how other code reaches them.
    return {"DialogMutiplayerTypeSelection", &BuildTypeSelection};
}

engine::Prefab MultiplayerTemplates::Menu() {
    return {"DialogMultiplayer", &BuildMenu};
}

engine::Prefab MultiplayerTemplates::CreateJoin() {
    return {"DiaLogCreateJoinHost", &BuildCreateJoin};
}

engine::Prefab MultiplayerTemplates::QuickJoinRoom() {
    return {"DialogQuickJoinRoom", &BuildQuickJoinRoom};
}

engine::Prefab MultiplayerTemplates::HowTo() {
    return {"DialogMultiHowTo", &BuildHowTo};
}

}  // namespace scenes
