/*
 * Builds the support screens, a one-field prompt, the entry dialog and their gradient textures,
 * and adds the web view and support managers to a root. AddSupportAndWebView gives ZendeskManager
 * the SupportTemplate prefab; when that prefab is filled, BuildScreens and BuildPrompt create two
 * canvases under one root and store the controls in SupportUI and ZendeskUserInput. Text goes
 * through two helpers: SupportLabel for keys of the support translations, PlainLabel for text that
 * is not such a key. The code here lays out and wires; it does not decide which panel is showing.
 */
#include "scenes/SupportTemplate.h"

#include "backend/CorvaneSDK.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "framework/MyLocalization.h"
#include "input/GameInputController.h"
#include "platform/sdk/SupportSdk.h"
#include "scenes/TemplateKit.h"
#include "services/DialogCustomerSupport.h"
#include "services/WebviewManager.h"
#include "services/ZendeskManager.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;
namespace sdk = platform::sdk;

// The only see-through colour of the set: at 0.72 the screens behind stay faintly visible around
// the window.
constexpr Color kDim{0.02f, 0.03f, 0.05f, 0.72f};
constexpr Color kWindow{0.12f, 0.13f, 0.18f, 1};
constexpr Color kHeader{0.17f, 0.19f, 0.27f, 1};
constexpr Color kRowColor{0.18f, 0.2f, 0.28f, 1};
constexpr Color kAgentRow{0.16f, 0.25f, 0.36f, 1};
constexpr Color kMuted{0.68f, 0.72f, 0.84f, 1};
constexpr Color kAccent{0.55f, 0.72f, 1.0f, 1};
constexpr Color kField{0.95f, 0.95f, 0.97f, 1};
constexpr Color kInk{0.1f, 0.11f, 0.16f, 1};
constexpr Color kHint{0.52f, 0.54f, 0.6f, 1};
constexpr Color kError{1.0f, 0.45f, 0.45f, 1};
// These fix the space each panel gets: 1080 - 2 * 28 = 1024 wide and 640 - 84 - 2 * 28 = 500 high.
// The fixed positions in BuildScreens are chosen for that area, so check them when changing a
// value here.
constexpr float kWindowWidth = 1080, kWindowHeight = 640, kHeaderHeight = 84, kInset = 28;

// An overlay canvas over the menus and dialogs, laid out for 1280 x 720.
void OverlayCanvas(GameObject& obj, int sortingOrder) {
    auto* canvas = obj.AddComponent<engine::Canvas>();
    // The order decides which support canvas lies on top: the screens use 28000 and the prompt
    // 28100, so the prompt covers the screens.
    canvas->sortingOrder = sortingOrder;
    auto* scaler = obj.AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
}

// Fills the parent except for the four insets. The size shrinks by the sum of opposite insets, and
// the centre moves by half their difference. For insets of 40 left, 80 right, 14 top and 56
// bottom, the size is {-120, -70} and the position {-20, 21}; in a parent 112 high that leaves a
// box 42 high. The sum holds for a centred pivot.
GameObject* Stretched(GameObject& parent, const std::string& name, float left = 0, float right = 0,
                      float top = 0, float bottom = 0) {
    GameObject* obj = kit::Child(parent, name, {0, 0}, {1, 1});
    auto& r = obj->rect();
    r.sizeDelta = {-(left + right), -(top + bottom)};
    r.anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
    return obj;
}

// Hits are off by default, so decoration does not swallow presses meant for what lies under it.
// Pass true for the face of a control and for a surface that has to block the screens behind it.
engine::Image* Fill(GameObject& obj, Color color, bool takesHits = false) {
    auto* image = obj.AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = takesHits;
    return image;
}

// A label whose text is a key of the support translations.
engine::Text* SupportLabel(GameObject& obj, int fontSize, TextAnchor align, const std::string& key,
                           Color color = kit::kText) {
    engine::Text* t = kit::Label(obj, fontSize, align, key);
    t->color = color;
    // The label's text is the key itself, and this component is pointed at the support dictionary.
    // A key from another dictionary does not belong in this helper.
    obj.AddComponent<MyLocalization>()->localizeType = LocalizeDic::zendesk;
    return t;
}

// For text that is not a translation key, such as what the player types or a row's title. Rich
// text is off, so something like "<b>" appears as typed instead of changing the look of the label.
engine::Text* PlainLabel(GameObject& obj, int fontSize, TextAnchor align,
                         Color color = kit::kText) {
    engine::Text* t = kit::Label(obj, fontSize, align);
    t->color = color;
    t->richText = false;
    return t;
}

// A text box: light field, dark text, a grey placeholder.
engine::InputField* Field(GameObject& parent, const std::string& name, Vector2 anchorMin,
                          Vector2 anchorMax, Vector2 pos, Vector2 size, int fontSize,
                          const std::string& placeholderKey, bool multiLine) {
    GameObject* obj = kit::Child(parent, name, anchorMin, anchorMax, pos, size);
    // The background has to take hits, because a press on the empty part of the box must reach the
    // field.
    Fill(*obj, kField, true);
    auto* field = obj->AddComponent<engine::InputField>();
    field->lineType = multiLine ? engine::InputField::LineType::MultiLineNewline
                                : engine::InputField::LineType::SingleLine;
    const TextAnchor align = multiLine ? TextAnchor::UpperLeft : TextAnchor::MiddleLeft;
    // Text and Placeholder get the same insets, size and alignment, so the hint stands exactly
    // where the typed text will begin.
    GameObject* text = Stretched(*obj, "Text", 20, 20, 14, 14);
    field->textComponent = PlainLabel(*text, fontSize, align, kInk);
    GameObject* hint = Stretched(*obj, "Placeholder", 20, 20, 14, 14);
    // With an empty key the placeholder is a plain label without MyLocalization, so no lookup is
    // made for an empty key. The prompt's "Name" field is built this way.
    engine::Text* placeholder = placeholderKey.empty()
                                    ? PlainLabel(*hint, fontSize, align, kHint)
                                    : SupportLabel(*hint, fontSize, align, placeholderKey, kHint);
    placeholder->fontStyle = engine::FontStyle::Italic;
    field->placeholder = placeholder;
    return field;
}

// At 72 x 64 the button leaves 10 above and below in the 84-high header. Placed 50 from an edge it
// covers 14 to 86, and the header title, inset by 110, stays 24 clear of it.
kit::BuiltButton HeaderButton(GameObject& header, const std::string& name, Vector2 anchor,
                              Vector2 pos, const std::string& text) {
    kit::BuiltButton b = kit::MakeButton(header, name, anchor, pos, {72, 64}, text, 34);
    b.image->color = {0.25f, 0.28f, 0.38f, 1};
    b.label->fontStyle = engine::FontStyle::Bold;
    return b;
}

// A scrolling list: the panel is the viewport, "Content" holds the rows.
GameObject* ScrollList(GameObject& panel, engine::ScrollRect** scrollOut = nullptr) {
    panel.AddComponent<engine::RectMask2D>();
    Fill(panel, {0, 0, 0, 0}, true);  // takes the wheel over the gaps between rows
    // Content is anchored along the panel's top edge with no height of its own. With the pivot at
    // its top, any height given to it later extends downwards and the first row stays at the top.
    GameObject* content = kit::Child(panel, "Content", {0, 1}, {1, 1});
    content->rect().pivot = {0.5f, 1};
    auto* scroll = panel.AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->scrollSensitivity = 40;
    // Callers that have no use for the ScrollRect leave the argument out; the content object is
    // returned either way.
    if (scrollOut) *scrollOut = scroll;
    return content;
}

// Builds a pressable row. The lambda captures its settings by value because it runs after this
// function has returned; references to the parameters would dangle by then.
engine::Prefab RowTemplate(const std::string& name, float height, bool withDetail, bool chevron) {
    return {name, [height, withDetail, chevron](GameObject& root) {
                root.rect().sizeDelta = {0, height};
                Fill(root, kRowColor, true);
                auto* row = root.AddComponent<sdk::SupportRow>();
                row->button = root.AddComponent<engine::Button>();
                // The chevron covers 16 to 56 from the right edge, so rows that have one keep
                // their text 70 away from it; the others need only the normal margin of 24.
                const float right = chevron ? 70 : 24;
                // Title and detail split the row at half its height. In a ticket row of 96 the
                // title gets 96 - 12 - 48 = 36 and the detail 96 - 48 - 10 = 38.
                if (withDetail) {
                    row->title = PlainLabel(*Stretched(root, "Title", 24, right, 12, height / 2),
                                            26, TextAnchor::MiddleLeft);
                    row->detail = PlainLabel(*Stretched(root, "Detail", 24, right, height / 2, 10),
                                             20, TextAnchor::MiddleLeft, kMuted);
                } else {
                    row->title = PlainLabel(*Stretched(root, "Title", 24, right, 0, 0), 24,
                                            TextAnchor::MiddleLeft);
                    // A one-line row still gets a detail label, so row->detail is set in both
                    // layouts. Here it shares the title's box, and text in both would overlap.
                    row->detail = PlainLabel(*Stretched(root, "Detail", 24, right, 0, 0), 20,
                                             TextAnchor::MiddleLeft, kMuted);
                }
                if (chevron)
                    PlainLabel(
                        *kit::Child(root, "Chevron", {1, 0.5f}, {1, 0.5f}, {-36, 0}, {40, 40}), 30,
                        TextAnchor::MiddleCenter, kAccent)
                        ->text = ">";
            }};
}

// Builds one message of a conversation. Unlike RowTemplate it adds no Button and its background
// takes no hits, so it is for reading only.
engine::Prefab CommentTemplate() {
    return {"SupportComment", [](GameObject& root) {
                root.rect().sizeDelta = {0, 88};
                Fill(root, kRowColor);
                auto* row = root.AddComponent<sdk::SupportRow>();
                row->title = PlainLabel(*Stretched(root, "Title", 22, 22, 10, 0), 19,
                                        TextAnchor::UpperLeft, kAccent);
                // The body begins 40 below the top and reaches to 10 above the bottom, so it takes
                // up all the extra height when a row is made taller than 88. The title is aligned
                // to the top and stays where it is.
                engine::Text* body = PlainLabel(*Stretched(root, "Detail", 22, 22, 40, 10), 22,
                                                TextAnchor::UpperLeft);
                row->detail = body;
            }};
}

// Category, section and rows all start at offset 0 on the top edge. The template fixes the heights
// of the two headings, 50 and 40, but not where they fall below one another.
engine::Prefab ArticleListTemplate() {
    return {
        "SupportArticleList", [](GameObject& root) {
            auto* list = root.AddComponent<sdk::SupportArticleList>();
            GameObject* category = kit::Child(root, "Category", {0, 1}, {1, 1}, {0, 0}, {0, 50});
            list->categoryTitle = PlainLabel(*category, 32, TextAnchor::LowerLeft);
            list->categoryTitle->fontStyle = engine::FontStyle::Bold;
            GameObject* section = kit::Child(root, "Section", {0, 1}, {1, 1}, {0, 0}, {0, 40});
            list->sectionTitle = PlainLabel(*section, 24, TextAnchor::MiddleLeft, kAccent);
            list->sectionTitle->fontStyle = engine::FontStyle::Bold;
            GameObject* rows = kit::Child(root, "Rows", {0, 1}, {1, 1});
            list->rows = rows;
            // The list carries its own row template, a prefab inside a prefab: 64 high, one line,
            // with a chevron.
            list->rowTemplate = RowTemplate("SupportArticleRow", 64, false, true);
        }};
}

// One of the start screen's three large buttons.
engine::Button* StartButton(GameObject& panel, const std::string& name, int index,
                            const std::string& titleKey, const std::string& detailKey) {
    // Buttons of 112 are placed every 128, which leaves gaps of 16. Index 0 covers 4 to 116 from
    // the top, index 1 covers 132 to 244 and index 2 covers 260 to 372, within the 500 of the
    // content area.
    GameObject* obj =
        kit::Child(panel, name, {0, 1}, {1, 1}, {0, -60.0f - index * 128.0f}, {0, 112});
    Fill(*obj, kRowColor, true);
    auto* button = obj->AddComponent<engine::Button>();
    GameObject* stripe = kit::Child(*obj, "Stripe", {0, 0}, {0, 1}, {4, 0}, {8, 0});
    Fill(*stripe, kit::kButton);
    // Title and detail share the 112 without touching: the title covers 14 to 56 from the top and
    // the detail 60 to 98.
    SupportLabel(*Stretched(*obj, "Title", 40, 80, 14, 56), 32, TextAnchor::MiddleLeft, titleKey)
        ->fontStyle = engine::FontStyle::Bold;
    SupportLabel(*Stretched(*obj, "Detail", 40, 80, 60, 14), 22, TextAnchor::MiddleLeft, detailKey,
                 kMuted);
    PlainLabel(*kit::Child(*obj, "Chevron", {1, 0.5f}, {1, 0.5f}, {-44, 0}, {48, 48}), 36,
               TextAnchor::MiddleCenter, kAccent)
        ->text = ">";
    return button;
}

engine::Button* SendButton(GameObject& parent, Vector2 anchor, Vector2 pos) {
    // The button is made with no caption, and the key is written to its label afterwards together
    // with a MyLocalization for the support dictionary, the same pairing that SupportLabel makes.
    kit::BuiltButton b = kit::MakeButton(parent, "Send", anchor, pos, {220, 68}, "", 28);
    b.label->text = "usdk_send";
    b.label->gameObject()->AddComponent<MyLocalization>()->localizeType = LocalizeDic::zendesk;
    b.label->fontStyle = engine::FontStyle::Bold;
    return b.button;
}

// Builds the window and records every control the screens need in ui. The seven panels inside
// "Content" fill the same area and are all left active, so one has to be shown at a time or they
// draw over each other. When adding a panel, give it the same parent and store it in ui as well.
void BuildScreens(GameObject& root, sdk::SupportUI& ui) {
    GameObject* canvas = GameObject::Create("ButtonCanvas", &root);
    OverlayCanvas(*canvas, 28000);
    ui.buttonCanvas = canvas;
    Fill(*Stretched(*canvas, "Dim"), kDim, true);  // the menus behind take no presses

    GameObject* window = kit::Child(*canvas, "Window", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                    {kWindowWidth, kWindowHeight});
    Fill(*window, kWindow, true);

    GameObject* header =
        kit::Child(*window, "Header", {0, 1}, {1, 1}, {0, -kHeaderHeight / 2}, {0, kHeaderHeight});
    Fill(*header, kHeader);
    ui.headerTitle =
        PlainLabel(*Stretched(*header, "Title", 110, 110, 0, 0), 32, TextAnchor::MiddleCenter);
    ui.headerTitle->fontStyle = engine::FontStyle::Bold;
    ui.backButton = HeaderButton(*header, "Back", {0, 0.5f}, {50, 0}, "<").button;
    ui.closeButton = HeaderButton(*header, "Close", {1, 0.5f}, {-50, 0}, "X").button;

    GameObject* content =
        Stretched(*window, "Content", kInset, kInset, kHeaderHeight + kInset, kInset);

    // Start buttons.
    GameObject* start = Stretched(*content, "StartButtons");
    ui.startButtonsPanel = start;
    ui.helpCenterButton = StartButton(*start, "HelpCenter", 0, "usdk_help_center_button",
                                      "usdk_help_center_button_detail");
    ui.contactButton = StartButton(*start, "Contact", 1, "usdk_contact_us_button",
                                   "usdk_contact_us_button_detail");
    ui.ticketsButton = StartButton(*start, "MyRequests", 2, "usdk_my_tickets_button",
                                   "usdk_my_tickets_button_detail");

    // Help centre.
    GameObject* help = Stretched(*content, "HelpCenter");
    ui.helpCenterPanel = help;
    engine::ScrollRect* helpScroll = nullptr;
    // Of the three lists only this one keeps its ScrollRect, which ui.helpCenterScroll needs.
    GameObject* helpContent = ScrollList(*help, &helpScroll);
    ui.helpCenterScroll = helpScroll;
    // View and container are the same object here, so moving, resizing or emptying one does the
    // same to the other.
    ui.helpCenterView = helpContent;
    ui.helpCenterContainer = helpContent;
    ui.articleListTemplate = ArticleListTemplate();
    // Loading and Error are children of the viewport, not of its Content, so they stay in place
    // while the list scrolls. They are created after Content and therefore lie over the rows.
    GameObject* loading = Stretched(*help, "Loading");
    SupportLabel(*loading, 28, TextAnchor::MiddleCenter, "usdk_loading", kMuted);
    ui.loadingIndicator = loading;
    GameObject* helpError = Stretched(*help, "Error", 40, 40, 0, 0);
    SupportLabel(*helpError, 26, TextAnchor::MiddleCenter, "usdk_help_center_error", kError);
    // Only the error starts hidden; the loading text starts visible.
    helpError->SetActive(false);
    ui.helpCenterErrorScreen = helpError;

    // An article.
    GameObject* article = Stretched(*content, "Article");
    ui.articlePanel = article;
    ui.articleTitle = PlainLabel(*kit::Child(*article, "Title", {0, 1}, {1, 1}, {0, -30}, {0, 60}),
                                 34, TextAnchor::MiddleLeft);
    ui.articleTitle->fontStyle = engine::FontStyle::Bold;
    // The body starts 84 below the top, 24 under the 60-high title, and keeps 500 - 84 = 416 in
    // height. It is not inside a scroll list.
    ui.articleBody = PlainLabel(*Stretched(*article, "Body", 0, 0, 84, 0), 24,
                                TextAnchor::UpperLeft, {0.88f, 0.9f, 0.96f, 1});

    // The request form.
    GameObject* form = Stretched(*content, "RequestForm");
    ui.requestFormPanel = form;
    SupportLabel(*kit::Child(*form, "Label", {0, 1}, {1, 1}, {0, -22}, {0, 44}), 28,
                 TextAnchor::MiddleLeft, "usdk_message_label")
        ->fontStyle = engine::FontStyle::Bold;
    // The centre is written as the top edge plus half the height: 62 + 280 / 2 = 202 below the
    // top. The box covers 62 to 342 and starts 18 under its label.
    ui.requestMessage = Field(*form, "Message", {0, 1}, {1, 1}, {0, -62 - 140}, {0, 280}, 24,
                              "usdk_message_hint", true);
    ui.requestMessage->characterLimit = 4000;
    // Shifting by -130 and narrowing by 260 keeps the left edge at 0 and frees 260 on the right.
    // Send takes 220 of that, which leaves a gap of 40.
    ui.requestStatus =
        PlainLabel(*kit::Child(*form, "Status", {0, 0}, {1, 0}, {-130, 34}, {-260, 60}), 22,
                   TextAnchor::MiddleLeft, kMuted);
    ui.requestStatus->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    ui.requestSend = SendButton(*form, {1, 0}, {-110, 34});

    // The player's requests.
    GameObject* list = Stretched(*content, "Tickets");
    ui.ticketListPanel = list;
    ui.ticketListContainer = ScrollList(*list);
    ui.ticketRowTemplate = RowTemplate("SupportTicketRow", 96, true, true);
    // Also a child of the viewport, so this line stays centred however many rows the list holds.
    ui.ticketListStatus =
        PlainLabel(*Stretched(*list, "Status", 40, 40, 0, 0), 26, TextAnchor::MiddleCenter, kMuted);

    // A conversation.
    GameObject* reply = Stretched(*content, "Conversation");
    ui.ticketReplyPanel = reply;
    // The bottom 108 are kept for the reply area: the reply box and Send within the lowest 80,
    // then the status line from 80 to 104.
    GameObject* talk = Stretched(*reply, "Comments", 0, 0, 0, 108);
    ui.conversationContainer = ScrollList(*talk);
    ui.commentRowTemplate = CommentTemplate();
    // A single-line field, unlike the request form's message, so Enter does not add a line break
    // here. Both share the limit of 4000 characters.
    ui.replyMessage = Field(*reply, "Reply", {0, 0}, {1, 0}, {-125, 40}, {-250, 80}, 24,
                            "usdk_reply_hint", false);
    ui.replyMessage->characterLimit = 4000;
    ui.replySend = SendButton(*reply, {1, 0}, {-110, 40});
    ui.replyStatus = PlainLabel(*kit::Child(*reply, "Status", {0, 0}, {1, 0}, {0, 92}, {0, 24}), 19,
                                TextAnchor::MiddleLeft, kError);

    // Messages: loading, not available.
    GameObject* message = Stretched(*content, "Message", 60, 60, 0, 0);
    ui.messagePanel = message;
    ui.messageText = PlainLabel(*message, 28, TextAnchor::MiddleCenter, kMuted);

    // Hidden last, once everything is built. SupportUI sits on the root, outside this canvas, so
    // it stays active and can switch the canvas on.
    canvas->SetActive(false);
}

// Builds the prompt on a canvas of its own. ZendeskUserInput sits on the canvas while mainObj is a
// child, so switching mainObj off hides the prompt without turning off the component that controls
// it.
void BuildPrompt(GameObject& root) {
    GameObject* canvas = GameObject::Create("PromptCanvas", &root);
    OverlayCanvas(*canvas, 28100);
    auto* prompt = canvas->AddComponent<ZendeskUserInput>();
    GameObject* main = Stretched(*canvas, "Prompt");
    prompt->mainObj = main;
    // The dim layer spans the whole canvas and takes hits, which stops pointer presses from
    // reaching the support screens below.
    Fill(*main, kDim, true);
    GameObject* panel = kit::Child(*main, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 420});
    Fill(*panel, kWindow, true);
    GameObject* stripe = kit::Child(*panel, "Stripe", {0, 1}, {1, 1}, {0, -3}, {0, 6});
    Fill(*stripe, kit::kButton);
    prompt->btnCloseHelpPanel = HeaderButton(*panel, "Close", {1, 1}, {-50, -50}, "X").button;
    prompt->label = PlainLabel(*kit::Child(*panel, "Label", {0, 1}, {1, 1}, {-20, -78}, {-200, 70}),
                               30, TextAnchor::MiddleLeft);
    prompt->label->fontStyle = engine::FontStyle::Bold;
    // Measured from the panel's middle, the field covers -16 to 60 and the error line -62 to -22,
    // so an error appears 6 under the field without moving anything.
    prompt->inputName =
        Field(*panel, "Name", {0, 0.5f}, {1, 0.5f}, {0, 22}, {-96, 76}, 28, "", false);
    prompt->inputName->characterLimit = 120;
    prompt->messageError =
        PlainLabel(*kit::Child(*panel, "Error", {0, 0.5f}, {1, 0.5f}, {0, -42}, {-96, 40}), 22,
                   TextAnchor::MiddleLeft, kError);
    // Skip and Ok are 240 wide and centred 130 to either side, which leaves 20 between them. Both
    // are made without a caption; their labels are stored so that the text can be set later.
    kit::BuiltButton skip =
        kit::MakeButton(*panel, "Skip", {0.5f, 0}, {-130, 70}, {240, 72}, "", 26);
    skip.image->color = {0.25f, 0.28f, 0.38f, 1};
    prompt->btnSkip = skip.button;
    prompt->txtSkip = skip.label;
    kit::BuiltButton ok = kit::MakeButton(*panel, "Ok", {0.5f, 0}, {130, 70}, {240, 72}, "", 26);
    ok.label->fontStyle = engine::FontStyle::Bold;
    prompt->btnOk = ok.button;
    prompt->txtOk = ok.label;
    // Keys and pads stay inside the prompt: the screens behind it are still live.
    auto link = [](engine::Selectable* from, engine::Selectable* up, engine::Selectable* down,
                   engine::Selectable* left, engine::Selectable* right) {
        // In Explicit mode focus moves only to the neighbours named here, and a null neighbour
        // ends the move. Automatic navigation could pick a control on the canvas behind.
        from->navigation.mode = engine::Navigation::Mode::Explicit;
        from->navigation.selectOnUp = engine::Ref<engine::Selectable>(up);
        from->navigation.selectOnDown = engine::Ref<engine::Selectable>(down);
        from->navigation.selectOnLeft = engine::Ref<engine::Selectable>(left);
        from->navigation.selectOnRight = engine::Ref<engine::Selectable>(right);
    };
    engine::Selectable* close = prompt->btnCloseHelpPanel.get();
    engine::Selectable* name = prompt->inputName.get();
    link(close, nullptr, name, nullptr, nullptr);
    // Down from the field leads to Skip, and Ok is reached from there by moving right. Up from
    // either button returns to the field. A control added to the prompt needs links in both
    // directions, or keys and pads cannot reach it.
    link(name, close, skip.button, nullptr, nullptr);
    link(skip.button, name, nullptr, nullptr, ok.button);
    link(ok.button, name, nullptr, skip.button, nullptr);
    // These are key names, not captions; no text is written to the labels here.
    prompt->keyLocalize_label_name = "SUPPORT_LABEL_NAME";
    prompt->keyLocalize_button_confirm = "SUPPORT_BUTTON_CONFIRM";
    prompt->keyLocalize_button_skip = "SUPPORT_BUTTON_SKIP";
    prompt->keyLocalize_message_error = "SUPPORT_MESSAGE_ERROR";
}

}  // namespace

namespace {

// The "Create Request" button: the app's blue, lighter while pressed.
std::shared_ptr<engine::Texture2D> ButtonTexture(bool pressed) {
    auto tex = engine::Texture2D::Create(4, 32, engine::TextureFormat::RGBA32);
    if (!tex) return nullptr;
    for (int y = 0; y < 32; ++y) {
        // Dividing by 31, the last row's index, makes t run from exactly 0 to exactly 1. The
        // unpressed red therefore goes from 0.2 in row 0 to 0.27 in row 31.
        const float t = y / 31.0f;
        const Color c = pressed ? Color{0.35f + 0.1f * t, 0.55f + 0.1f * t, 0.95f, 1}
                                : Color{0.2f + 0.07f * t, 0.38f + 0.09f * t, 0.78f + 0.08f * t, 1};
        for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, c);
    }
    // One Apply after the last SetPixel covers the whole picture; pixels set after it would need
    // another.
    tex->Apply();
    return tex;
}

}  // namespace

// Paints a vertical gradient with a two-row accent line at the bottom, in a normal and a pressed
// colouring. The columns are identical, so the picture can be stretched sideways without visible
// change. The result is null when the texture cannot be created.
std::shared_ptr<engine::Texture2D> TopBarTexture(bool pressed) {
    auto tex = engine::Texture2D::Create(4, 64, engine::TextureFormat::RGBA32);
    if (!tex) return nullptr;
    const Color top = pressed ? Color{0.27f, 0.38f, 0.62f, 1} : Color{0.2f, 0.22f, 0.3f, 1};
    const Color bottom = pressed ? Color{0.2f, 0.3f, 0.52f, 1} : Color{0.12f, 0.13f, 0.18f, 1};
    for (int y = 0; y < 64; ++y) {
        // Rows run from the bottom up; the lowest two are the bar's edge.
        const float t = y / 63.0f;
        // Each channel is blended from bottom to top. Unpressed, row 63 has t = 1 and is exactly
        // the top colour, while the red of row 2 is 0.12 + 0.08 * 2 / 63, about 0.123.
        Color c{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                bottom.b + (top.b - bottom.b) * t, 1};
        // Replaces the blended colour in rows 0 and 1, so the gradient is first seen in row 2.
        if (y < 2) c = pressed ? Color{0.45f, 0.6f, 0.95f, 1} : Color{0.25f, 0.45f, 0.85f, 1};
        for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, c);
    }
    tex->Apply();
    return tex;
}

engine::Prefab CustomerSupportDialog() {
    return {"DialogCustomerSupport", [](GameObject& root) {
                kit::Panel(root, {640, 360});
                auto* dialog = root.AddComponent<DialogCustomerSupport>();
                // This runs inside the prefab's function, so each dialog built from it gets a
                // fresh pair of textures.
                dialog->_textureCreateRequest = ButtonTexture(false);
                dialog->_textureFocusedCreateRequest = ButtonTexture(true);
                SupportLabel(*kit::Child(root, "Title", {0, 1}, {1, 1}, {0, -50}, {-60, 60}), 34,
                             TextAnchor::MiddleCenter, "usdk_support_title")
                    ->fontStyle = engine::FontStyle::Bold;
                kit::BuiltButton help =
                    kit::MakeButton(root, "ButtonHelpCenter", {0.5f, 0.5f}, {0, 10}, {460, 84});
                help.label->text = "usdk_help_center_button";
                help.label->gameObject()->AddComponent<MyLocalization>()->localizeType =
                    LocalizeDic::zendesk;
                kit::OnClick(help.button, dialog,
                             [](DialogCustomerSupport& d) { d.OnHelpCenterClicked(); });
                kit::BuiltButton tickets =
                    kit::MakeButton(root, "ButtonMyTickets", {0.5f, 0.5f}, {0, -100}, {460, 84});
                tickets.image->color = {0.25f, 0.28f, 0.38f, 1};
                tickets.label->text = "usdk_my_tickets_button";
                tickets.label->gameObject()->AddComponent<MyLocalization>()->localizeType =
                    LocalizeDic::zendesk;
                kit::OnClick(tickets.button, dialog,
                             [](DialogCustomerSupport& d) { d.OnMyTicketsClicked(); });
            }};
}

engine::Prefab SupportTemplate() {
    return {"SupportTemplate", [](GameObject& root) {
                // Only its presence on the root matters here, so the pointer is not used further.
                auto* main = root.AddComponent<sdk::SupportMain>();
                (void)main;
                auto* ui = root.AddComponent<sdk::SupportUI>();
                // SupportUI must exist before this call, because BuildScreens fills its fields as
                // it goes. BuildPrompt needs only the root, since it adds its own component.
                BuildScreens(root, *ui);
                BuildPrompt(root);
            }};
}

// Adds each manager only when its instance() is still null, and checks the two separately, so one
// can be added while the other already exists.
void AddSupportAndWebView(GameObject& root) {
    if (!WebviewManager::instance()) {
        auto* web = root.AddComponent<WebviewManager>();
        web->_topBarNormalTexture = TopBarTexture(false);
        web->_topBarFocusedTexture = TopBarTexture(true);
        web->_topBarFontColor = Color::white();
        // The input mode is read each time the function is called, so a change of device after
        // setup is noticed.
        web->isControllerMode = [] {
            return GameInputController::currentInputMode == InputMode::HANDHELD;
        };
    }
    if (!ZendeskManager::instance()) {
        auto* translations = root.AddComponent<sdk::SupportLocalization>();
        auto* support = root.AddComponent<ZendeskManager>();
        support->zendeskLocalizationHandler = translations;
        // Only the template is handed over; none of the support screens are created at this point.
        support->zendeskTemplate = SupportTemplate();
        // The player ID is looked up when asked for, not at setup, so a sign-in that happens later
        // still counts. Without a backend the answer is an empty string.
        support->playerIdSource = [] {
            auto* backend = CorvaneSDK::instance();
            return backend ? backend->playerID() : std::string();
        };
    }
}

}  // namespace scenes
