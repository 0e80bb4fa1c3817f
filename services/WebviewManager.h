#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/CorvaneMonoSingleton.h"
#include "framework/FrameworkSeams.h"
#include "framework/MyCSV.h"

// Outside links (from the packaged URL table "Configs/URL") and the in-app web view, as far as
// the framework, play session and account layers use them. The view itself is recorded:
// `shownUrl` is the page asked for; a close runs on the manager's next frame. The live instance
// is the framework's web view (IWebView).
class WebviewManager : public CorvaneMonoSingleton<WebviewManager>, public IWebView {
public:
    static constexpr const char* kUrlTable = "Configs/URL";
    static constexpr const char* kPublicSite = "https://www.varnhold.example";
    static constexpr const char* kHelpDeskSite = "https://help.varnhold.example";

    // Row "New Articles Check" in the language column, else the public site's latest-article
    // query for this product.
    std::string LinkCheckNews() override;
    // The support contact form.
    std::string LinkContact() const;
    // The URL table (loaded on first use; none while the resource is missing).
    const MyCSV::Table* DictURL();
    // Column of the URL table for the device's language and country (12 columns).
    int LanguageIndex();
    // The row's cell in the language column, else `defaultLink`.
    std::string GetURL(const std::string& key, const std::string& defaultLink);

    void Show(const std::string& url, std::function<void()> onClose = nullptr,
              std::function<void()> onGUI = nullptr);
    void CloseWebView() override;
    bool isShow() const override { return _isShow; }

    void Awake() override;
    void Update() override;

    std::string shownUrl;
    int showCount = 0;

private:
    static std::string ProductSlug();
    std::optional<MyCSV::Table> mDictURL;
    int mLastLanguageIndex = -1;
    bool _isShow = false;
    bool _isOnActionCloseWebView = false;
    std::function<void()> mActionClose;
    std::function<void()> actionOnGUI;
};
