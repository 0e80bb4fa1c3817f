/*
 * Builds the settings dialog and its related screens in code: a builder takes a root object, adds
 * a panel, the dialog component and its controls, and stores pointers to them in the dialog's
 * fields. Small helpers make the title, close button, scroll view and entry fields, and clicks are
 * routed to the dialog's own handlers. The public functions at the end only pair a name with a
 * builder, so nothing is created until a caller runs that builder on an object. Settings refers to
 * Information and SendMessage, and Information to Credits, through such pairs.
 */
#include "scenes/SettingsTemplates.h"

#include <string>

#include "backend/GoogleSignIn.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/EnumCollection.h"
#include "framework/MyKGUIButton.h"
#include "framework/MyKGUIScrollView.h"
#include "framework/MyLocalization.h"
#include "frontend/DialogCredit.h"
#include "frontend/DialogInformation.h"
#include "frontend/DialogLogin.h"
#include "frontend/DialogSendMessage.h"
#include "frontend/DialogSettings.h"
#include "frontend/DialogSubmenu.h"
#include "scenes/AccountTemplates.h"
#include "scenes/AgeGateTemplates.h"
#include "scenes/ControlsTemplates.h"
#include "scenes/GraphicsSettingsTemplate.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
using namespace kit;
using T = EnumCollection::SettingsType;

// kInk is typed text on the pale kField box, and kHint lies between the two so that a placeholder
// is readable yet differs from real input. kMuted is for the legal text, kSecondary for the close
// buttons and the development switches.
constexpr Color kHint{0.55f, 0.57f, 0.64f, 1};
constexpr Color kField{0.95f, 0.95f, 0.97f, 1};
constexpr Color kInk{0.1f, 0.11f, 0.16f, 1};
constexpr Color kMuted{0.78f, 0.8f, 0.88f, 1};
constexpr Color kSecondary{0.25f, 0.28f, 0.38f, 1};
constexpr int kButtonFont = 26;
// Shared by the settings grid, the submenu grid and the support button. Two columns with a gap of
// 20 need 2 * 340 + 20 = 700, which fits the 720 that ScrollArea leaves in a 780 panel and exactly
// fills the submenu's 700 group, so a wider cell means changing those widths too.
constexpr Vector2 kCell{340, 68};

// Stretches with the panel's top edge but is 140 narrower, which leaves 70 free at each side. The
// close button reaches 40 + 30 = 70 in from the right, so a long title stops where the button
// begins.
void Title(GameObject& root, const std::string& key) {
    UpperCaseLabel(*Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-140, 60}), 34,
                   TextAnchor::MiddleCenter, key);
}

// Callers must name D explicitly: a lambda is not converted to a function pointer while template
// arguments are being deduced. For the same reason of conversion the lambda may capture nothing;
// it receives the dialog as its argument instead.
template <class D>
void CloseButton(GameObject& root, D* dialog, void (*close)(D&)) {
    BuiltButton b = MakeButton(root, "ButtonClose", {1, 1}, {-40, -40}, {60, 60}, "X", 28);
    b.image->color = kSecondary;
    OnClick(b.button, dialog, close);
}

// A scroll view over the panel's middle whose "Content" holds the rows.
GameObject* ScrollArea(GameObject& root, const std::string& name, float top, float bottom,
                       engine::ScrollRect** scrollOut) {
    GameObject* view = Child(root, name, {0, 0}, {1, 1});
    auto& r = view->rect();
    // The view is stretched over the root, so the margins are taken off its size and its centre
    // moves by half their difference. With top 100 and bottom 40 in a 500 high panel it is 360
    // high and sits 30 below the centre, leaving exactly 100 above and 40 below.
    r.sizeDelta = {-60, -(top + bottom)};
    r.anchoredPosition = {0, (bottom - top) / 2};
    view->AddComponent<engine::RectMask2D>();
    view->AddComponent<engine::Image>()->color = {0, 0, 0, 0};  // takes the wheel
    GameObject* content = Child(*view, "Content", {0, 1}, {1, 1});
    // With the pivot on the top edge, a taller content grows downwards and its first row stays at
    // the top of the view.
    content->rect().pivot = {0.5f, 1};
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->scrollSensitivity = 40;
    // The out pointer is optional; a caller passes it to add further components to the view or to
    // reach the scroll rect itself.
    if (scrollOut) *scrollOut = scroll;
    return content;
}

// ---- the settings dialog

// Label keys of the plain setting buttons, by SettingsType value.
const char* SettingKey(int value) {
    // Values without a case give an empty key. The two sign-in kinds and value 4 do not get here,
    // because BuildSettings handles them in earlier branches. A new setting needs a case here as
    // well as in both switches of BuildSettings if it has a handler and a button field.
    switch (static_cast<T>(value)) {
        case T::Invite:
            return "_SOCIAL_INVITE";
        case T::CloudSave:
            return "_SETTINGS_CLOUD_OFF";
        case T::ChangeAge:
            return "_SETTINGS_CHANGE_AGE";
        case T::TolvoShop:
            return "_SETTINGS_SHOP";
        case T::Music:
            return "_SETTINGS_MUSIC_ON";
        case T::GraphicFilter:
            return "_SETTINGS_FILTER_CLASSIC";
        case T::GraphicSetting:
            return "_SETTINGS_GRAPHICS";
        case T::ControlSettings:
            return "_SETTINGS_CONTROLS";
        case T::GameVersion:
            return "_SETTINGS_GAME_VERSION";
        case T::Notification:
            return "_SETTINGS_NOTIFICATION_ON";
        case T::Information:
            return "_SETTINGS_INFORMATION";
        case T::ZendeskHelpCenter:
            return "_SETTINGS_HELP_CENTER";
        case T::SendMessage:
            return "_SETTINGS_SEND_MESSAGE";
        case T::InterestBasedAds:
            return "LEGAL_AD_SETTING_INTERST_BASE_ADS";
        case T::DeleteAllData:
            return "_SETTINGS_DELETE_DATA";
        default:
            return "";
    }
}

// The state labels are written by the dialog, so they carry no localisation of their own.
bool StateLabel(int value) {
    const auto t = static_cast<T>(value);
    return t == T::CloudSave || t == T::Music || t == T::Notification;
}

// Has an effect only for labels that get a MyLocalization, so a setting that StateLabel also
// accepts would not be upper-cased.
bool UpperCaseSetting(int value) {
    const auto t = static_cast<T>(value);
    return t == T::ChangeAge || t == T::InterestBasedAds || t == T::DeleteAllData;
}

// Creates one child for each SettingsType value up to DeleteAllData, then hands the dialog the
// buttons and labels it has fields for. The dialog component is added first because the click
// handlers and field assignments below need its pointer.
void BuildSettings(GameObject& root) {
    Panel(root, {780, 500});
    auto* dialog = root.AddComponent<DialogSettings>();
    dialog->mPrefabDialogControl = ControlsTemplates::Controls();
    dialog->mPrefabDialogControllerMapping = ControlsTemplates::ControllerMapping();
    dialog->mPrefabDialogInformation = SettingsTemplates::Information();
    dialog->mPrefabDialogSendMessage = SettingsTemplates::SendMessage();
    dialog->mPrefabDialogGraphicSettings = GraphicsSettingsTemplate();
    dialog->mPrefabDialogAgeGate = AgeGateTemplates::Keypad();
    dialog->mPrefabAdvertisingConsent = AgeGateTemplates::AdvertisingConsent();
    dialog->mPrefabAreYouSure = AgeGateTemplates::AreYouSure();
    dialog->_PrefabCCPAConfirmation = AgeGateTemplates::CCPAConfirmation();
    dialog->_PrefabCustomizeData = AgeGateTemplates::CustomizeData();
    Title(root, "_SETTINGS_TITLE");

    engine::ScrollRect* scroll = nullptr;
    GameObject* group = ScrollArea(root, "Scroll", 100, 40, &scroll);
    // Renames the object ScrollArea made as "Content". The scroll rect holds it by pointer, so
    // scrolling does not depend on the name.
    group->SetName("Buttons");
    auto* scrollView = scroll->gameObject()->AddComponent<MyClasses::MyKGUIScrollView>();
    scrollView->mScrollRect = scroll;
    dialog->mScrollView = scrollView;
    auto* grid = group->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = kCell;
    grid->spacing = {20, 18};
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->padding = {0, 0, 10, 10};  // room for the selection frame
    // Height for five rows: 20 of padding, 5 * 68 of cells and 4 * 18 of gaps make 432. The view
    // is 360 high, so 72 of it lies beyond the edge and is reached by scrolling. The 18 and 20
    // repeat the spacing and padding set above and must change with them.
    group->rect().sizeDelta = {0, 20 + 5 * kCell.y + 4 * 18};
    dialog->mGroupButton = group;

    // The upper bound is inclusive and each pass adds exactly one child to an empty group, so a
    // child's index equals its SettingsType value. Skipping a value would shift all later buttons
    // by one.
    for (int k = 0; k <= static_cast<int>(T::DeleteAllData); ++k) {
        const auto type = static_cast<T>(k);
        GameObject* button = nullptr;
        if (type == T::GameCenter || type == T::GooglePlus) {
            const engine::Prefab signIn = type == T::GooglePlus
                                              ? AccountTemplates::GoogleSignInButton()
                                              : AccountTemplates::GameCenterSignInButton();
            // The object is created under the group first and the template then builds onto it.
            // The size is set afterwards so that it replaces whatever size the template chose.
            button = GameObject::Create(signIn.name, group);
            signIn.build(*button);
            button->rect().sizeDelta = kCell;
            // Decided by the component found rather than by the type, so a sign-in template
            // without a GoogleSignIn is left with its own look.
            if (auto* google = button->GetComponent<GoogleSignIn>()) {
                google->dialogSettings = dialog;
                // The settings' blue while signed out, green once signed in.
                google->image->color = Color::white();
                // The signed-out sprite comes first and the signed-in one second. The white tint
                // above lets the sprites' own colours show.
                google->colorStates = {SolidSprite("SettingsSignedOut", kButton),
                                       SolidSprite("SettingsSignedIn", {0.2f, 0.6f, 0.3f, 1})};
            }
        } else if (k == 4) {
            // An empty cell-sized object that keeps value 4's place in the order, so the button
            // for value 5 is still child 5.
            button = Child(*group, "Unused4", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kCell);
        } else {
            const std::string key = SettingKey(k);
            BuiltButton b = MakeButton(*group, "Setting" + std::to_string(k), {0.5f, 0.5f}, {0, 0},
                                       kCell, "", kButtonFont);
            // The key goes into the label's text before MyLocalization is added, and the component
            // is given no key of its own. State labels keep this raw key until the dialog writes
            // their text.
            b.label->text = key;
            if (!StateLabel(k)) {
                auto* localized = b.label->gameObject()->AddComponent<MyLocalization>();
                if (UpperCaseSetting(k)) localized->typeText = TypeText::Upper;
            }
            button = b.object;
            // Wires the clicks and keeps the labels the dialog rewrites. Handlers that need an
            // argument are wrapped in a lambda that passes true; the others are given directly as
            // member pointers.
            switch (type) {
                case T::Invite:
                    OnClick(b.button, dialog, [](DialogSettings& d) { d.OnClickInvite(true); });
                    break;
                case T::CloudSave:
                    dialog->mTxtCloud = b.label;
                    OnClick(b.button, dialog, &DialogSettings::OnClickCloud);
                    break;
                case T::ChangeAge:
                    OnClick(b.button, dialog, &DialogSettings::OnClickChangeAge);
                    break;
                case T::TolvoShop:
                    OnClick(b.button, dialog, &DialogSettings::OnClickTolvoShopButton);
                    break;
                case T::Music:
                    dialog->mTxtSound = b.label;
                    OnClick(b.button, dialog, &DialogSettings::OnClickSound);
                    break;
                case T::GraphicFilter:
                    dialog->mTxtGraphicFilter = b.label;
                    break;
                case T::GraphicSetting:
                    OnClick(b.button, dialog, &DialogSettings::OnButtonGraphicsSettingsPressed);
                    break;
                case T::ControlSettings:
                    OnClick(b.button, dialog, &DialogSettings::OnClickControl);
                    break;
                case T::GameVersion:
                    OnClick(b.button, dialog, &DialogSettings::OnGameVersionButtonSelected);
                    break;
                case T::Notification:
                    dialog->mTxtNotification = b.label;
                    OnClick(b.button, dialog, &DialogSettings::OnNotificationTogglePressed);
                    break;
                case T::Information:
                    OnClick(b.button, dialog,
                            [](DialogSettings& d) { d.OnClickInformation(true); });
                    break;
                case T::ZendeskHelpCenter:
                    OnClick(b.button, dialog, [](DialogSettings& d) { d.OnClickHelpCenter(true); });
                    break;
                case T::SendMessage:
                    OnClick(b.button, dialog,
                            [](DialogSettings& d) { d.OnClickSendMessage(true); });
                    break;
                case T::InterestBasedAds:
                    OnClick(b.button, dialog, &DialogSettings::OnInterestBasedAds);
                    break;
                case T::DeleteAllData:
                    OnClick(b.button, dialog, &DialogSettings::OnDeleteAllData);
                    break;
                default:
                    break;
            }
        }
        // Kept apart from the switch above because the sign-in buttons come from another branch
        // and still need their object stored. CloudSave, Music and TolvoShop store no object, so
        // they fall through to the default.
        switch (type) {
            case T::GameCenter:
                dialog->mBtnGameCenter = button;
                break;
            case T::GooglePlus:
                dialog->mBtnGooglePlus = button;
                break;
            case T::Invite:
                dialog->mBtnInvite = button;
                break;
            case T::ChangeAge:
                dialog->mBtnEditAge = button;
                break;
            case T::GraphicFilter:
                dialog->mBtnFilter = button;
                break;
            case T::GraphicSetting:
                dialog->mBtnGraphicSettings = button;
                break;
            case T::ControlSettings:
                dialog->mBtnControlSettings = button;
                break;
            case T::GameVersion:
                dialog->mBtnGameVersion = button;
                break;
            case T::Notification:
                dialog->mBtnNotification = button;
                break;
            case T::Information:
                dialog->mBtnInformation = button;
                break;
            case T::ZendeskHelpCenter:
                dialog->btnHelpCenter = button;
                break;
            case T::SendMessage:
                dialog->mBtnSendMessage = button;
                break;
            case T::InterestBasedAds:
                dialog->mBtnInterestBasedAds = button;
                break;
            case T::DeleteAllData:
                dialog->mBtnDeleteData = button;
                break;
            default:
                break;
        }
    }
    // The support button (never shown) sits outside the group.
    BuiltButton support = MakeButton(root, "ButtonSupport", {0.5f, 0}, {0, 50}, kCell,
                                     "_SETTINGS_SEND_MESSAGE", kButtonFont);
    // Runs the same handler as the SendMessage button in the list, with the same argument.
    OnClick(support.button, dialog, [](DialogSettings& d) { d.OnClickSendMessage(true); });
    dialog->btnSupport = support.object;

    // Built by hand with the measures of CloseButton, because that helper returns nothing and this
    // dialog also needs the button in btnClose.
    BuiltButton close = MakeButton(root, "ButtonClose", {1, 1}, {-40, -40}, {60, 60}, "X", 28);
    close.image->color = kSecondary;
    dialog->btnClose = close.button;
    OnClick(close.button, dialog, &DialogSettings::OnClickClose);
}

// ---- information and credits

void BuildInformation(GameObject& root) {
    Panel(root, {780, 560});
    auto* dialog = root.AddComponent<DialogInformation>();
    dialog->_prefabDialogCredit = SettingsTemplates::Credits();
    Title(root, "_SETTINGS_INFORMATION");
    engine::Text* legal = Label(*Child(root, "Legal", {0, 1}, {1, 1}, {0, -170}, {-100, 150}), 22,
                                TextAnchor::MiddleCenter);
    legal->color = kMuted;
    // Markup is off, so angle brackets in the legal text appear as written instead of being read
    // as tags.
    legal->richText = false;
    dialog->_textLegal = legal;

    // Fixes the column, size and font, so a caller gives only the height relative to the panel's
    // centre, negative being below it.
    auto button = [&](const char* name, float y, const char* key) {
        return MakeButton(root, name, {0.5f, 0.5f}, {0, y}, {460, 72}, key, kButtonFont);
    };
    BuiltButton privacy = button("ButtonPrivacy", -40, "_LEGAL_BUTTON_PRIVACY");
    BuiltButton terms = button("ButtonTerms", -128, "_LEGAL_BUTTON_TERMS");
    BuiltButton credits = button("ButtonCredits", -216, "_CREDITS_TITLE");
    BuiltButton faq = button("ButtonFAQ", -304, "_SETTINGS_HELP_CENTER");
    dialog->_btnPrivacyPolicy = privacy.button;
    dialog->_btnTermOfService = terms.button;
    dialog->_btnCredits = credits.button;
    dialog->_btnFAQ = faq.button;
    OnClick(privacy.button, dialog,
            [](DialogInformation& d) { d.OnBtnPrivacyPolicyPolicyClicked(true); });
    OnClick(terms.button, dialog, [](DialogInformation& d) { d.OnBtnTermsOfServiceClicked(true); });
    OnClick(credits.button, dialog, &DialogInformation::OnBtnCreditsClicked);
    OnClick(faq.button, dialog, [](DialogInformation& d) { d.OnBtnFAQClicked(true); });

    // The frame-rate and purchase-consume switches of development builds (hidden).
    for (const char* name : {"ButtonFps", "ButtonConsume"}) {
        GameObject* obj = Child(root, name, {0, 0}, {0, 0}, {90, 40}, {140, 48});
        obj->AddComponent<engine::Image>()->color = kSecondary;
        auto* b = obj->AddComponent<MyClasses::MyKGUIButton>();
        // Both operands would be plain character pointers without the std::string, and == would
        // then compare addresses rather than the letters. The same test below picks the dialog
        // field that receives the button.
        Label(*Child(*obj, "Label", {0, 0}, {1, 1}), 20, TextAnchor::MiddleCenter,
              name == std::string("ButtonFps") ? "FPS" : "Consume");
        (name == std::string("ButtonFps") ? dialog->_btnFps : dialog->_btnConsume) = b;
    }
    // Closing goes through the dialog with the close action's name; Credits, Submenu and Login do
    // the same.
    CloseButton<DialogInformation>(root, dialog, [](DialogInformation& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

// The margins of 100 and 30 leave a view 490 high in the 620 panel. CreditAutoScroll is put on the
// view, the object that also carries the ScrollRect, not on the moving content.
void BuildCredits(GameObject& root) {
    Panel(root, {780, 620});
    auto* dialog = root.AddComponent<DialogCredit>();
    Title(root, "_CREDITS_TITLE");
    engine::ScrollRect* scroll = nullptr;
    GameObject* content = ScrollArea(root, "Scroll", 100, 30, &scroll);
    scroll->gameObject()->AddComponent<CreditAutoScroll>();
    // The text component sits on the scroll content itself, so moving the content moves the text.
    // It starts without a key or text, and the dialog receives it through contentText.
    engine::Text* text = Label(*content, 26, TextAnchor::UpperCenter);
    // Lets lines run past the bottom of the text's own rectangle instead of being cut there; the
    // view's mask still clips them at its edges.
    text->verticalOverflow = engine::VerticalWrapMode::Overflow;
    dialog->contentText = text;
    CloseButton<DialogCredit>(root, dialog, [](DialogCredit& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

// ---- the dialogs no code opens

void BuildSubmenu(GameObject& root) {
    Panel(root, {780, 560});
    auto* dialog = root.AddComponent<DialogSubmenu>();
    dialog->customizeData = AgeGateTemplates::CustomizeData();
    dialog->dialogConfirmationTemplate = AgeGateTemplates::CCPAConfirmation();
    Title(root, "_SETTINGS_INFORMATION");
    // No scroll view is needed here: eight buttons in two columns make four rows, 4 * 68 + 3 * 18
    // = 326 high, inside the 400 of this group. A sixth row would no longer fit, since 6 * 68 + 5
    // * 18 = 498.
    GameObject* group = Child(root, "Buttons", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {700, 400});
    auto* grid = group->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = kCell;
    grid->spacing = {20, 18};
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    // Position and anchor are only nominal, as the grid places its children. The order of the
    // calls below is therefore the reading order: left to right, then down.
    auto button = [&](const char* name, const char* key) {
        return MakeButton(*group, name, {0.5f, 0.5f}, {0, 0}, kCell, key, kButtonFont);
    };
    BuiltButton pp = button("ButtonPrivacy", "_LEGAL_BUTTON_PRIVACY");
    BuiltButton tou = button("ButtonTerms", "_LEGAL_BUTTON_TERMS");
    BuiltButton help = button("ButtonHelpCenter", "_SETTINGS_HELP_CENTER");
    BuiltButton request = button("ButtonRequest", "_SETTINGS_SEND_MESSAGE");
    BuiltButton tickets = button("ButtonMyTickets", "");
    // This label is set up by hand because its key is looked up in the zendesk dictionary, a
    // choice that is made on the MyLocalization component and not through MakeButton's arguments.
    tickets.label->text = "usdk_my_tickets_button";
    tickets.label->gameObject()->AddComponent<MyLocalization>()->localizeType =
        LocalizeDic::zendesk;
    BuiltButton ads = button("ButtonInterestBasedAds", "LEGAL_AD_SETTING_INTERST_BASE_ADS");
    BuiltButton licences = button("ButtonLicenses", "_SETTINGS_LICENSES");
    BuiltButton del = button("ButtonDelete", "_SETTINGS_DELETE_DATA");
    dialog->btnPp = pp.button;
    dialog->btnTou = tou.button;
    dialog->btnHelpCenter = help.button;
    dialog->btnRequest = request.button;
    dialog->btnMyTicket = tickets.button;
    dialog->btnInterestBaseAds = ads.button;
    dialog->btnLicenses = licences.button;
    dialog->btnDelete = del.button;
    OnClick(pp.button, dialog, [](DialogSubmenu& d) { d.OpenPP(true); });
    OnClick(tou.button, dialog, [](DialogSubmenu& d) { d.OpenTou(true); });
    OnClick(help.button, dialog, [](DialogSubmenu& d) { d.OpenHelpCenter(true); });
    OnClick(request.button, dialog, [](DialogSubmenu& d) { d.OpenRequest(true); });
    OnClick(tickets.button, dialog, [](DialogSubmenu& d) { d.OpenMyTicket(true); });
    OnClick(ads.button, dialog, &DialogSubmenu::OpenInterestBaseAds);
    OnClick(licences.button, dialog, &DialogSubmenu::OpenLicenes);
    OnClick(del.button, dialog, &DialogSubmenu::OpenDelete);
    CloseButton<DialogSubmenu>(root, dialog, [](DialogSubmenu& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

// Offers both sign-in buttons, one above the other, and keeps each object in the dialog. Unlike in
// BuildSettings there is no grid, so each button is positioned explicitly.
void BuildLogin(GameObject& root) {
    Panel(root, {640, 400});
    auto* dialog = root.AddComponent<DialogLogin>();
    Title(root, "_DIALOG_TITLE_SIGN_IN_REQUIRED");
    // Builds the template first and then overrides its anchors, position and size, so the
    // template's own layout cannot win. At heights -10 and -110 the 76 high buttons are 100 apart,
    // which leaves a gap of 24.
    auto place = [&](const engine::Prefab& signIn, float y) {
        GameObject* b = GameObject::Create(signIn.name, &root);
        signIn.build(*b);
        auto& r = b->rect();
        r.anchorMin = r.anchorMax = {0.5f, 0.5f};
        r.anchoredPosition = {0, y};
        r.sizeDelta = {420, 76};
        return b;
    };
    dialog->mBtnGooglePlus = place(AccountTemplates::GoogleSignInButton(), -10);
    dialog->mBtnGameCenter = place(AccountTemplates::GameCenterSignInButton(), -110);
    CloseButton<DialogLogin>(root, dialog, [](DialogLogin& d) {
        d.OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
    });
}

// An entry field: light box, dark text, a grey localised placeholder.
engine::InputField* Field(GameObject& root, const std::string& name, float y, float height,
                          const std::string& hintKey, bool multiLine) {
    // Anchored to the top centre, so y is the distance of the box's middle from the panel's top
    // edge, as a negative number. The e-mail box at -150 with height 72 ends 186 down, and the
    // message box at -310 with height 200 starts 210 down.
    GameObject* obj = Child(root, name, {0.5f, 1}, {0.5f, 1}, {0, y}, {660, height});
    auto* box = obj->AddComponent<engine::Image>();
    box->color = kField;
    auto* field = obj->AddComponent<engine::InputField>();
    field->lineType = multiLine ? engine::InputField::LineType::MultiLineNewline
                                : engine::InputField::LineType::SingleLine;
    const TextAnchor align = multiLine ? TextAnchor::UpperLeft : TextAnchor::MiddleLeft;
    // Inset by 20 at each side and 12 above and below. The placeholder uses the same rectangle,
    // font size and alignment, so the hint stands where the typed text will begin.
    GameObject* text = Child(*obj, "Text", {0, 0}, {1, 1}, {0, 0}, {-40, -24});
    engine::Text* t = Label(*text, 24, align);
    t->color = kInk;
    // Typed angle brackets must stay visible as typed, not be taken for formatting tags.
    t->richText = false;
    field->textComponent = t;
    GameObject* hint = Child(*obj, "Placeholder", {0, 0}, {1, 1}, {0, 0}, {-40, -24});
    engine::Text* h = LocalizedLabel(*hint, 24, align, hintKey);
    h->color = kHint;
    h->fontStyle = engine::FontStyle::Italic;
    field->placeholder = h;
    return field;
}

// Both entry fields report each change to the dialog, which also holds the fields, the toggle and
// the send button with its image.
void BuildSendMessage(GameObject& root) {
    Panel(root, {780, 600});
    auto* dialog = root.AddComponent<DialogSendMessage>();
    Title(root, "_SEND_MESSAGE_TITLE");
    engine::InputField* email =
        Field(root, "InputEmail", -150, 72, "_SEND_MESSAGE_EMAIL_HINT", false);
    email->characterLimit = 254;
    engine::InputField* message =
        Field(root, "InputMessage", -310, 200, "_SEND_MESSAGE_TEXT_HINT", true);
    message->characterLimit = 4000;
    dialog->inputEmail = email;
    dialog->inputMessage = message;
    // The listener holds a Ref and tests it before the call, so a change that arrives once the
    // dialog is gone is dropped. A captured raw pointer could not be tested that way.
    email->onValueChanged.AddListener(
        [d = engine::Ref<DialogSendMessage>(dialog)](const std::string& v) {
            if (d) d->OnEmailFieldChange(v);
        });
    message->onValueChanged.AddListener(
        [d = engine::Ref<DialogSendMessage>(dialog)](const std::string& v) {
            if (d) d->OnMessageFieldChange(v);
        });

    // In the 780 panel the row spans -330 to 130 from the centre, and the 220 wide send button
    // spans 130 to 350. They meet without overlapping, so widening either one means moving the
    // other.
    GameObject* row = Child(root, "ToggleUpdates", {0.5f, 0}, {0.5f, 0}, {-100, 70}, {460, 60});
    auto* toggle = row->AddComponent<engine::Toggle>();
    GameObject* tick = Child(*row, "Box", {0, 0.5f}, {0, 0.5f}, {24, 0}, {40, 40});
    tick->AddComponent<engine::Image>()->color = kField;
    // The toggle shows or hides this check mark with its state, while the pale box behind it stays
    // visible.
    toggle->graphic =
        Picture(*tick, "Check", {0.5f, 0.5f}, {0, 0}, {26, 26}, {0.3f, 0.8f, 0.4f, 1});
    // The label starts 80 from the row's left edge and runs to its right edge, 380 wide. The box
    // ends at 44, so the two stay clear of each other.
    LocalizedLabel(*Child(*row, "Label", {0, 0}, {1, 1}, {40, 0}, {-80, 0}), 22,
                   TextAnchor::MiddleLeft, "_SEND_MESSAGE_UPDATES");
    dialog->tgTOLVOUpdates = toggle;

    BuiltButton send = MakeButton(root, "ButtonSend", {1, 0}, {-150, 70}, {220, 68},
                                  "_SEND_MESSAGE_SEND", kButtonFont);
    dialog->btnSend = send.button;
    dialog->btnSendImg = send.image;
    OnClick(send.button, dialog, &DialogSendMessage::OnBtnSendClicked);
    // Closing uses this dialog's own handler, which takes no action name.
    CloseButton<DialogSendMessage>(root, dialog,
                                   [](DialogSendMessage& d) { d.OnBtnCloseClicked(); });
}

}  // namespace

// Returns only a name and a function pointer, so asking for the template costs little and can be
// repeated. Each run of the builder adds a fresh set of components to the object it is given.
engine::Prefab SettingsTemplates::Settings() {
    return {"DialogSettings", &BuildSettings};
}

engine::Prefab SettingsTemplates::Information() {
    return {"DialogInformation", &BuildInformation};
}

// Reached from the information dialog, which stores this pair and not a built object; the credits
// therefore do not exist merely because Information was built.
engine::Prefab SettingsTemplates::Credits() {
    return {"DialogCredit", &BuildCredits};
}

engine::Prefab SettingsTemplates::Submenu() {
    return {"DialogSubmenu", &BuildSubmenu};
}

engine::Prefab SettingsTemplates::Login() {
    return {"DialogLogin", &BuildLogin};
}

engine::Prefab SettingsTemplates::SendMessage() {
    return {"DialogSendMessage", &BuildSendMessage};
}

}  // namespace scenes
