/*
 * Resolves the app's outside links and runs its single in-app web view. Links come from a packaged
 * table by row and language column, with defaults built from the settings, and can be moved to
 * another site; the two legal links may later be replaced from a JSON feed. The web view works
 * through flags: Show and CloseWebView only record a request, Update acts on it, a coroutine loads
 * the page, and OnGUI draws the bar while the view is shown. SetUp must have run before the bar's
 * style is used, so Show calls it first. Closing destroys the view and prepares a fresh one.
 */
#include "services/WebviewManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputAction.h"
#include "engine/input/UIInputModule.h"
#include "engine/io/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/net/Http.h"
#include "engine/net/Url.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "framework/AudioController.h"
#include "framework/CorvaneDebug.h"
#include "framework/GameManager.h"
#include "framework/Installed.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "platform/sdk/WebViewObject.h"
#include "services/SupportSettings.h"

namespace {

namespace fs = std::filesystem;

// Shared by the whole process, not by one manager. An empty optional means that no override is
// set, which differs from an override holding an empty path.
std::optional<std::string>& StreamingAssetsOverride() {
    static std::optional<std::string> path;
    return path;
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
    return UnicodeText::ToLower(s.substr(0, prefix.size())) == prefix;
}

// Replaces spaces and nothing else, so escapes already in the link survive: "a b%20c" becomes
// "a%20b%20c".
std::string BlanksEncoded(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

// A relative page path, normalised; none when it is absolute, steps out of its folder or
// names a scheme.
std::optional<fs::path> PackagedPage(const std::string& link) {
    // A lone colon is refused too, which covers schemes without slashes such as "mailto:" as well
    // as drive letters.
    if (link.empty() || link.find("://") != std::string::npos ||
        link.find(':') != std::string::npos)
        return std::nullopt;
    // Normalising first folds harmless inner steps: "legal/../en.html" becomes "en.html" and is
    // accepted, while "legal/../../en.html" becomes "../en.html" and is refused below. A path
    // ending in a slash has no file name and is refused as well.
    const fs::path normal = fs::path(link).lexically_normal();
    if (normal.empty() || normal.is_absolute() || normal.has_root_path() ||
        normal.filename().empty())
        return std::nullopt;
    // After normalising, a relative path keeps ".." only where it would climb above its starting
    // folder.
    for (const auto& part : normal)
        if (part == "..") return std::nullopt;
    return normal;
}

}  // namespace

WebviewManager::WebviewManager() = default;
WebviewManager::~WebviewManager() = default;

// ---------------------------------------------------------------- links

std::string WebviewManager::ProductSlug() {
    // A product called "My Game" gives "my-game". Only spaces are replaced; other punctuation goes
    // into the link unchanged.
    std::string slug = UnicodeText::ToLower(engine::Application::productName());
    for (auto& c : slug)
        if (c == ' ') c = '-';
    return slug;
}

// The settings are asked on each call, so links built later follow the value that Load returns
// then.
std::string WebviewManager::Site() const {
    const std::string configured = SiteSettings::Load().publicSite;
    return configured.empty() ? kPublicSite : configured;
}

// Moves a link from the packaged site to the configured one and keeps its path, query and
// fragment. Links to other hosts, and an empty link, come back unchanged.
std::string WebviewManager::Rebased(const std::string& link) const {
    const std::string site = Site();
    const std::string packaged = kPublicSite;
    if (site == packaged || link.rfind(packaged, 0) != 0) return link;
    const std::string rest = link.substr(packaged.size());
    // The match must end where the host ends. A remainder of "/games/x" is moved, but ".org/x"
    // shows that the prefix was only the start of a longer host name, so that link stays.
    if (!rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return link;
    return site + rest;
}

// The pointer leads into this manager's own member, so it must not outlive the manager. Once
// filled, the table is not loaded again.
const MyCSV::Table* WebviewManager::DictURL() {
    if (!mDictURL) {
        auto text = engine::Resources::LoadText(kUrlTable);
        if (text) mDictURL = MyCSV::DeserializeByRowAndRowName(*text, false, ',', '"', "\\n");
    }
    return mDictURL ? &*mDictURL : nullptr;
}

// Works in two stages: the system language picks a column once, then the country refines the
// English columns. An English device starts at 0 and moves to 1 in the US; a French one stays at 4
// even in Canada. The result must match the column order of the packaged table.
int WebviewManager::LanguageIndex() {
    using engine::SystemLanguage;
    if (mLastLanguageIndex < 0) {
        switch (engine::Application::systemLanguage()) {
            case SystemLanguage::Dutch:
                mLastLanguageIndex = 7;
                break;
            case SystemLanguage::French:
                mLastLanguageIndex = 4;
                break;
            case SystemLanguage::German:
                mLastLanguageIndex = 5;
                break;
            case SystemLanguage::Italian:
                mLastLanguageIndex = 6;
                break;
            case SystemLanguage::Japanese:
                mLastLanguageIndex = 9;
                break;
            case SystemLanguage::Portuguese:
                mLastLanguageIndex = 10;
                break;
            case SystemLanguage::Russian:
                mLastLanguageIndex = 11;
                break;
            case SystemLanguage::Spanish:
                mLastLanguageIndex = 3;
                break;
            case SystemLanguage::English:
                mLastLanguageIndex = 0;
                break;
            // Languages without a column of their own share column 1 and still pass through the
            // country step below, so such a device in Australia ends at 2.
            default:
                mLastLanguageIndex = 1;
                break;
        }
    }
    // This runs on every call while the column is one of 0, 1, 2 or 8, so a changed country code
    // is noticed. Column 8 has to be listed because the result is stored in the same member:
    // without it, a device once seen in Canada would stay there. An unlisted country leaves the
    // column as it was.
    if (mLastLanguageIndex <= 2 || mLastLanguageIndex == 8) {
        const std::string country = CountryDetectorAndroid::GetCountryCode();
        if (country == "GB")
            mLastLanguageIndex = 0;
        else if (country == "US")
            mLastLanguageIndex = 1;
        else if (country == "AU")
            mLastLanguageIndex = 2;
        else if (country == "CA")
            mLastLanguageIndex = 8;
    }
    return mLastLanguageIndex;
}

std::string WebviewManager::GetURL(const std::string& key, const std::string& defaultLink) {
    const MyCSV::Table* table = DictURL();
    const int column = LanguageIndex();
    // A null here has two causes, a missing table or a missing row. The first test below handles
    // only the missing row; the second handles the missing table and a row that is too short.
    const std::vector<std::string>* cells = table ? table->Find(key) : nullptr;
    if (table && !cells) {
        engine::Log::Error(StringFormat("ERROR - NO URL FOUND FOR KEY {0}", key));
        return defaultLink;
    }
    if (!cells || column < 0 || static_cast<size_t>(column) >= cells->size()) {
        engine::Log::Error(StringFormat(
            "ERROR - NO URL FOUND FOR KEY {0} language {1} with error {2}", key, column,
            table ? "the row has no cell for this language" : "the URL table is missing"));
        return defaultLink;
    }
    // Only table cells are rebased; the default link is returned as given, so callers build it
    // from Site() themselves. An empty cell is returned empty and does not fall back to the
    // default.
    return Rebased((*cells)[static_cast<size_t>(column)]);
}

// The default is built before the lookup, whether or not it is needed, and already points at the
// configured site.
std::string WebviewManager::LinkCheckNews() {
    return GetURL(
        "New Articles Check",
        Site() + "/wp-admin/admin-ajax.php?action=latestarticle&t=us&game=" + ProductSlug());
}

std::string WebviewManager::LinkNews() {
    return GetURL("Social Feed", Site() + "/games/" + ProductSlug() + "/?t=us");
}

std::string WebviewManager::LinkLegalFeedIndex() {
    return GetURL("Legal Feed Index File for this game (json)",
                  Site() + "/wp-admin/admin-ajax.php?action=legals2-version&game=" +
                      SiteSettings::Load().feedSlug);
}

std::string WebviewManager::LinkCountryRegulationIndex() const {
    return Site() + "/wp-admin/admin-ajax.php?action=agegate&game=" + SiteSettings::Load().feedSlug;
}

std::string WebviewManager::LinkContact() const {
    return SiteSettings::Load().helpDeskSite + "/hc/en/requests/new";
}

// Uses the whole category setting, number and name together, as the last part of the path.
std::string WebviewManager::LinkFAQ() const {
    const SiteSettings s = SiteSettings::Load();
    return s.helpDeskSite + "/hc/en-us/categories/" + s.faqCategory;
}

std::string WebviewManager::LinkTolvoShop() const {
    const SiteSettings s = SiteSettings::Load();
    // The campaign name uses underscores where ProductSlug uses hyphens: "My Game" gives "my_game"
    // here.
    std::string campaign = UnicodeText::ToLower(engine::Application::productName());
    for (auto& c : campaign)
        if (c == ' ') c = '_';
    return s.shopSite + "/collections/" + s.shopSlug +
           "#utm_source=" + UnicodeText::ToUpper(s.shopMaker) +
           "&utm_medium=Banner&utm_campaign=" + campaign + "&utm_content=" + s.shopName;
}

// Refreshes the privacy and terms links. Each early exit and each failed reply leaves the links
// set in Awake, or by an earlier feed, in place. Failures found before sending run onError inside
// this call, so a caller must be ready for it before LoadLink returns.
void WebviewManager::LoadLink(std::function<void()> onDone, std::function<void()> onError) {
    // Holds its own copy of onError because the lambda is copied into the reply handler, which
    // runs after this method has returned.
    auto fail = [onError](const std::string& why) {
        engine::Log::Warning("[WebviewManager] the legal links stay as they are: " + why);
        if (onError) onError();
    };
    // This row has no default.
    const std::string link = GetURL("Legals", "");
    if (link.empty()) return fail("no \"Legals\" link in the URL table");
    // Checked apart from the link itself: the table can name a "Legals" link while the settings
    // name no site, and then no request is sent.
    if (SiteSettings::Load().publicSite.empty()) {
        // The desktop default: nothing leaves the machine.
        engine::Log::Info(
            "[WebviewManager] the settings name no public site: the legal links "
            "stay as they are");
        if (onError) onError();
        return;
    }
    // Plain http is accepted only for this machine, so the feed is not read unencrypted over a
    // network.
    if (!engine::net::IsHttps(link) && !engine::net::IsLoopbackHttp(link))
        return fail("the \"Legals\" link is neither https nor http to 127.0.0.1");
    // Created on first use and kept; LoadWebViewIE uses the same client for packaged pages.
    if (!http_) {
        if (auto* world = engine::World::Current())
            http_ = std::make_unique<engine::net::Http>(*world);
        else
            return fail("no frame loop");
    }
    // The reply may come after the manager is gone, so the handler holds a reference it can test
    // instead of a bare pointer.
    engine::Ref<WebviewManager> self(this);
    http_->Send(
        engine::net::HttpRequest::Get(link).Timeout(feedTimeoutSeconds),
        [self, onDone, fail](const engine::net::HttpResponse& r) {
            if (!self) return;
            if (r.failed()) {
                CorvaneDebug::LogError(r.errorText());
                return fail(r.timedOut ? "the feed did not answer in time" : r.errorText());
            }
            // With exceptions switched off, malformed JSON gives a discarded value, which the next
            // test catches together with valid JSON that is not an object, such as a list.
            auto doc = nlohmann::json::parse(r.body, nullptr, false);
            if (doc.is_discarded() || !doc.is_object())
                return fail("the feed's reply is not a JSON object");
            // Each link is judged by itself. With a good "PP" and no "TOU", only the privacy link
            // changes, and onDone still runs. The links must be https even when the feed itself
            // came from a loopback address.
            auto take = [&](const char* member, std::string& link) {
                auto it = doc.find(member);
                if (it == doc.end()) return;
                if (it->is_string() && engine::net::IsHttps(it->get<std::string>()))
                    link = it->get<std::string>();
                else
                    engine::Log::Warning(std::string("[WebviewManager] the feed's \"") + member +
                                         "\" is not an https link: ignored");
            };
            take("PP", self->mLinkPrivacyPolicy);
            take("TOU", self->mLinkTermsOfService);
            engine::Log::Info("[WebviewManager] the legal links are read from the feed");
            if (onDone) onDone();
        },
        this);
}

// ---------------------------------------------------------------- the web view

float WebviewManager::BarHeight() {
    // Show uses the same 0.09 for the bar and the page's top margin, so the two places must change
    // together.
    return 0.09f * static_cast<float>(engine::Screen::height());
}

std::string WebviewManager::StreamingAssetsPath() {
    if (auto& p = StreamingAssetsOverride()) return *p;
    return (engine::Resources::root() / "StreamingAssets").string();
}

void WebviewManager::SetStreamingAssetsPath(std::optional<std::string> path) {
    StreamingAssetsOverride() = std::move(path);
}

platform::sdk::WebViewObject* WebviewManager::webViewObject() const {
    return mWebViewObject.get();
}

engine::GraphicRaycaster* WebviewManager::raycaster() const {
    return mGraphicRaycaster.get();
}

// Any report from the page while the view counts as shown makes it visible again; before opening
// or after closing, a report is only logged.
void WebviewManager::OnViewReport(const std::string& what, const std::string& detail) {
    if (_isShow)
        if (auto* view = mWebViewObject.get()) view->SetVisibility(true);
    CorvaneDebug::Log("[WebviewManager] " + what + ": " + detail);
}

// Creates only what is missing, so it can be called repeatedly: from Start, before each Show, and
// after each close to replace the destroyed view.
void WebviewManager::SetUp() {
    if (!mGraphicRaycaster)
        mGraphicRaycaster = engine::Ref<engine::GraphicRaycaster>(
            engine::FindObjectOfType<engine::GraphicRaycaster>());
    if (!mStyleTransparent) mStyleTransparent = engine::GUIStyle{};
    // Built once from the scene's textures and colour; changing those fields afterwards does not
    // alter the bar. Only the font size is set anew, by each Show.
    if (!mStyleTopBar) {
        engine::GUIStyle bar;
        bar.normalBackground = _topBarNormalTexture;
        bar.activeBackground = _topBarFocusedTexture;
        bar.normalTextColor = _topBarFontColor;
        bar.activeTextColor = _topBarFontColor;
        bar.alignment = engine::TextAnchor::MiddleCenter;
        bar.bold = true;
        mStyleTopBar = bar;
    }
    if (!mWebViewObject) {
        auto* view = gameObject()->AddComponent<platform::sdk::WebViewObject>();
        engine::Ref<WebviewManager> self(this);
        // Makes one callback per kind of report. The label is a string literal, so keeping its
        // bare pointer is sound, and the manager is tested before use.
        auto report = [self](const char* what) {
            return [self, what](const std::string& detail) {
                if (self) self->OnViewReport(what, detail);
            };
        };
        view->Init(false, true, "", report("message"), report("error"), report("loaded"));
        mWebViewObject = engine::Ref<platform::sdk::WebViewObject>(view);
    }
}

// Records the request and lays out the bar; the page itself is loaded from Update. A second Show
// before the page opens replaces the address and both callbacks, and the first onClose is then not
// called.
void WebviewManager::Show(const std::string& url, std::function<void()> onClose,
                          std::function<void()> onGUI) {
    SetUp();
    mActionClose = std::move(onClose);
    actionOnGUI = std::move(onGUI);
    const float W = static_cast<float>(engine::Screen::width());
    const float H = static_cast<float>(engine::Screen::height());
    mRectWebview = {0, 0, W, H};
    // On a 1920 by 1080 screen the bar is 97.2 high and each button 121 wide (121.5 cut to a whole
    // number). Close starts at x 1799, forward at 1678 and back at 1557, and the font size is 45.
    const float h = 0.09f * H;
    const float w = static_cast<float>(static_cast<int>(h * 1.25f));
    mRectTopBar = {0, 0, W, h};
    mRectClose = {W - w, 0, w, h};
    mRectForward = {W - 2 * w, 0, w, h};
    mRectBack = {W - 3 * w, 0, w, h};
    mStyleTopBar->fontSize = static_cast<int>(h / 3 + 13);
    if (auto* view = mWebViewObject.get()) view->SetMargins(0, static_cast<int>(h), 0, 0);
    _isOnActionOpenWebView = true;
    // Update waits for a later frame than this one, so a "Submit" release in the frame of the
    // request does not open the page.
    _openAskedAt = engine::Time::frameCount();
    _url = url;
}

// Only sets a flag. The close button calls this from inside OnGUI, which is still using the view,
// so the teardown is left to Update.
void WebviewManager::CloseWebView() {
    _isOnActionCloseWebView = true;
}

void WebviewManager::SetNavigationEvents(bool on) {
    auto* world = engine::World::Current();
    engine::GameObject* obj = world ? world->Find(kEventSystemObject) : nullptr;
    if (auto* events = obj ? obj->GetComponent<engine::EventSystem>() : nullptr)
        events->sendNavigationEvents = on;
}

// Takes the address by value because the coroutine can outlive the caller's string.
engine::Routine WebviewManager::LoadWebViewIE(std::string url) {
    SetNavigationEvents(false);
    // Set before anything is loaded, so the bar and its close button appear even when the address
    // is refused or the page cannot be read.
    _isShow = true;
    if (auto* r = mGraphicRaycaster.get()) r->SetEnabled(false);
    if (StartsWithNoCase(url, "https://")) {
        if (auto* view = mWebViewObject.get()) {
            view->LoadURL(BlanksEncoded(url));
            view->SetVisibility(true);
        }
        co_return;
    }
    const std::optional<fs::path> page = PackagedPage(url);
    if (!page) {
        engine::Log::Warning(
            "[WebviewManager] neither an https link nor a page packaged with the app: nothing "
            "loads");
        co_return;
    }
    const std::string folder = StreamingAssetsPath();
    std::optional<std::string> bytes;
    // A folder that is itself a URL cannot be opened as a file, so its pages are fetched through
    // the HTTP client.
    if (folder.find("://") != std::string::npos) {
        if (!http_) http_ = std::make_unique<engine::net::Http>(*engine::World::Current());
        // Shared with the reply: the routine may end (a close) before it comes.
        auto reply = std::make_shared<std::optional<std::optional<std::string>>>();
        // The outer optional tells whether a reply has come, the inner one whether it succeeded. A
        // failed request therefore still ends the wait below, with no bytes.
        auto onReply = [reply](const engine::net::HttpResponse& r) {
            *reply = r.failed() ? std::optional<std::string>() : std::optional<std::string>(r.body);
        };
        http_->Send(engine::net::HttpRequest::Get(folder + "/" + page->generic_string()), onReply,
                    this);
        co_await engine::Until([&reply] { return reply->has_value(); });
        bytes = **reply;
    } else {
        if (auto data = engine::Files::ReadAll(fs::path(folder) / *page))
            bytes = std::string(data->begin(), data->end());
    }
    if (!bytes) {
        engine::Log::Warning("[WebviewManager] the packaged page " + page->generic_string() +
                             " cannot be read: nothing loads");
        co_return;
    }
    // The page keeps its relative path under the data directory, and an earlier copy is replaced
    // on each opening.
    const fs::path destination = engine::Files::Data(page->generic_string());
    if (!engine::Files::WriteAtomic(destination, *bytes)) {
        engine::Log::Warning("[WebviewManager] the page " + page->generic_string() +
                             " cannot be written to the data directory: nothing loads");
        co_return;
    }
    // The view is looked up again here because the routine may have been suspended since it
    // started.
    if (auto* view = mWebViewObject.get()) {
        view->LoadURL(BlanksEncoded("file://" + destination.string()));
        view->SetVisibility(true);
    }
}

// Undoes what LoadWebViewIE did, in a fixed order. The onClose callback runs while isShow() is
// still true and the old view still exists.
void WebviewManager::OnCloseWebView() {
    if (auto* gm = GameManager::instance(); gm && gm->SOUND_ENABLE())
        if (auto* audio = AudioController::instance()) audio->PlaySfx(SFX_ID::CLOSE);
    // The member is emptied before the call, so one Show's callback cannot run twice.
    if (auto close = std::exchange(mActionClose, nullptr)) close();
    // A load still waiting for its packaged page must stop here; otherwise it would put the old
    // page into the fresh view that SetUp creates below.
    if (loadRoutine_) StopCoroutine(std::exchange(loadRoutine_, 0));
    if (auto* view = mWebViewObject.get()) {
        view->SetVisibility(false);
        engine::Destroy(view);
    }
    if (auto* r = mGraphicRaycaster.get()) r->SetEnabled(true);
    // The reference has to be empty before SetUp runs, since SetUp adds a view only when it finds
    // none.
    mWebViewObject.reset();
    _isShow = false;
    actionOnGUI = nullptr;
    SetUp();
    SetNavigationEvents(true);
}

void WebviewManager::OnGUI() {
    using engine::GUI;
    if (!_isShow || !mStyleTopBar || !mStyleTransparent) return;
    platform::sdk::WebViewObject* view = mWebViewObject.get();
    GUI::Label(mRectTopBar, "", *mStyleTopBar);
    // The enabled flag applies to the controls drawn after it, so it is set before each button and
    // put back to true for the close button, which must work even without a view.
    GUI::enabled = view && view->CanGoBack();
    if (GUI::Button(mRectBack, "<", *mStyleTopBar) && view) view->GoBack();
    GUI::enabled = view && view->CanGoForward();
    if (GUI::Button(mRectForward, ">", *mStyleTopBar) && view) view->GoForward();
    GUI::enabled = true;
    if (GUI::Button(mRectClose, "X", *mStyleTopBar)) CloseWebView();
    // Touches on the bar outside the buttons do nothing.
    GUI::Button(mRectTopBar, "", *mStyleTransparent);
    // Called through a copy, so the callback may replace or clear actionOnGUI while it is running.
    if (auto onGUI = actionOnGUI) onGUI();
}

void WebviewManager::Awake() {
    CorvaneMonoSingleton::Awake();
    // A second manager stops here: it does not register as the web view and draws no bar.
    if (instance() != this) return;
    Installed<IWebView>::Set(this, this);
    // Starting values that hold until LoadLink brings others, so both links are usable without any
    // feed.
    mLinkPrivacyPolicy = Site() + "/legals/en-pp/";
    mLinkTermsOfService = Site() + "/legals/english-us-terms-of-use/";
    gui_ = engine::ImmediateGui::Add(*this, [this] { OnGUI(); });
}

void WebviewManager::Start() {
    SetUp();
    auto* world = engine::World::Current();
    engine::GameObject* obj = world ? world->Find(kEventSystemObject) : nullptr;
    // A borrowed pointer: the asset belongs to the input module.
    if (auto* module = obj ? obj->GetComponent<engine::UIInputModule>() : nullptr)
        _uiActionAssets = &module->actionsAsset();
    else
        engine::Log::Warning(
            "[WebviewManager] no UI input module on \"EventSystem\": the web "
            "view stays closed");
}

void WebviewManager::Update() {
    // Without the action asset neither request is handled, so a Show stays pending.
    if (!_uiActionAssets) return;
    // An unset function counts as touch, where no button release has to be awaited.
    const bool controller = isControllerMode && isControllerMode();
    auto released = [&](const char* action) {
        engine::InputAction* a = _uiActionAssets->FindAction(action);
        return a && a->WasReleasedThisFrame();
    };
    // With touch the page opens on the first later frame; with a controller, on the first later
    // frame in which "Submit" is released.
    if (_isOnActionOpenWebView && engine::Time::frameCount() > _openAskedAt &&
        (!controller || released("Submit"))) {
        _isOnActionOpenWebView = false;
        loadRoutine_ = StartCoroutine(LoadWebViewIE(_url));
    }
    // Tested after the open request, so when both are due in one frame the page is opened and then
    // closed again.
    if (_isOnActionCloseWebView && (!controller || released("Cancel"))) {
        _isOnActionCloseWebView = false;
        OnCloseWebView();
    }
}

// The GUI callback holds a bare pointer to this manager, so it must be removed before the manager
// goes away.
void WebviewManager::OnDestroy() {
    engine::ImmediateGui::Remove(gui_);
}
