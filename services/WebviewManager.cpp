#include "services/WebviewManager.h"

#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Resources.h"
#include "framework/Installed.h"
#include "framework/StringFormat.h"
#include "framework/UnicodeText.h"
#include "platform/sdk/CountryDetectorAndroid.h"

std::string WebviewManager::ProductSlug() {
    std::string slug = UnicodeText::ToLower(engine::Application::productName());
    for (auto& c : slug)
        if (c == ' ') c = '-';
    return slug;
}

const MyCSV::Table* WebviewManager::DictURL() {
    if (!mDictURL) {
        auto text = engine::Resources::LoadText(kUrlTable);
        if (text) mDictURL = MyCSV::DeserializeByRowAndRowName(*text, false, ',', '"', "\\n");
    }
    return mDictURL ? &*mDictURL : nullptr;
}

int WebviewManager::LanguageIndex() {
    using engine::SystemLanguage;
    if (mLastLanguageIndex < 0) {
        switch (engine::Application::systemLanguage()) {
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
            default:
                mLastLanguageIndex = 1;
                break;
        }
    }
    if (mLastLanguageIndex <= 2 || mLastLanguageIndex == 8) {
        std::string country = CountryDetectorAndroid::GetCountryCode();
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
    const auto* table = DictURL();
    int column = LanguageIndex();
    const auto* cells = table ? table->Find(key) : nullptr;
    if (table && !cells) {
        engine::Log::Error(StringFormat("ERROR - NO URL FOUND FOR KEY {0}", key));
        return defaultLink;
    }
    if (!cells || column < 0 || static_cast<size_t>(column) >= cells->size()) {
        engine::Log::Error(
            StringFormat("ERROR - NO URL FOUND FOR KEY {0} language {1} with error {2}", key,
                         column, table ? "row too short" : "no URL table"));
        return defaultLink;
    }
    return (*cells)[column];
}

std::string WebviewManager::LinkCheckNews() {
    return GetURL("New Articles Check",
                  std::string(kPublicSite) +
                      "/wp-admin/admin-ajax.php?action=latestarticle&t=us&game=" + ProductSlug());
}

std::string WebviewManager::LinkContact() const {
    return std::string(kHelpDeskSite) + "/hc/en/requests/new";
}

void WebviewManager::Show(const std::string& url, std::function<void()> onClose,
                          std::function<void()> onGUI) {
    mActionClose = std::move(onClose);
    actionOnGUI = std::move(onGUI);
    shownUrl = url;
    ++showCount;
    _isShow = true;
}

void WebviewManager::CloseWebView() {
    _isOnActionCloseWebView = true;
}

void WebviewManager::Awake() {
    CorvaneMonoSingleton::Awake();
    if (instance() == this) Installed<IWebView>::Set(this, this);
}

void WebviewManager::Update() {
    if (!_isOnActionCloseWebView) return;
    _isOnActionCloseWebView = false;
    auto close = std::move(mActionClose);
    mActionClose = nullptr;
    actionOnGUI = nullptr;
    _isShow = false;
    if (close) close();
}
