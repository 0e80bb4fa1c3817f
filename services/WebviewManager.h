#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/ImmediateGui.h"
#include "framework/CorvaneMonoSingleton.h"
#include "framework/FrameworkSeams.h"
#include "framework/MyCSV.h"

namespace engine {
class GraphicRaycaster;
class InputActionAsset;
class Texture2D;
namespace net {
class Http;
}
}  // namespace engine
namespace platform::sdk {
class WebViewObject;
}

// The app's outside links and its one in-app web view.
//
// Links: the packaged URL table "Configs/URL" (a row name, then one link per language column),
// the language column of the device, the fixed links and the defaults of missing rows, and the
// privacy and terms links, refreshed from the "Legals" feed (LoadLink). Hosts and slugs are
// settings (services/SupportSettings.h); links of the table on the packaged public site move to
// the "publicSite" setting when it names one, and without it no feed is fetched.
//
// The web view: Show asks for a page; it opens on a later frame (in controller mode once
// "Submit" is released, so the press that chose the link does not reach the page), full screen
// below a bar drawn in the immediate-mode GUI with back, forward and close buttons, while the
// menus behind take neither touches nor controller navigation. It shows https links and pages
// packaged with the app (copied into the data directory first); anything else loads nothing,
// and the bar still closes. Main thread; the live instance is the framework's IWebView.
class WebviewManager : public CorvaneMonoSingleton<WebviewManager>, public IWebView {
public:
    static constexpr const char* kUrlTable = "Configs/URL";
    // The publisher's public site as the packaged table names it.
    static constexpr const char* kPublicSite = "https://www.varnhold.example";
    static constexpr const char* kHelpDeskSite = "https://help.varnhold.example";
    static constexpr const char* kEventSystemObject = "EventSystem";

    // ---- set in the scene
    std::shared_ptr<engine::Texture2D> _topBarNormalTexture;
    std::shared_ptr<engine::Texture2D> _topBarFocusedTexture;
    engine::Color _topBarFontColor = engine::Color::white();
    // The "Legals" feed's time-out.
    double feedTimeoutSeconds = 15;
    // Whether the player uses a controller (the input layer's HANDHELD mode); touch without it.
    std::function<bool()> isControllerMode;

    // ---- links
    std::string LinkCheckNews() override;
    std::string LinkNews();
    std::string LinkLegalFeedIndex();
    std::string LinkContact() const;
    std::string LinkFAQ() const;
    std::string LinkCountryRegulationIndex() const;
    std::string LinkTolvoShop() const;
    const std::string& LinkPrivacyPolicy() const { return mLinkPrivacyPolicy; }
    const std::string& LinkTermsOfService() const { return mLinkTermsOfService; }
    // The URL table (loaded on first use; none while the resource is missing, asked again at
    // the next use).
    const MyCSV::Table* DictURL();
    // Column of the URL table for the device's language and country (12 columns).
    int LanguageIndex();
    // The row's cell in the language column, else `defaultLink` (logged).
    std::string GetURL(const std::string& key, const std::string& defaultLink);
    // Fetches the "Legals" feed; exactly one of the actions runs when it ends (none when the
    // manager is destroyed first).
    void LoadLink(std::function<void()> onDone, std::function<void()> onError);

    // ---- the web view
    void Show(const std::string& url, std::function<void()> onClose = nullptr,
              std::function<void()> onGUI = nullptr);
    void CloseWebView() override;
    bool isShow() const override { return _isShow; }
    platform::sdk::WebViewObject* webViewObject() const;
    // The bar's height for the current screen (0.09 of its height).
    static float BarHeight();
    // Where packaged pages are read from (the resources' "StreamingAssets" unless set).
    static std::string StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::optional<std::string> path);

    engine::Rect mRectWebview, mRectTopBar, mRectBack, mRectForward, mRectClose;
    std::optional<engine::GUIStyle> mStyleTransparent, mStyleTopBar;
    bool waitingOpen() const { return _isOnActionOpenWebView; }
    bool waitingClose() const { return _isOnActionCloseWebView; }
    bool hasUiActions() const { return _uiActionAssets != nullptr; }
    engine::GraphicRaycaster* raycaster() const;

    WebviewManager();
    ~WebviewManager() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static std::string ProductSlug();
    std::string Site() const;
    std::string Rebased(const std::string& link) const;
    void SetUp();
    void OnGUI();
    engine::Routine LoadWebViewIE(std::string url);
    void OnCloseWebView();
    void SetNavigationEvents(bool on);
    void OnViewReport(const std::string& what, const std::string& detail);

    engine::Ref<platform::sdk::WebViewObject> mWebViewObject;
    engine::Ref<engine::GraphicRaycaster> mGraphicRaycaster;
    std::function<void()> mActionClose;
    std::function<void()> actionOnGUI;
    int mLastLanguageIndex = -1;
    engine::InputActionAsset* _uiActionAssets = nullptr;
    bool _isOnActionOpenWebView = false;
    bool _isOnActionCloseWebView = false;
    uint64_t _openAskedAt = 0;  // the frame of the Show that is waiting
    std::string _url;
    bool _isShow = false;
    std::optional<MyCSV::Table> mDictURL;
    std::string mLinkTermsOfService;
    std::string mLinkPrivacyPolicy;
    std::unique_ptr<engine::net::Http> http_;
    engine::ImmediateGui::Id gui_ = 0;
    engine::RoutineId loadRoutine_ = 0;
};
