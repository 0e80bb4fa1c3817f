#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "platform/sdk/CountryDetectorAndroid.h"
#include "services/WebviewManager.h"
#include "tests/support/WorldFixture.h"

namespace {

class WebviewStubTest : public vh::test::WorldTest {
protected:
    void TearDown() override {
        CountryDetectorAndroid::SetDeviceCountryPlugin(nullptr);
        WorldTest::TearDown();
    }
    WebviewManager* Make() {
        return engine::GameObject::Create("Webview")->AddComponent<WebviewManager>();
    }
};

TEST_F(WebviewStubTest, NewsCheckLinkFromTheLanguageColumnOrTheDefault) {
    engine::Application::SetSystemLanguage(engine::SystemLanguage::French);
    EXPECT_NE(Make()->LinkCheckNews().find("action=latestarticle&t=fr"), std::string::npos);

    struct Case {
        engine::SystemLanguage language;
        const char* country;
        int column;
    };
    const Case cases[] = {{engine::SystemLanguage::English, "CA", 8},
                          {engine::SystemLanguage::Romanian, "GB", 0},
                          {engine::SystemLanguage::English, "FR", 0},
                          {engine::SystemLanguage::Romanian, "ZZ", 1},
                          {engine::SystemLanguage::Japanese, "US", 9}};
    for (const auto& c : cases) {
        engine::Application::SetSystemLanguage(c.language);
        std::string country = c.country;
        CountryDetectorAndroid::SetDeviceCountryPlugin([country] { return country; });
        auto* web = Make();
        EXPECT_EQ(web->LanguageIndex(), c.column) << c.country;
        engine::Destroy(web->gameObject());
        Step();
    }

    engine::Resources::Override("Configs/URL", "Name,a,b\nOther,x,y\n");
    engine::Application::SetProductName("Dravik Collection");
    EXPECT_EQ(Make()->LinkCheckNews(),
              std::string(WebviewManager::kPublicSite) +
                  "/wp-admin/admin-ajax.php?action=latestarticle&t=us&game=dravik-collection");
}

TEST_F(WebviewStubTest, ShowAndClose) {
    auto* web = Make();
    int closed = 0;
    web->Show(web->LinkContact(), [&] { ++closed; });
    EXPECT_TRUE(web->isShow());
    EXPECT_EQ(web->shownUrl.rfind("https://", 0), 0u);
    web->CloseWebView();
    Step();
    EXPECT_FALSE(web->isShow());
    EXPECT_EQ(closed, 1);
    Step();
    EXPECT_EQ(closed, 1);
}

}  // namespace
