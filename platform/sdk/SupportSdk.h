#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "platform/sdk/SupportDesk.h"

// The customer-support SDK: a template object the app instantiates holds its main component
// (credentials, start-up, the support provider), its screens and their rows; a translation
// handler holds the texts of its screens. The screens come in over the app's UI: start buttons
// (help centre, contact, my requests), the help centre's sections and articles, the request
// form, and the list of the player's requests with their conversations. What the app decides
// (the hidden fields, the request body, which help-centre sections show, the ticket-list
// opening) it hands in through the hooks of SupportUI. Main thread.
namespace platform::sdk {

class SupportUI;
class SupportMain;

// The texts of the SDK's screens, key to text.
class SupportLocalization : public engine::Component {
public:
    // The SDK's language codes: 42 is English, the only translation packaged here.
    static constexpr int kEnglish = 42;
    static constexpr const char* kPackagedTranslations = "Support/Translations";

    void SetLocale(int language) { locale_ = language; }
    int locale() const { return locale_; }
    // Reads the packaged translation map for the locale (a path overrides the packaged one);
    // `replace` drops the texts read before. False when there is none to read.
    bool ReadTranslationData(const std::string& path, bool replace);
    std::map<std::string, std::string>& translations() { return map_; }
    const std::map<std::string, std::string>& translations() const { return map_; }
    // The text of `key`, or the key itself.
    std::string Text(const std::string& key) const;

private:
    int locale_ = kEnglish;
    std::map<std::string, std::string> map_;
};

// Asks the desk for updates of the player's requests and marks them read.
class SupportProvider {
public:
    explicit SupportProvider(SupportMain& main) : main_(main) {}
    // `done` gets the updates, or null when the desk failed or did not answer in time; it
    // runs exactly once (not after the SDK's object is gone).
    void GetRequestUpdates(std::function<void(const SupportRequestUpdates* result)> done);
    // Every request when `ids` is none.
    void MarkRequestsRead(std::optional<std::vector<int64_t>> ids = std::nullopt);

private:
    SupportMain& main_;
};

// The SDK's main component: credentials, start-up and the desk.
class SupportMain : public engine::Component {
public:
    enum class Status { NotInitialised, Initialising, Initialised, Refused };
    static constexpr const char* kClientIdPrefix = "mobile_client_";
    static constexpr const char* kIdentityFile = "Device/support_identity";

    // The help desk (https, or http to 127.0.0.1); "" for the local desk.
    std::string deskAddress;

    void SetCredentials(std::string appId, std::string clientId);
    // The three start steps: find the screens, check the credentials' form and make the desk,
    // then ask the desk to accept them. A desk that cannot be reached is asked again later; a
    // refusal leaves the SDK uninitialised for the run (logged, and the screens say so).
    void SetupComponents();
    void Initialise();
    void InitialiseNow();

    Status status() const { return status_; }
    bool isInitialised() const { return status_ == Status::Initialised; }
    SupportProvider& supportProvider() { return provider_; }
    SupportDesk* desk() const { return desk_.get(); }
    SupportUI* ui() const { return ui_.get(); }
    // This install's anonymous identity at the desk (made once, kept in the data directory).
    static std::string Identity();

    // An application id is 48 hexadecimal digits; a client id the prefix and 20 of them.
    static bool IsAppId(std::string_view id);
    static bool IsClientId(std::string_view id);

    // Seconds before a desk that could not be reached is asked again (doubling to 120 s).
    static constexpr double kRetrySeconds = 10;

    SupportMain() : provider_(*this) {}
    void OnDisable() override;

private:
    engine::Routine RetryLater(double seconds);
    void SetStatus(Status s);

    std::string appId_, clientId_;
    Status status_ = Status::NotInitialised;
    std::shared_ptr<SupportDesk> desk_;
    engine::Ref<SupportUI> ui_;
    SupportProvider provider_;
    double retrySeconds_ = kRetrySeconds;
    engine::RoutineId retry_ = 0;
    uint64_t checks_ = 0;  // stale answers are dropped
};

// One row of a list: a title, a line below it, and a button over the row.
class SupportRow : public engine::Component {
public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> detail;
    engine::Ref<engine::Button> button;
};

// The list of one help-centre section: an optional category title, the section's name and the
// section's articles, fetched from the desk when it is initialised.
class SupportArticleList : public engine::Component {
public:
    engine::Ref<engine::Text> categoryTitle;
    engine::Ref<engine::Text> sectionTitle;
    engine::Ref<engine::GameObject> rows;  // the articles go below it
    engine::Prefab rowTemplate;            // a SupportRow

    void Init(const std::string& title, const std::string& sectionName, int64_t sectionId,
              SupportUI* helpCenterScreen, engine::GameObject* errorScreen);
    int64_t sectionId() const { return sectionId_; }
    const std::vector<SupportArticle>& articles() const { return articles_; }
    bool loaded() const { return loaded_; }

private:
    int64_t sectionId_ = 0;
    std::vector<SupportArticle> articles_;
    bool loaded_ = false;
};

// The SDK's screens.
class SupportUI : public engine::Component {
public:
    // ---- set by the template
    engine::Ref<engine::GameObject> buttonCanvas;  // the SDK's canvas, holding every screen
    engine::Ref<engine::Text> headerTitle;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::GameObject> startButtonsPanel;
    engine::Ref<engine::Button> helpCenterButton, contactButton, ticketsButton;
    engine::Ref<engine::GameObject> helpCenterPanel;
    engine::Ref<engine::GameObject> helpCenterView;       // its children are the section lists
    engine::Ref<engine::GameObject> helpCenterContainer;  // where they go
    engine::Ref<engine::ScrollRect> helpCenterScroll;
    engine::Ref<engine::GameObject> helpCenterErrorScreen;
    engine::Prefab articleListTemplate;  // a SupportArticleList
    engine::Ref<engine::GameObject> articlePanel;
    engine::Ref<engine::Text> articleTitle, articleBody;
    engine::Ref<engine::GameObject> requestFormPanel;
    engine::Ref<engine::InputField> requestMessage;
    engine::Ref<engine::Button> requestSend;
    engine::Ref<engine::Text> requestStatus;
    engine::Ref<engine::GameObject> ticketListPanel;
    engine::Ref<engine::GameObject> ticketListContainer;
    engine::Ref<engine::Text> ticketListStatus;
    engine::Prefab ticketRowTemplate;  // a SupportRow
    engine::Ref<engine::GameObject> ticketReplyPanel;
    engine::Ref<engine::GameObject> conversationContainer;
    engine::Prefab commentRowTemplate;  // a SupportRow
    engine::Ref<engine::InputField> replyMessage;
    engine::Ref<engine::Button> replySend;
    engine::Ref<engine::Text> replyStatus;
    engine::Ref<engine::GameObject> messagePanel;  // "not available", "loading"
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::GameObject> loadingIndicator;
    // Conversations (the ticket list) are offered.
    bool conversationsEnabled = true;
    // The SDK's own tags on every request.
    std::vector<std::string> requestTags{"mobile", "in_app"};

    // ---- the app's hooks
    // The support panel (the player's requests) opened.
    std::function<void()> onSupportPanelOpened;
    // Builds the body of a request or a comment: user name, e-mail, message, custom fields,
    // tags.
    std::function<SupportRequestBody(const std::string&, const std::string&, const std::string&,
                                     const SupportCustomFields&, const std::vector<std::string>&)>
        createRequestWrapper;
    // The help centre's categories and sections arrived: render them (RenderHelpCenter
    // otherwise).
    std::function<void()> onHelpCenterLoaded;
    // The close control was pressed (Resume otherwise).
    std::function<void()> onClose;

    // ---- what the app calls
    void ShowAgain();
    void SetButtonCanvasVisible(bool visible);
    bool buttonCanvasVisible() const;
    void OpenHelpCenter();
    void OpenSupport(const std::string& argument);
    void OpenRequestForm(const std::string& argument);
    void ShowStartButtons();
    void SetRequestFormCustomFields(SupportCustomFields fields);
    const SupportCustomFields& requestFormCustomFields() const { return customFields_; }
    // `panel` is a step the back button returns from.
    void RegisterBackStep(engine::GameObject* panel);
    void ShowPanel(engine::GameObject* panel);
    void HidePanel(engine::GameObject* panel);
    void ShowBackButton();
    void SetHeaderTitle(const std::string& title);
    void LoadTickets();
    const SupportHelpCenter& helpCenter() const { return helpCenter_; }
    // Tags out, entities decoded, blanks collapsed.
    static std::string CleanHtml(std::string_view html);
    void FinishLoading();
    bool isLoading() const { return loading_; }
    // The SDK takes the screen (pause) or gives it back to the app (resume: its screens hide).
    void Pause();
    void Resume();
    bool paused() const { return paused_; }

    // ---- the screens' own steps (buttons)
    void Back();
    void Close();
    void SendRequest();
    void SendReply();
    void OpenTicket(int64_t id);
    void OpenArticle(const SupportArticle& article);
    // The default rendering of the help centre: every section under its category.
    void RenderHelpCenter();

    std::string Translate(const std::string& key) const;
    SupportMain* main() const;
    const std::vector<SupportTicket>& tickets() const { return tickets_; }
    std::vector<engine::GameObject*> backSteps() const;
    engine::GameObject* currentPanel() const;

    void Awake() override;
    void Update() override;

private:
    void ShowOnly(engine::GameObject* panel);
    void ShowMessage(const std::string& key);
    void FillTickets();
    void FillConversation();
    std::vector<engine::Ref<engine::GameObject>> panels() const;

    SupportCustomFields customFields_;
    std::vector<engine::Ref<engine::GameObject>> backStack_;
    SupportHelpCenter helpCenter_;
    bool loading_ = false;
    bool paused_ = false;
    bool sending_ = false;
    std::vector<SupportTicket> tickets_;
    int64_t openTicket_ = 0;
    // A screen asked for before the SDK was initialised opens once it is.
    std::function<void()> pending_;
};

// Stacks the active children of `container` top-down with `spacing` between them and sizes it
// to hold them (the rows' heights are their own).
void StackRows(engine::GameObject& container, float spacing);

}  // namespace platform::sdk
