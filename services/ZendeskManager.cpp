/*
 * Runs customer support inside the game on top of a support SDK. Opening support copies a template
 * once, wires the SDK's callbacks to the manager and starts it; a name prompt may come first, and
 * then a coroutine waits for the SDK and opens the chosen window. Closing destroys the copy and
 * empties the references to it, which is how waiting coroutines learn that they should end.
 * Separately, a countdown driven by Update polls for answers to the player's requests and shows a
 * toast when some are unread. The player's name passes from the prompt to the manager through the
 * stored preferences.
 */
#include "services/ZendeskManager.h"

#include <algorithm>
#include <regex>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "framework/CorvaneLocalizationMng.h"
#include "framework/GameConfigs.h"
#include "framework/GameManager.h"
#include "platform/sdk/AdvertisingIdClient.h"
#include "platform/sdk/SupportSdk.h"
#include "services/NotificationManager.h"
#include "services/ServiceSettings.h"
#include "services/SupportSettings.h"

namespace sdk = platform::sdk;

namespace {

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), so "Zoë" counts as 3
// although it takes 4 bytes.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Gives an empty text while no localisation manager is alive, so the prompt can still open, with
// blank captions.
std::string SecondTable(const std::string& key) {
    auto* table = CorvaneLocalizationMng::instance();
    return table ? table->GetDirectString(key) : std::string();
}

}  // namespace

// ---------------------------------------------------------------- info and constants

ZendeskInfo ZendeskInfo::FromSettings() {
    const SupportSettings s = SupportSettings::Load();
    return {s.appId, s.clientId, s.deskAddress};
}

// This and the getters below ask the settings on each call and keep nothing, so an id is never
// older than the call.
int64_t ZendeskConstant::zendesk_advertisingId() {
    return SupportSettings::Load().fieldAdvertisingId;
}
int64_t ZendeskConstant::zendesk_playerid() {
    return SupportSettings::Load().fieldPlayerId;
}
int64_t ZendeskConstant::zendesk_gdpr() {
    return SupportSettings::Load().fieldGdpr;
}
int64_t ZendeskConstant::zendesk_deviceModel() {
    return SupportSettings::Load().fieldDeviceModel;
}
int64_t ZendeskConstant::zendesk_operatingSystem() {
    return SupportSettings::Load().fieldOperatingSystem;
}
int64_t ZendeskConstant::zendesk_gamename() {
    return SupportSettings::Load().fieldGameName;
}
int64_t ZendeskConstant::zendesk_gameVersion() {
    return SupportSettings::Load().fieldGameVersion;
}
int64_t ZendeskConstant::zendesk_typeAge() {
    return SupportSettings::Load().fieldTypeAge;
}

void ZendeskConstant::ShowToasts(const std::string& message) {
    sdk::StudioUtilityPlugin::CallStatic(SupportSettings::Load().toastPluginClass, "ShowToast",
                                         message);
}

// ---------------------------------------------------------------- the name prompt

bool ZendeskUserInput::ValidateUsername(const std::string& name) {
    // The length is measured in characters, not bytes, so names in any script meet the same
    // limits: "Zoë" is accepted and "Al" is not.
    const size_t n = CodePoints(name);
    return n >= 3 && n <= 100;
}

// Keeps the prompt hidden until Init decides whether it is needed, and makes the panel's close
// button the only listener on that button.
void ZendeskUserInput::Awake() {
    if (mainObj) mainObj->SetActive(false);
    if (auto* close = btnCloseHelpPanel.get()) {
        close->onClick.RemoveAllListeners();
        engine::Ref<ZendeskUserInput> self(this);
        close->onClick.AddListener([self] {
            if (!self) return;
            if (auto* ui = self->gameObject()->GetComponentInParent<sdk::SupportUI>()) ui->Resume();
        });
    }
}

// Each id is swapped for 0 as it is removed, so a later call does not try to remove the same
// listener again.
void ZendeskUserInput::Unbind() {
    if (btnOk) btnOk->onClick.RemoveListener(std::exchange(okListener_, 0));
    if (btnSkip) btnSkip->onClick.RemoveListener(std::exchange(skipListener_, 0));
    if (inputName) inputName->onValueChanged.RemoveListener(std::exchange(changeListener_, 0));
}

// Returns true when a name is stored and the help centre is opening, false while the prompt waits
// for the player. The manager uses the result to show or hide the SDK's buttons.
bool ZendeskUserInput::Init(ZendeskManager* manager) {
    manager_ = engine::Ref<ZendeskManager>(manager);
    const std::string stored = engine::Prefs::GetString(ZendeskConstant::zendesk_username, "");
    // A name stored earlier is taken as it is; ValidateUsername checks only what is typed into the
    // prompt.
    if (!stored.empty()) {
        if (mainObj) mainObj->SetActive(false);
        OpenHelpCenter();
        return true;
    }
    if (messageError) messageError->text = "";
    const std::string caption = SecondTable(keyLocalize_label_name);
    if (label) label->text = caption;
    if (inputName)
        if (auto* placeholder = dynamic_cast<engine::Text*>(inputName->placeholder.get()))
            placeholder->text = caption;
    if (txtOk) txtOk->text = SecondTable(keyLocalize_button_confirm);
    if (txtSkip) txtSkip->text = SecondTable(keyLocalize_button_skip);
    // Init runs on every opening, and the same copy may still be in use. Without this, one press
    // of OK would run its handler several times.
    Unbind();
    engine::Ref<ZendeskUserInput> self(this);
    if (btnOk)
        okListener_ = btnOk->onClick.AddListener([self] {
            if (self) self->OnOKclick();
        });
    if (btnSkip)
        skipListener_ = btnSkip->onClick.AddListener([self] {
            if (self) self->OnSkipClick();
        });
    if (inputName) {
        changeListener_ = inputName->onValueChanged.AddListener([self](const std::string& v) {
            if (self) self->ValueChange(v);
        });
        inputName->autocorrection = true;
    }
    if (mainObj) mainObj->SetActive(true);
    // Typing goes straight into the name.
    if (auto* events = engine::EventSystem::current(); events && inputName) {
        // Selection comes before activation, so the event system already points at the field when
        // it starts taking text.
        events->SetSelectedGameObject(inputName->gameObject());
        inputName->ActivateInputField();
    }
    return false;
}

void ZendeskUserInput::OnOKclick() {
    // A missing input field counts as an empty name, which fails the check and shows the error
    // text.
    const std::string name = inputName ? inputName->text() : "";
    if (!ValidateUsername(name)) {
        if (messageError) messageError->text = SecondTable(keyLocalize_message_error);
        return;
    }
    // Stored before the help centre opens, because the manager reads the name back from the
    // preferences instead of receiving it as an argument.
    engine::Prefs::SetString(ZendeskConstant::zendesk_username, name);
    engine::Prefs::Save();
    OpenHelpCenter();
}

void ZendeskUserInput::OnSkipClick() {
    // The player declined: the prompt goes with the SDK's screens.
    if (mainObj) mainObj->SetActive(false);
    // Nothing is stored when the player skips, so the next opening asks for the name again.
    if (auto* ui = gameObject()->GetComponentInParent<sdk::SupportUI>()) ui->Resume();
}

// The error disappears with the first edit; the new text is not checked until OK is pressed.
void ZendeskUserInput::ValueChange(const std::string&) {
    if (messageError) messageError->text = "";
}

void ZendeskUserInput::OpenHelpCenter() {
    if (mainObj) mainObj->SetActive(false);
    // The manager is held by a reference that can become empty; the prompt is hidden in either
    // case.
    if (auto* m = manager_.get()) m->ShowZendeskHelp();
}

void ZendeskUserInput::OnDestroy() {
    Unbind();
    if (messageError) messageError->text = "";
}

// ---------------------------------------------------------------- the manager

std::map<std::string, std::string>& ZendeskManager::Localize() {
    // Returns the handler's own map, so changes made by the caller take effect there. Without a
    // handler the caller gets a shared map that is emptied on every call, so nothing written to it
    // lasts.
    if (auto* handler = zendeskLocalizationHandler.get()) return handler->translations();
    static std::map<std::string, std::string> none;
    none.clear();
    return none;
}

// No value means that the handler or the key is missing; a key whose translation is empty still
// returns a value.
std::optional<std::string> ZendeskManager::SupportText(const std::string& key) const {
    auto* handler = zendeskLocalizationHandler.get();
    if (!handler) return std::nullopt;
    const auto& map = handler->translations();
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

void ZendeskManager::Awake() {
    CorvaneMonoSingleton::Awake();
    if (instance() != this) return;
    Installed<ISupportTexts>::Set(this, this);
    // Read once here and used by each later onInitZendesk, so changed credentials are not picked
    // up while this manager lives.
    zendeskInfo = ZendeskInfo::FromSettings();
    // A handler assigned beforehand wins, then one already on this object; only then is one added.
    // Start relies on this having happened.
    if (!zendeskLocalizationHandler) {
        auto* handler = GetComponent<sdk::SupportLocalization>();
        if (!handler) handler = gameObject()->AddComponent<sdk::SupportLocalization>();
        zendeskLocalizationHandler = engine::Ref<sdk::SupportLocalization>(handler);
    }
}

void ZendeskManager::Start() {
    if (auto* handler = zendeskLocalizationHandler.get()) {
        handler->SetLocale(kLocaleValue);
        if (!handler->ReadTranslationData("", true))
            engine::Log::Warning("[ZendeskManager] the support translations cannot be read");
    }
}

// Does nothing while a copy exists, so both OpenHelpCenter and the reply poll can call it freely.
// After CloseZendesk the next call builds a new copy.
void ZendeskManager::onInitZendesk() {
    if (objZendesk) return;
    if (!zendeskTemplate) {
        engine::Log::Error("[ZendeskManager] no support template: support stays off");
        return;
    }
    engine::GameObject* copy = engine::Instantiate(zendeskTemplate, gameObject());
    if (!copy) return;
    objZendesk = engine::Ref<engine::GameObject>(copy);
    zendeskUserInput =
        engine::Ref<ZendeskUserInput>(copy->GetComponentInChildren<ZendeskUserInput>(true));
    zendeskUI = engine::Ref<sdk::SupportUI>(copy->GetComponentInChildren<sdk::SupportUI>(true));
    _zendeskMain =
        engine::Ref<sdk::SupportMain>(copy->GetComponentInChildren<sdk::SupportMain>(true));
    // The callbacks belong to the copy and may fire after the manager is gone, so each one tests
    // this reference first.
    engine::Ref<ZendeskManager> self(this);
    if (auto* ui = zendeskUI.get()) {
        ui->onSupportPanelOpened = [self] {
            if (self) self->ShowMyTicketsWindow();
        };
        ui->createRequestWrapper =
            [self](const std::string& name, const std::string& email, const std::string& message,
                   const sdk::SupportCustomFields& fields, const std::vector<std::string>& tags) {
                // The SDK needs a request body even when the manager is gone; the message, fields
                // and tags are kept, while name and subject stay empty.
                if (!self) return sdk::SupportRequestBody{"", message, fields, tags, ""};
                return self->CreateRequestWrapperObject(name, email, message, fields, tags);
            };
        ui->onHelpCenterLoaded = [self] {
            if (self) self->RenderMyHelpCenter();
        };
        // The template's close control.
        ui->onClose = [self] {
            if (self) self->CloseZendesk();
        };
    }
    if (auto* main = _zendeskMain.get()) {
        // The credentials and desk address must be in place before the SDK's components are set up
        // and initialised.
        main->SetCredentials(zendeskInfo.AppId, zendeskInfo.ClientId);
        main->deskAddress = zendeskInfo.DeskAddress;
        main->SetupComponents();
        main->Initialise();
        main->InitialiseNow();
    }
}

void ZendeskManager::OpenHelpCenter(HelpCenterWindow window) {
    // Remembered first because the window may open much later, after the player has entered a name
    // and the SDK has started.
    heplCenterWindow = window;
    // Only a copy left from before needs showing again; one created just below starts fresh.
    if (objZendesk)
        if (auto* ui = zendeskUI.get()) ui->ShowAgain();
    onInitZendesk();
    if (!objZendesk) return;
    objZendesk->SetActive(true);
    // Without a prompt in the template the help centre opens directly, and the comma expression
    // makes that count as shown.
    const bool shown = zendeskUserInput ? zendeskUserInput->Init(this) : (ShowZendeskHelp(), true);
    // While the prompt is open the SDK's buttons stay hidden; ShowZendeskHelpIE brings them back
    // once the SDK is ready.
    if (auto* ui = zendeskUI.get()) ui->SetButtonCanvasVisible(shown);
    MuteMenuVideo(true);
}

void ZendeskManager::ShowZendeskHelp() {
    StartCoroutine(ShowZendeskHelpIE());
}

// A failure gives an empty id and a warning, so support still opens without it.
std::string ZendeskManager::AdvertisingValues() const {
    const sdk::AdvertisingIdClient::Info info = sdk::AdvertisingIdClient::GetAdvertisingIdInfo();
    if (!info.ok) {
        engine::Log::Warning("[ZendeskManager] the advertising id cannot be read: " + info.error);
        return "";
    }
    return info.id;
}

engine::Routine ZendeskManager::ShowZendeskHelpIE() {
    if (auto* main = _zendeskMain.get()) main->SetEnabled(true);
    // Read on every opening, since the prompt may have stored the name a moment ago.
    username = engine::Prefs::GetString(ZendeskConstant::zendesk_username, "");
    _advertisingId = AdvertisingValues();
    // The reference is tested at each step because CloseZendesk can empty it during the wait; the
    // loop then ends and the test below leaves the routine.
    while (_zendeskMain && !_zendeskMain->isInitialised()) {
        // A refusal is for the run: the SDK's screens say so.
        if (_zendeskMain->status() == sdk::SupportMain::Status::Refused) co_return;
        // Waits in real time, so a paused game does not hold up the start of support.
        co_await engine::RealSeconds(kWaitStepSeconds);
    }
    // Fetched only after the wait, because the copy it belongs to may have been closed or replaced
    // meanwhile.
    sdk::SupportUI* ui = zendeskUI.get();
    if (!_zendeskMain || !ui) co_return;
    MuteMenuVideo(true);
    ui->SetButtonCanvasVisible(true);
    switch (heplCenterWindow) {
        case HelpCenterWindow::FAQ:
            ui->OpenHelpCenter();
            _isOpened = true;
            break;
        case HelpCenterWindow::Ticket:
            ui->OpenSupport("");
            _isOpened = true;
            break;
        case HelpCenterWindow::Request:
            ui->OpenRequestForm("");
            _isOpened = true;
            break;
        // Shows the start buttons and leaves _isOpened as it was, since no particular window has
        // been opened.
        case HelpCenterWindow::none:
            ui->ShowStartButtons();
            break;
    }
    // Comes after _advertisingId has been filled above; the fields would otherwise carry an older
    // or empty id.
    SetInvisibleCustomFields();
}

// Collects the ticket fields the player does not fill in, pairing each id from the settings with
// its current value.
sdk::SupportCustomFields ZendeskManager::InvisibleCustomFields() const {
    const SupportSettings s = SupportSettings::Load();
    const bool underAge = ServiceSettings::AgeType() == GameConfigs::TYPE_AGE::underage;
    sdk::SupportCustomFields fields;
    // For an under-age player the advertising field is left out altogether, not sent empty. The
    // same holds while no account is alive, because AgeType then answers under age.
    if (!underAge) fields.emplace_back(s.fieldAdvertisingId, _advertisingId);
    // The entry stays in the list even without a source, with an empty value.
    fields.emplace_back(s.fieldPlayerId, playerIdSource ? playerIdSource() : "");
    fields.emplace_back(s.fieldGdpr, PlatformFieldValues());
    fields.emplace_back(s.fieldDeviceModel, engine::SystemInfo::deviceModel());
    fields.emplace_back(s.fieldOperatingSystem, engine::SystemInfo::operatingSystem());
    fields.emplace_back(s.fieldGameName, s.gameTag);
    fields.emplace_back(s.fieldGameVersion, std::to_string(GameConfigs::GameClientVersion));
    fields.emplace_back(s.fieldTypeAge, TypeAge());
    return fields;
}

void ZendeskManager::SetInvisibleCustomFields() {
    if (auto* ui = zendeskUI.get()) ui->SetRequestFormCustomFields(InvisibleCustomFields());
}

void ZendeskManager::ShowMyTicketsWindow() {
    StartCoroutine(ShowMyTicketsWindowIE());
}

engine::Routine ZendeskManager::ShowMyTicketsWindowIE() {
    while (!zendeskUI) {
        // If the copy is gone there is nothing left to wait for, and without this exit the loop
        // would never end.
        if (!objZendesk) co_return;
        co_await engine::RealSeconds(kWaitStepSeconds);
    }
    sdk::SupportUI* ui = zendeskUI.get();
    ui->RegisterBackStep(ui->ticketListPanel.get());
    ui->Pause();
    ui->ShowPanel(ui->ticketListPanel.get());
    ui->HidePanel(ui->requestFormPanel.get());
    ui->HidePanel(ui->ticketReplyPanel.get());
    ui->ShowBackButton();
    // Without a translation handler the key itself serves as the title.
    ui->SetHeaderTitle(zendeskLocalizationHandler
                           ? zendeskLocalizationHandler->Text("usdk_conversations_title")
                           : "usdk_conversations_title");
    if (ui->conversationsEnabled) ui->LoadTickets();
}

// Ignores the name and email handed over by the SDK: the stored player name goes into the body,
// and the fields and tags pass through unchanged.
sdk::SupportRequestBody ZendeskManager::CreateRequestWrapperObject(
    const std::string&, const std::string&, const std::string& message,
    const sdk::SupportCustomFields& customFields, const std::vector<std::string>& tags) {
    // A request can arrive before ShowZendeskHelpIE has filled the name, so it is fetched here
    // when empty.
    if (username.empty())
        username = engine::Prefs::GetString(ZendeskConstant::zendesk_username, "");
    return {username, message, customFields, tags, GetSubject()};
}

void ZendeskManager::ClearExistingHelpCenterPage() {
    sdk::SupportUI* ui = zendeskUI.get();
    engine::GameObject* view = ui ? ui->helpCenterView.get() : nullptr;
    if (!view) return;
    // Walks over a copy of the list, because detaching a child changes the view's own list during
    // the loop.
    for (engine::GameObject* child : std::vector<engine::GameObject*>(view->children())) {
        // Detaching takes the child out of the view straight away, whenever the destruction itself
        // takes effect.
        child->SetParent(nullptr);
        engine::Destroy(child);
    }
}

// Replaces the SDK's page with the sections of one category, the one whose id the settings give.
// It runs each time the SDK reports the help centre as loaded, so the old entries are cleared
// first.
void ZendeskManager::RenderMyHelpCenter() {
    sdk::SupportUI* ui = zendeskUI.get();
    if (!ui) return;
    ClearExistingHelpCenterPage();
    const int64_t family = GetCategoriesID();
    const sdk::SupportHelpCenter& hc = ui->helpCenter();
    int rendered = 0;
    for (const sdk::SupportCategory& category : hc.categories) {
        if (category.id != family) continue;
        // Only the first section that is actually shown carries the category name. If the first of
        // three cannot be created, the second gets the heading, because the flag changes only
        // after a successful Init.
        bool first = true;
        for (const sdk::SupportSection& section : hc.sections) {
            if (section.categoryId != family) continue;
            const std::string categoryName = sdk::SupportUI::CleanHtml(category.name);
            const std::string sectionName = sdk::SupportUI::CleanHtml(section.name);
            engine::GameObject* obj =
                ui->helpCenterContainer
                    ? engine::Instantiate(ui->articleListTemplate, ui->helpCenterContainer.get())
                    : nullptr;
            auto* list = obj ? obj->GetComponent<sdk::SupportArticleList>() : nullptr;
            if (!list) {
                engine::Log::Error("[ZendeskManager] a help-centre section cannot be shown");
                // A copy without the list component is of no use and would stay in the container
                // as an empty entry.
                if (obj) engine::Destroy(obj);
                continue;
            }
            list->Init(first ? categoryName : "", sectionName, section.id, ui,
                       ui->helpCenterErrorScreen.get());
            first = false;
            ++rendered;
        }
    }
    // Covers an unknown category, one without sections, and sections that all failed to appear.
    if (rendered == 0 && ui->helpCenterErrorScreen) ui->helpCenterErrorScreen->SetActive(true);
    // Also after a failure above.
    ui->FinishLoading();
}

// Emptying the references makes waiting coroutines stop and lets onInitZendesk build a new copy.
// The reply poll keeps running and retries until there is one.
void ZendeskManager::CloseZendesk() {
    if (auto* copy = objZendesk.get()) engine::Destroy(copy);
    objZendesk.reset();
    zendeskUserInput.reset();
    zendeskUI.reset();
    _zendeskMain.reset();
    auto* gm = GameManager::instance();
    // The menu video gets its sound back only if the game's sound is on; without a game manager it
    // stays muted.
    MuteMenuVideo(!(gm && gm->SOUND_ENABLE()));
    _isOpened = false;
}

void ZendeskManager::OnCreateRequest(std::function<void()> onDone) {
    // The fields are refreshed before onDone runs, so a form opened from it carries current
    // values.
    SetInvisibleCustomFields();
    if (onDone) onDone();
}

bool ZendeskManager::ValidateEmail(const std::string& email) {
    // An address is at most 254 characters; longer texts are not addresses (and would make
    // the matcher recurse deeply).
    if (email.empty() || email.size() > 254) return false;
    // Compiled once and kept. The part after the @ needs at least one dot, so a host of "mail"
    // fails while "mail.example" passes; letter case does not matter.
    static const std::regex pattern(
        "[a-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@"
        "([a-z0-9]([a-z0-9-]*[a-z0-9])?\\.)+[a-z0-9]([a-z0-9-]*[a-z0-9])?",
        std::regex::ECMAScript | std::regex::icase);
    // The whole text has to match, so surrounding spaces or a second address make it invalid.
    return std::regex_match(email, pattern);
}

int64_t ZendeskManager::GetCategoriesID() const {
    return SupportSettings::Load().helpCenterCategoryId;
}

std::string ZendeskManager::GameFieldValues() const {
    return SupportSettings::Load().gameTag;
}

std::string ZendeskManager::TypeAge() const {
    // Follows the same age source as InvisibleCustomFields, so a player of unknown age is reported
    // as under age.
    return ServiceSettings::AgeType() == GameConfigs::TYPE_AGE::underage
               ? "data_request_underage_old"
               : "data_request_overage_old";
}

std::string ZendeskManager::GetSubject() const {
    return engine::Application::productName() + " support";
}

void ZendeskManager::MuteMenuVideo(bool mute) {
    // Acts on audio track 0 and does nothing while no menu video is installed.
    if (auto* video = Installed<IMenuVideo>::Get()) video->SetAudioTrackMute(0, mute);
}

// ---------------------------------------------------------------- reply poll

void ZendeskManager::onTriggerCSRequest(bool) {
    // The poll goes through the SDK's provider, so a copy must exist even if the player has never
    // opened support.
    if (!objZendesk) onInitZendesk();
    // Only the first trigger starts the countdown; later ones leave the running poll and its
    // timing alone.
    if (m_cs_have_request_first_time) {
        m_cs_have_request_first_time = false;
        m_cs_current_time_count_to_request = kFirstRequestSeconds;
    }
}

// A negative countdown means that the poll is idle or waiting for an answer. With 0.01 seconds
// left and a frame of 0.016, the value falls to -0.006 and the request step runs.
void ZendeskManager::Update() {
    if (m_cs_current_time_count_to_request < 0) return;
    m_cs_current_time_count_to_request -= static_cast<float>(engine::Time::deltaTime());
    if (m_cs_current_time_count_to_request > 0) return;
    RequestStep();
    // If the step set no new time, the request is still under way. Parking the countdown at -1
    // prevents another request on every frame until OnRequestUpdates starts it again.
    if (m_cs_current_time_count_to_request <= 0) m_cs_current_time_count_to_request = -1;
}

void ZendeskManager::RequestStep() {
    sdk::SupportMain* main = _zendeskMain.get();
    // While the SDK is absent or not ready, only the shorter retry countdown is set and nothing is
    // sent.
    if (!main || !main->isInitialised()) {
        m_cs_current_time_count_to_request = kRetryRequestSeconds;
        return;
    }
    engine::Ref<ZendeskManager> self(this);
    main->supportProvider().GetRequestUpdates([self](const sdk::SupportRequestUpdates* result) {
        if (self) self->OnRequestUpdates(result);
    });
}

void ZendeskManager::OnRequestUpdates(const sdk::SupportRequestUpdates* result) {
    // A null result counts as nothing unread. The overall flag alone is not enough: at least one
    // request must have updates of its own.
    const bool unread =
        result && result->hasUpdates &&
        std::any_of(result->requests.begin(), result->requests.end(),
                    [](const sdk::SupportRequestUpdate& r) { return r.hasUpdates; });
    if (unread) {
        // Marked as read before the toast, so the next poll does not announce the same answers
        // again.
        if (auto* main = _zendeskMain.get()) main->supportProvider().MarkRequestsRead();
        onHaveUnreadRequest();
    }
    // Set whatever the result was, since a failed poll would otherwise leave the countdown parked
    // and end the polling.
    m_cs_current_time_count_to_request = TIME_REQUEST;
}

void ZendeskManager::onHaveUnreadRequest() {
    // Restarts the full interval here as well, so a direct call also puts off the next poll.
    m_cs_current_time_count_to_request = TIME_REQUEST;
    if (auto* notifications = NotificationManager::instance()) notifications->ShowZDToastMessage();
}
