/*
 * Runs the in-app support screens on top of a SupportDesk. SupportMain checks the ids, creates the
 * desk in Initialise and has it accept the credentials in InitialiseNow, retrying while it is
 * unreachable; the desk is used for content only after that. SupportUI shows one panel at a time
 * over a stack of back steps, and a screen opened too early is kept in pending_ until Update can
 * run it. Desk answers arrive later, so their callbacks hold an engine::Ref and stop if the
 * component has gone. Lists are filled from row templates and laid out by StackRows.
 */
#include "platform/sdk/SupportSdk.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "platform/sdk/WebViewObject.h"

namespace platform::sdk {

namespace {

// An empty string is not hex. The cast matters because isxdigit is undefined for negative values,
// which a plain char above 0x7F may have.
bool IsHex(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// Once a first non-blank character is found a last one exists too, so b needs no check.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// At most `n` code points, with an ellipsis when cut.
std::string Excerpt(const std::string& s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a cut
        // falls on the start of a character and never inside one.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // Only the first line is kept. Text that starts with a line break would leave just the
        // ellipsis, which is why FillTickets trims first.
        if (s[i] == '\n') return s.substr(0, i) + "\xE2\x80\xA6";
        // Cuts on meeting character n + 1: with n = 3, "abcd" becomes "abc" and the ellipsis,
        // while "abc" runs to the end and is returned whole.
        if (count++ == n) return s.substr(0, i) + "\xE2\x80\xA6";
    }
    return s;
}

// The day is taken in UTC, whatever the device's time zone; 0 gives "1 Jan 1970". tm_mon counts
// from 0, so it indexes the table directly, and tm_year counts from 1900.
std::string DateText(int64_t unixMs) {
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = static_cast<std::time_t>(unixMs / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return std::to_string(tm.tm_mday) + " " + kMonths[tm.tm_mon] + " " +
           std::to_string(tm.tm_year + 1900);
}

void DestroyChildren(engine::GameObject* obj) {
    if (!obj) return;
    // Loops over a copy, because SetParent changes the child list. Detaching before Destroy also
    // keeps old rows out of a StackRows that follows at once.
    for (engine::GameObject* child : std::vector<engine::GameObject*>(obj->children())) {
        child->SetParent(nullptr);
        engine::Destroy(child);
    }
}

}  // namespace

// Places the active children from the top down and gives the container their total height. Rows 40
// and 60 high with spacing 8 land at 0 and -48, and the container becomes 108 high. Inactive or
// dying children take neither room nor spacing. Row heights are read, not computed, so nested
// containers have to be stacked from the inside out.
void StackRows(engine::GameObject& container, float spacing) {
    float y = 0;
    bool first = true;
    for (engine::GameObject* child : container.children()) {
        if (!child->alive() || !child->activeSelf()) continue;
        auto& rt = child->rect();
        if (!first) y += spacing;
        first = false;
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        rt.pivot = {0.5f, 1};
        rt.anchoredPosition = {0, -y};
        // With anchors at both sides, a width delta of 0 makes the row as wide as its container.
        rt.sizeDelta.x = 0;
        y += rt.sizeDelta.y;
    }
    auto& rt = container.rect();
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {0, y};
}

// ---------------------------------------------------------------- translations

bool SupportLocalization::ReadTranslationData(const std::string& path, bool replace) {
    auto text = path.empty() ? engine::Resources::LoadText(kPackagedTranslations)
                             : engine::Files::ReadText(path);
    if (!text) return false;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    // Cleared only after the text has parsed, so a missing or broken file leaves the old
    // translations in place. Without replace, new entries overwrite those with the same key and
    // the rest stay.
    if (replace) map_.clear();
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.value().is_string()) map_[it.key()] = it.value().get<std::string>();
    return true;
}

// An unknown key is returned itself, so a missing translation shows on screen as its key.
std::string SupportLocalization::Text(const std::string& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? key : it->second;
}

// ---------------------------------------------------------------- provider

void SupportProvider::GetRequestUpdates(
    std::function<void(const SupportRequestUpdates* result)> done) {
    // Without an initialised desk the callback runs at once, inside this call, with null;
    // otherwise it runs when the desk answers.
    SupportDesk* desk = main_.isInitialised() ? main_.desk() : nullptr;
    if (!desk) {
        if (done) done(nullptr);
        return;
    }
    engine::Ref<SupportMain> alive(&main_);
    desk->Updates([alive, done](std::optional<SupportRequestUpdates> r, const std::string& error) {
        // If the main component has gone by then, the caller's callback is not called at all.
        if (!alive || !done) return;
        if (!r) {
            engine::Log::Warning("[Support] the request updates failed: " + error);
            done(nullptr);
            return;
        }
        // The pointer leads to this callback's own parameter, so the receiver must copy what it
        // wants to keep.
        done(&*r);
    });
}

void SupportProvider::MarkRequestsRead(std::optional<std::vector<int64_t>>) {
    SupportDesk* desk = main_.isInitialised() ? main_.desk() : nullptr;
    if (!desk) return;
    // Captures nothing, so the answer can arrive after this object has gone.
    desk->MarkRead([](std::optional<bool> ok, const std::string& error) {
        if (!ok) engine::Log::Warning("[Support] marking the requests read failed: " + error);
    });
}

// ---------------------------------------------------------------- main component

bool SupportMain::IsAppId(std::string_view id) {
    return id.size() == 48 && IsHex(id);
}

// The length is compared first, so the prefix and the 20 hex digits after it can be cut out
// without substr running past the end.
bool SupportMain::IsClientId(std::string_view id) {
    const std::string_view prefix = kClientIdPrefix;
    return id.size() == prefix.size() + 20 && id.substr(0, prefix.size()) == prefix &&
           IsHex(id.substr(prefix.size()));
}

// Returns the kept identity, or makes and stores one of 32 hex digits. The lock covers both
// reading and writing; without it two first callers could each make their own. A file with another
// length or other characters is replaced.
std::string SupportMain::Identity() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const auto path = engine::Files::Data(kIdentityFile);
    if (auto text = engine::Files::ReadText(path)) {
        // The stored value ends in a line break, which would spoil the length check.
        std::string value = Trim(*text);
        if (value.size() == 32 && IsHex(value)) return value;
    }
    std::random_device rd;
    static const char* kHex = "0123456789abcdef";
    std::string value;
    for (int i = 0; i < 32; ++i) value += kHex[rd() % 16];
    engine::Files::WriteAtomic(path, value + "\n");
    return value;
}

// Has to come before Initialise, which copies the ids into the desk and does nothing once a desk
// exists.
void SupportMain::SetCredentials(std::string appId, std::string clientId) {
    appId_ = std::move(appId);
    clientId_ = std::move(clientId);
}

// A search that finds nothing leaves ui_ as it was.
void SupportMain::SetupComponents() {
    if (auto* ui = gameObject()->GetComponentInChildren<SupportUI>(true)) ui_ = ui;
}

// Only prepares the desk; the credentials are not checked until InitialiseNow. Malformed ids or an
// address that Create turns down end in Refused, and from there neither method does anything more.
// Calling it again with a desk in place has no effect.
void SupportMain::Initialise() {
    if (status_ == Status::Initialised || status_ == Status::Refused || desk_) return;
    if (!IsAppId(appId_) || !IsClientId(clientId_)) {
        engine::Log::Error(
            "[Support] the application id or the client id is malformed: support stays off");
        SetStatus(Status::Refused);
        return;
    }
    desk_ = SupportDesk::Create(deskAddress, {appId_, clientId_, Identity()});
    if (!desk_) SetStatus(Status::Refused);
}

// Asks the desk only from NotInitialised, so a call during a check, or after one was accepted or
// refused, does nothing.
void SupportMain::InitialiseNow() {
    if (!desk_ || status_ != Status::NotInitialised) return;
    SetStatus(Status::Initialising);
    // Ties the answer to this check. With check 1 in flight, OnDisable raises the count to 2 and
    // the next call here makes it 3, so the late answer to 1 no longer matches and is dropped.
    const uint64_t check = ++checks_;
    engine::Ref<SupportMain> self(this);
    desk_->CheckCredentials([self, check](SupportDesk::Check c) {
        if (!self || self->checks_ != check) return;
        switch (c) {
            case SupportDesk::Check::Accepted:
                self->SetStatus(Status::Initialised);
                break;
            case SupportDesk::Check::Refused:
                engine::Log::Error(
                    "[Support] the help desk refused the application's credentials: support "
                    "stays off for this run");
                self->SetStatus(Status::Refused);
                break;
            case SupportDesk::Check::Unreachable:
                engine::Log::Warning(
                    "[Support] the help desk could not be reached; asking again "
                    "later");
                // Back to NotInitialised, the one status from which InitialiseNow will ask again.
                self->SetStatus(Status::NotInitialised);
                if (self->isActiveAndEnabled())
                    self->retry_ = self->StartCoroutine(self->RetryLater(self->retrySeconds_));
                // Doubled after the current wait has been taken from it, up to 120: from 40 the
                // waits run 40, 80, 120, 120.
                self->retrySeconds_ = std::min(120.0, self->retrySeconds_ * 2);
                break;
        }
    });
}

// InitialiseNow checks the status itself, so a retry that has been overtaken by another check does
// nothing.
engine::Routine SupportMain::RetryLater(double seconds) {
    co_await engine::RealSeconds(seconds);
    retry_ = 0;
    InitialiseNow();
}

void SupportMain::OnDisable() {
    retry_ = 0;
    // A check in flight is forgotten: the next InitialiseNow asks again.
    if (status_ == Status::Initialising) {
        ++checks_;
        // Without this step back InitialiseNow would turn away the next call, as the dropped
        // answer can no longer move the status on.
        status_ = Status::NotInitialised;
    }
}

void SupportMain::SetStatus(Status s) {
    status_ = s;
}

// ---------------------------------------------------------------- article lists

void SupportArticleList::Init(const std::string& title, const std::string& sectionName,
                              int64_t sectionId, SupportUI* helpCenterScreen,
                              engine::GameObject* errorScreen) {
    // The headings are set and stacked at once, so the list has a height before its articles
    // arrive. Without an initialised desk it stays at the headings.
    sectionId_ = sectionId;
    if (auto* t = categoryTitle.get()) {
        t->text = title;
        // An empty title hides its line; RenderHelpCenter passes the category's name only to the
        // category's first section.
        t->gameObject()->SetActive(!title.empty());
    }
    if (auto* t = sectionTitle.get()) t->text = sectionName;
    StackRows(*gameObject(), 8);
    SupportMain* main = helpCenterScreen ? helpCenterScreen->main() : nullptr;
    SupportDesk* desk = main && main->isInitialised() ? main->desk() : nullptr;
    if (!desk) return;
    engine::Ref<SupportArticleList> self(this);
    engine::Ref<SupportUI> ui(helpCenterScreen);
    engine::Ref<engine::GameObject> error(errorScreen);
    // The list, the screen and the error panel can each go away before the answer, so each is held
    // by a Ref and tested separately.
    desk->Articles(sectionId, [self, ui, error](std::optional<std::vector<SupportArticle>> r,
                                                const std::string& why) {
        if (!self) return;
        if (!r) {
            engine::Log::Warning("[Support] a help-centre section could not be loaded: " + why);
            if (error) error->SetActive(true);
            return;
        }
        self->articles_ = std::move(*r);
        self->loaded_ = true;
        engine::GameObject* rows = self->rows.get();
        if (!rows) return;
        DestroyChildren(rows);
        for (const SupportArticle& a : self->articles_) {
            engine::GameObject* obj = engine::Instantiate(self->rowTemplate, rows);
            auto* row = obj ? obj->GetComponent<SupportRow>() : nullptr;
            // A template without a SupportRow adds no usable row; the other articles still get
            // theirs.
            if (!row) continue;
            if (row->title) row->title->text = SupportUI::CleanHtml(a.title);
            if (row->detail) row->detail->gameObject()->SetActive(false);
            if (row->button)
                row->button->onClick.AddListener([ui, a] {
                    if (ui) ui->OpenArticle(a);
                });
        }
        // From the inside out: the rows set the height of their container, which sets the list's,
        // which the help centre's container then adds up. In another order an outer height would
        // be computed from an old inner one.
        StackRows(*rows, 4);
        StackRows(*self->gameObject(), 8);
        if (ui && ui->helpCenterContainer) StackRows(*ui->helpCenterContainer, 28);
    });
}

// ---------------------------------------------------------------- screens

std::string SupportUI::CleanHtml(std::string_view html) {
    std::string text = WebViewObject::ParseHtml("<p>" + std::string(html) + "</p>").text;
    for (size_t p = text.find("\n\n"); p != std::string::npos; p = text.find("\n\n", p))
        text.replace(p, 2, " ");
    return text;
}

// Looked up on each call and null outside a SupportMain, so callers have to test the result.
SupportMain* SupportUI::main() const {
    return gameObject() ? gameObject()->GetComponentInParent<SupportMain>() : nullptr;
}

std::string SupportUI::Translate(const std::string& key) const {
    if (auto* l = engine::FindObjectOfType<SupportLocalization>(true)) return l->Text(key);
    return key;
}

// Wires the buttons and hides all panels, which leaves currentPanel null until a screen is opened.
// The listeners hold a Ref instead of this, so a click after the component has gone does nothing.
void SupportUI::Awake() {
    engine::Ref<SupportUI> self(this);
    auto bind = [&](engine::Button* b, void (SupportUI::*fn)()) {
        if (b)
            b->onClick.AddListener([self, fn] {
                if (self) (self.get()->*fn)();
            });
    };
    bind(backButton.get(), &SupportUI::Back);
    bind(closeButton.get(), &SupportUI::Close);
    bind(helpCenterButton.get(), &SupportUI::OpenHelpCenter);
    bind(requestSend.get(), &SupportUI::SendRequest);
    bind(replySend.get(), &SupportUI::SendReply);
    if (auto* b = contactButton.get())
        b->onClick.AddListener([self] {
            if (self) self->OpenRequestForm("");
        });
    if (auto* b = ticketsButton.get())
        b->onClick.AddListener([self] {
            if (self) self->OpenSupport("");
        });
    // Typing clears the form's last complaint.
    if (auto* field = requestMessage.get())
        field->onValueChanged.AddListener([self](const std::string&) {
            if (self && self->requestStatus) self->requestStatus->text = "";
        });
    for (auto& p : panels())
        if (p) p->SetActive(false);
    if (backButton) backButton->gameObject()->SetActive(false);
}

// ShowOnly hides and currentPanel finds only what is listed here, so a new panel has to be added
// to this list.
std::vector<engine::Ref<engine::GameObject>> SupportUI::panels() const {
    return {startButtonsPanel, helpCenterPanel,  articlePanel, requestFormPanel,
            ticketListPanel,   ticketReplyPanel, messagePanel};
}

engine::GameObject* SupportUI::currentPanel() const {
    for (auto& p : panels())
        if (p && p->activeSelf()) return p.get();
    return nullptr;
}

// Leaves out steps whose panel has been destroyed, so the result can be shorter than the stack
// itself.
std::vector<engine::GameObject*> SupportUI::backSteps() const {
    std::vector<engine::GameObject*> out;
    for (auto& p : backStack_)
        if (p) out.push_back(p.get());
    return out;
}

// Makes this the one visible panel; null hides them all. The back button follows the stack's size,
// so RegisterBackStep has to be called before this, or the button shows the state of the previous
// screen.
void SupportUI::ShowOnly(engine::GameObject* panel) {
    for (auto& p : panels())
        if (p) p->SetActive(p.get() == panel);
    if (backButton) backButton->gameObject()->SetActive(backStack_.size() > 1);
    // Keys and pads start on the panel's first control.
    auto* events = engine::EventSystem::current();
    if (!panel || !events) return;
    for (auto* control : panel->GetComponentsInChildren<engine::Selectable>())
        if (control->IsActive() && control->IsInteractable()) {
            events->SetSelectedGameObject(control->gameObject());
            return;
        }
}

// The message panel is not registered as a back step, so Back does not return to it.
void SupportUI::ShowMessage(const std::string& key) {
    ShowOnly(messagePanel.get());
    if (messageText) messageText->text = Translate(key);
}

void SupportUI::ShowAgain() {
    if (buttonCanvas) buttonCanvas->SetActive(true);
}

void SupportUI::SetButtonCanvasVisible(bool visible) {
    if (buttonCanvas) buttonCanvas->SetActive(visible);
}

bool SupportUI::buttonCanvasVisible() const {
    return buttonCanvas && buttonCanvas->activeSelf();
}

void SupportUI::Pause() {
    paused_ = true;
    ShowAgain();
}

// Forgetting pending_ keeps a screen that was asked for before closing from opening by itself the
// next time the canvas shows.
void SupportUI::Resume() {
    paused_ = false;
    pending_ = nullptr;
    SetButtonCanvasVisible(false);
}

// Starts a new stack with this panel at the bottom, so the back button is hidden here and Back
// closes the screens.
void SupportUI::ShowStartButtons() {
    backStack_.clear();
    RegisterBackStep(startButtonsPanel.get());
    ShowOnly(startButtonsPanel.get());
    SetHeaderTitle(Translate("usdk_support_title"));
    if (ticketsButton) ticketsButton->gameObject()->SetActive(conversationsEnabled);
}

void SupportUI::RegisterBackStep(engine::GameObject* panel) {
    if (!panel) return;
    // Opening the panel already on top adds no second step; otherwise Back would seem to do
    // nothing once.
    if (!backStack_.empty() && backStack_.back().get() == panel) return;
    backStack_.push_back(engine::Ref<engine::GameObject>(panel));
}

void SupportUI::ShowPanel(engine::GameObject* panel) {
    ShowOnly(panel);
}

void SupportUI::HidePanel(engine::GameObject* panel) {
    if (panel) panel->SetActive(false);
}

// For use after ShowPanel, which hides the button when the stack holds a single step.
void SupportUI::ShowBackButton() {
    if (backButton) backButton->gameObject()->SetActive(true);
}

void SupportUI::SetHeaderTitle(const std::string& title) {
    if (headerTitle) headerTitle->text = title;
}

// Used for new requests; SendReply sends none.
void SupportUI::SetRequestFormCustomFields(SupportCustomFields fields) {
    customFields_ = std::move(fields);
}

// Before the desk is ready, the wish is stored in pending_ and a message shown; Update calls this
// again once initialised. There is one slot, so the last screen asked for wins. After that the
// panel opens at once and its content follows with the desk's answer.
void SupportUI::OpenHelpCenter() {
    SupportMain* m = main();
    if (!m || !m->isInitialised()) {
        engine::Ref<SupportUI> self(this);
        pending_ = [self] {
            if (self) self->OpenHelpCenter();
        };
        ShowMessage(m && m->status() == SupportMain::Status::Refused ? "usdk_unavailable"
                                                                     : "usdk_loading");
        return;
    }
    RegisterBackStep(helpCenterPanel.get());
    ShowOnly(helpCenterPanel.get());
    SetHeaderTitle(Translate("usdk_help_center_title"));
    if (helpCenterErrorScreen) helpCenterErrorScreen->SetActive(false);
    DestroyChildren(helpCenterView.get());
    loading_ = true;
    if (loadingIndicator) loadingIndicator->SetActive(true);
    engine::Ref<SupportUI> self(this);
    m->desk()->HelpCenter([self](std::optional<SupportHelpCenter> hc, const std::string& why) {
        if (!self) return;
        if (!hc) {
            engine::Log::Warning("[Support] the help centre could not be loaded: " + why);
            if (self->helpCenterErrorScreen) self->helpCenterErrorScreen->SetActive(true);
            self->FinishLoading();
            return;
        }
        self->helpCenter_ = std::move(*hc);
        // The hook is copied first, so it may replace or clear onHelpCenterLoaded while it runs.
        // With a hook set, rendering is left to it, and loading_ stays true until FinishLoading is
        // called, as RenderHelpCenter does.
        if (auto hook = self->onHelpCenterLoaded)
            hook();
        else
            self->RenderHelpCenter();
    });
}

// Builds one list per section, grouped by category in the desk's order. In a category with
// sections A and B, A carries the category's title and B an empty one. A category without sections
// shows nothing, and neither does a section whose category is unknown.
void SupportUI::RenderHelpCenter() {
    DestroyChildren(helpCenterView.get());
    for (const SupportCategory& c : helpCenter_.categories) {
        bool first = true;
        for (const SupportSection& s : helpCenter_.sections) {
            if (s.categoryId != c.id || !helpCenterContainer) continue;
            engine::GameObject* obj =
                engine::Instantiate(articleListTemplate, helpCenterContainer.get());
            if (auto* list = obj ? obj->GetComponent<SupportArticleList>() : nullptr)
                list->Init(first ? CleanHtml(c.name) : "", CleanHtml(s.name), s.id, this,
                           helpCenterErrorScreen.get());
            first = false;
        }
    }
    FinishLoading();
}

// Ends loading after success and failure alike. Stacking comes before scrolling because it changes
// the container's height. Articles that arrive later stack the container again.
void SupportUI::FinishLoading() {
    loading_ = false;
    if (loadingIndicator) loadingIndicator->SetActive(false);
    if (helpCenterContainer) StackRows(*helpCenterContainer, 28);
    if (helpCenterScroll) helpCenterScroll->SetVerticalNormalizedPosition(1);
}

void SupportUI::OpenArticle(const SupportArticle& article) {
    RegisterBackStep(articlePanel.get());
    ShowOnly(articlePanel.get());
    const WebViewObject::Page page = WebViewObject::ParseHtml(article.body);
    SetHeaderTitle(Translate("usdk_article_title"));
    if (articleTitle) articleTitle->text = CleanHtml(article.title);
    // The blank line goes in only between two non-empty parts: title "T" and text "B" are
    // separated by it, while an empty title leaves just "B".
    if (articleBody)
        articleBody->text = page.title.empty() || page.text.empty()
                                ? page.title + page.text
                                : page.title + "\n\n" + page.text;
}

// Waits through pending_ like OpenHelpCenter. Text already typed in the form is left alone; only
// the status line is cleared.
void SupportUI::OpenRequestForm(const std::string&) {
    SupportMain* m = main();
    if (!m || !m->isInitialised()) {
        engine::Ref<SupportUI> self(this);
        pending_ = [self] {
            if (self) self->OpenRequestForm("");
        };
        ShowMessage(m && m->status() == SupportMain::Status::Refused ? "usdk_unavailable"
                                                                     : "usdk_loading");
        return;
    }
    RegisterBackStep(requestFormPanel.get());
    ShowOnly(requestFormPanel.get());
    SetHeaderTitle(Translate("usdk_contact_us_title"));
    if (requestStatus) requestStatus->text = "";
}

void SupportUI::OpenSupport(const std::string&) {
    SupportMain* m = main();
    if (!m || !m->isInitialised()) {
        engine::Ref<SupportUI> self(this);
        pending_ = [self] {
            if (self) self->OpenSupport("");
        };
        ShowMessage(m && m->status() == SupportMain::Status::Refused ? "usdk_unavailable"
                                                                     : "usdk_loading");
        return;
    }
    // A hook takes the place of everything below, so registering the back step, showing the panel
    // and loading the tickets are then its job.
    if (auto hook = onSupportPanelOpened) {
        hook();
        return;
    }
    RegisterBackStep(ticketListPanel.get());
    Pause();
    ShowPanel(ticketListPanel.get());
    HidePanel(requestFormPanel.get());
    HidePanel(ticketReplyPanel.get());
    // Must follow ShowPanel: when the ticket list is the only step, ShowOnly has just hidden the
    // button, and here it serves to close the screens.
    ShowBackButton();
    SetHeaderTitle(Translate("usdk_conversations_title"));
    if (conversationsEnabled) LoadTickets();
}

// Replaces tickets_ only on success; after a failure the earlier list and its rows stay, with the
// error in the status line.
void SupportUI::LoadTickets() {
    SupportMain* m = main();
    if (!m || !m->isInitialised()) return;
    if (ticketListStatus) ticketListStatus->text = Translate("usdk_loading");
    engine::Ref<SupportUI> self(this);
    m->desk()->Tickets(
        [self](std::optional<std::vector<SupportTicket>> list, const std::string& why) {
            if (!self) return;
            if (!list) {
                engine::Log::Warning("[Support] the requests could not be loaded: " + why);
                if (self->ticketListStatus)
                    self->ticketListStatus->text = self->Translate("usdk_error_network");
                return;
            }
            self->tickets_ = std::move(*list);
            // Most recently updated first; the stable sort keeps the desk's order for equal times.
            // Times 5, 9, 5 give 9 and then the two fives as they came.
            std::stable_sort(self->tickets_.begin(), self->tickets_.end(),
                             [](const SupportTicket& a, const SupportTicket& b) {
                                 return a.updatedAt > b.updatedAt;
                             });
            self->FillTickets();
            // An open conversation is drawn from tickets_ as well, so it is refilled here; this is
            // how a reply just sent appears.
            if (self->openTicket_ && self->ticketReplyPanel && self->ticketReplyPanel->activeSelf())
                self->FillConversation();
        });
}

void SupportUI::FillTickets() {
    engine::GameObject* container = ticketListContainer.get();
    if (!container) return;
    DestroyChildren(container);
    engine::Ref<SupportUI> self(this);
    for (const SupportTicket& t : tickets_) {
        engine::GameObject* obj = engine::Instantiate(ticketRowTemplate, container);
        auto* row = obj ? obj->GetComponent<SupportRow>() : nullptr;
        if (!row) continue;
        // The opening message serves as the row's title, the subject only when there are no
        // comments.
        const std::string first = t.comments.empty() ? t.subject : t.comments.front().body;
        if (row->title) row->title->text = Excerpt(Trim(first), 56);
        // The status becomes part of a translation key, so an empty one is read as "open" to give
        // "usdk_status_open".
        const std::string status = t.status.empty() ? "open" : t.status;
        if (row->detail)
            row->detail->text = Translate("usdk_status_" + status) + "  \xC2\xB7  " +
                                Translate("usdk_updated") + " " +
                                DateText(t.updatedAt ? t.updatedAt : t.createdAt);
        // The id is captured, not the ticket, because the next load replaces tickets_.
        const int64_t id = t.id;
        if (row->button)
            row->button->onClick.AddListener([self, id] {
                if (self) self->OpenTicket(id);
            });
    }
    StackRows(*container, 12);
    if (ticketListStatus)
        ticketListStatus->text = tickets_.empty() ? Translate("usdk_no_tickets") : "";
}

// Shows the ticket from the list already loaded, without asking the desk. openTicket_ is set
// first, since FillConversation finds the ticket by it.
void SupportUI::OpenTicket(int64_t id) {
    openTicket_ = id;
    RegisterBackStep(ticketReplyPanel.get());
    ShowOnly(ticketReplyPanel.get());
    SetHeaderTitle(Translate("usdk_request_title"));
    if (replyStatus) replyStatus->text = "";
    FillConversation();
}

void SupportUI::FillConversation() {
    engine::GameObject* container = conversationContainer.get();
    if (!container) return;
    DestroyChildren(container);
    auto it = std::find_if(tickets_.begin(), tickets_.end(),
                           [&](const SupportTicket& t) { return t.id == openTicket_; });
    // A ticket that is no longer in the list leaves the conversation empty.
    if (it == tickets_.end()) return;
    for (const SupportComment& c : it->comments) {
        engine::GameObject* obj = engine::Instantiate(commentRowTemplate, container);
        auto* row = obj ? obj->GetComponent<SupportRow>() : nullptr;
        if (!row) continue;
        // The user's own comments read "you" whatever name they carry; an agent without a name
        // gets the general label.
        const std::string who = c.fromAgent ? (c.name.empty() ? Translate("usdk_agent") : c.name)
                                            : Translate("usdk_you");
        if (row->title) row->title->text = who + "  \xC2\xB7  " + DateText(c.createdAt);
        if (row->detail) row->detail->text = Trim(c.body);
        // Rows grow with their text: about 70 characters a line.
        size_t chars = 0;
        for (unsigned char ch : c.body)
            if ((ch & 0xC0) != 0x80) ++chars;
        // At least one line, rounded up: 141 characters give 3 lines and a height of 148, an empty
        // text 1 line and 88. StackRows below reads these heights.
        const float lines = std::max(1.0f, std::ceil(static_cast<float>(chars) / 70.0f));
        obj->rect().sizeDelta.y = 58 + 30 * lines;
    }
    StackRows(*container, 10);
}

// An empty message is answered on the form; a send already under way or a desk that is not ready
// makes the call return quietly. On failure the typed message stays in the field for another try.
void SupportUI::SendRequest() {
    SupportMain* m = main();
    const std::string message = requestMessage ? Trim(requestMessage->text()) : "";
    if (message.empty()) {
        if (requestStatus) requestStatus->text = Translate("usdk_message_required");
        return;
    }
    if (sending_ || !m || !m->isInitialised()) return;
    // Without a wrapper the braces fill the body in field order: requester's name, comment, custom
    // fields, tags, subject. Name and subject stay empty.
    SupportRequestBody body =
        createRequestWrapper ? createRequestWrapper("", "", message, customFields_, requestTags)
                             : SupportRequestBody{"", message, customFields_, requestTags, ""};
    // Shared with SendReply, so one message at a time is under way, be it a request or a reply.
    // The callback resets it before looking at the result, so a failure does not block the next
    // send.
    sending_ = true;
    if (requestSend) requestSend->SetInteractable(false);
    if (requestStatus) requestStatus->text = Translate("usdk_sending");
    engine::Ref<SupportUI> self(this);
    m->desk()->CreateRequest(body, [self](std::optional<int64_t> id, const std::string& why) {
        if (!self) return;
        self->sending_ = false;
        if (self->requestSend) self->requestSend->SetInteractable(true);
        if (!id) {
            engine::Log::Warning("[Support] the request could not be sent: " + why);
            if (self->requestStatus)
                self->requestStatus->text = self->Translate("usdk_error_network");
            return;
        }
        // The field is emptied before the status is written, because a change of its text runs the
        // listener from Awake, which blanks the status line.
        if (self->requestMessage) self->requestMessage->SetText("");
        if (self->requestStatus) self->requestStatus->text = self->Translate("usdk_request_sent");
    });
}

void SupportUI::SendReply() {
    SupportMain* m = main();
    const std::string message = replyMessage ? Trim(replyMessage->text()) : "";
    if (message.empty()) {
        if (replyStatus) replyStatus->text = Translate("usdk_message_required");
        return;
    }
    // 0 in openTicket_ means that no ticket is open, so there is nothing to reply to.
    if (sending_ || !m || !m->isInitialised() || !openTicket_) return;
    SupportRequestBody body = createRequestWrapper
                                  ? createRequestWrapper("", "", message, {}, requestTags)
                                  : SupportRequestBody{"", message, {}, requestTags, ""};
    sending_ = true;
    if (replySend) replySend->SetInteractable(false);
    engine::Ref<SupportUI> self(this);
    m->desk()->AddComment(
        openTicket_, body, [self](std::optional<bool> ok, const std::string& why) {
            if (!self) return;
            self->sending_ = false;
            if (self->replySend) self->replySend->SetInteractable(true);
            if (!ok) {
                engine::Log::Warning("[Support] the reply could not be sent: " + why);
                if (self->replyStatus)
                    self->replyStatus->text = self->Translate("usdk_error_network");
                return;
            }
            if (self->replyMessage) self->replyMessage->SetText("");
            if (self->replyStatus) self->replyStatus->text = "";
            // The sent reply is not added by hand; loading the list again brings it back from the
            // desk and refills the conversation.
            self->LoadTickets();
        });
}

// Leaves the top step and shows the one below. From start, tickets and reply it goes to tickets,
// then to start, where the button disappears; one more call closes. Steps whose panels have been
// destroyed are skipped, and if none is left the screens close.
void SupportUI::Back() {
    if (backStack_.size() <= 1) {
        Close();
        return;
    }
    backStack_.pop_back();
    while (!backStack_.empty() && !backStack_.back()) backStack_.pop_back();
    if (backStack_.empty()) {
        Close();
        return;
    }
    engine::GameObject* panel = backStack_.back().get();
    ShowOnly(panel);
    // ShowOnly does not touch the header, so the title of the panel returned to is set again here.
    if (panel == startButtonsPanel.get())
        SetHeaderTitle(Translate("usdk_support_title"));
    else if (panel == helpCenterPanel.get())
        SetHeaderTitle(Translate("usdk_help_center_title"));
    else if (panel == requestFormPanel.get())
        SetHeaderTitle(Translate("usdk_contact_us_title"));
    else if (panel == ticketListPanel.get()) {
        SetHeaderTitle(Translate("usdk_conversations_title"));
        // Back on the list no ticket is open, so a later load does not refill a conversation.
        openTicket_ = 0;
    }
}

// A hook replaces Resume, so hiding the canvas and dropping pending_ are then up to it.
void SupportUI::Close() {
    if (auto hook = onClose)
        hook();
    else
        Resume();
}

void SupportUI::Update() {
    SupportMain* m = main();
    if (!m || !buttonCanvasVisible()) return;
    if (pending_ && m->isInitialised()) {
        // Moved out and cleared before the call, because the action may store a new pending_ that
        // must survive. A moved-from std::function has no guaranteed state, hence the explicit
        // null.
        auto run = std::move(pending_);
        pending_ = nullptr;
        run();
        return;
    }
    // Only an empty screen or the message panel is written over, so an opened panel stays.
    // Repeating this lets "loading" turn into "unavailable" when the desk refuses.
    const bool refused = m->status() == SupportMain::Status::Refused;
    // Nothing to show yet: say why.
    if (!currentPanel() || (messagePanel && messagePanel->activeSelf())) {
        if (refused)
            ShowMessage("usdk_unavailable");
        else if (!m->isInitialised())
            ShowMessage("usdk_loading");
    }
}

}  // namespace platform::sdk
