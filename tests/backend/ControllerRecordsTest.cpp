// The account manager as the owner of the controller records (the input layer's ControllerConfig).
#include <gtest/gtest.h>

#include "backend/AccountManager.h"
#include "engine/core/World.h"
#include "input/ControllerConfig.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Each test starts with an account manager already in the world, because the controller records
// are reached through it. The base set-up runs first so that there is a world to create it in.
class MappingFilesTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject::Create("Account")->AddComponent<AccountManager>();
    }
};

TEST_F(MappingFilesTest, InstanceNeedsTheAccountManager) {
    world().Destroy(AccountManager::instance()->gameObject());
    // Destroy takes effect with the frame, so the step must come before the question.
    Step();
    EXPECT_EQ(ControllerConfig::Instance(), nullptr);
    auto* again = GameObject::Create("Account2")->AddComponent<AccountManager>();
    EXPECT_EQ(ControllerConfig::Instance(), again->ControllerConfigManager().get());
}

}  // namespace
