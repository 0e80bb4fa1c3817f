// The live service managers are the framework's analytics, web view and support texts.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/FrameworkSeams.h"
#include "framework/Installed.h"
#include "services/AnalyticsManager.h"
#include "services/WebviewManager.h"
#include "services/ZendeskManager.h"
#include "tests/support/WorldFixture.h"

namespace {

// Checks, through the interfaces the framework looks up, that adding a manager component fills its
// slot at once, that the first instance keeps it, and that destroying that instance empties it.
class InstalledServicesTest : public vh::test::WorldTest {};

TEST_F(InstalledServicesTest, TheLiveInstancesInstallThemselvesAndDuplicatesDoNot) {
    auto* managers = engine::GameObject::Create("Managers");
    auto* analytics = managers->AddComponent<AnalyticsManager>();
    auto* web = managers->AddComponent<WebviewManager>();
    auto* support = managers->AddComponent<ZendeskManager>();
    EXPECT_EQ(Installed<IAnalyticsReports>::Get(), analytics);
    EXPECT_EQ(Installed<IWebView>::Get(), web);
    EXPECT_EQ(Installed<ISupportTexts>::Get(), support);

    // The second set sits on its own object, so the first set stays alive and each slot must still
    // hold the first pointer.
    auto* others = engine::GameObject::Create("Others");
    others->AddComponent<AnalyticsManager>();
    others->AddComponent<WebviewManager>();
    others->AddComponent<ZendeskManager>();
    EXPECT_EQ(Installed<IAnalyticsReports>::Get(), analytics);
    EXPECT_EQ(Installed<IWebView>::Get(), web);
    EXPECT_EQ(Installed<ISupportTexts>::Get(), support);

    // Written through the concrete manager and read back through the interface; an unknown key
    // gives nullopt, not an empty string.
    support->Localize()["help"] = "Aide";
    EXPECT_EQ(Installed<ISupportTexts>::Get()->SupportText("help"), "Aide");
    EXPECT_EQ(Installed<ISupportTexts>::Get()->SupportText("other"), std::nullopt);

    // Immediate destruction lets the slots be checked without running a frame. They become null
    // and do not pass to the second set; the three manager pointers dangle from here on.
    world().DestroyImmediate(managers);
    EXPECT_EQ(Installed<IAnalyticsReports>::Get(), nullptr);
    EXPECT_EQ(Installed<IWebView>::Get(), nullptr);
    EXPECT_EQ(Installed<ISupportTexts>::Get(), nullptr);
}

}  // namespace
