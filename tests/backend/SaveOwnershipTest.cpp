// The account manager as the owner of the save-slot store.
#include <gtest/gtest.h>

#include "backend/AccountManager.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "framework/GameConfigs.h"
#include "saves/GameSave.h"
#include "tests/support/WorldFixture.h"

namespace {

class SaveSlotTest : public vh::test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The second test shows what the reset is for: the store outlives the account that made
        // it. Clearing it and the configs first gives each test its own start, and the account
        // comes last, after game 0 is selected.
        GameSave::ResetForTesting();
        GameConfigs::ResetForTesting();
        GameConfigs::LoadConfig();  // three titles, game code "DV"
        GameConfigs::SetIndexGame(0);
        account = engine::GameObject::Create("Account")->AddComponent<AccountManager>();
    }
    void TearDown() override {
        GameSave::ResetForTesting();
        GameConfigs::ResetForTesting();
        WorldTest::TearDown();
    }

    AccountManager* account = nullptr;
};

TEST_F(SaveSlotTest, TheStoreIsTheAccountsAndOutlivesIt) {
    ASSERT_NE(GameSave::Instance(), nullptr);
    EXPECT_EQ(GameSave::Instance(), account->GameSaveManager().get());
    GameSave* first = GameSave::Instance();
    world().DestroyImmediate(account->gameObject());
    // The pointer is unchanged although the account is gone, so code that holds it does not depend
    // on the account's lifetime.
    EXPECT_EQ(GameSave::Instance(), first);

    GameSave::ResetForTesting();
    EXPECT_EQ(GameSave::Instance(), nullptr) << "no account singleton, nothing remembered";
}

TEST_F(SaveSlotTest, TheAccountsAgeClassPicksTheFolder) {
    // Age 8 is below 13, which gives class 0 and the Save_Underage folder; destroying the account
    // moves the class to 2 without another SetUserAge call.
    account->SetUserAge(8);  // under 13
    EXPECT_EQ(GameSave::AccountAgeClass(), 0);
    EXPECT_EQ(GameSave::Instance()->RootPath(),
              engine::Files::DataPath().string() + "/Save_Underage/");
    world().DestroyImmediate(account->gameObject());
    EXPECT_EQ(GameSave::AccountAgeClass(), 2) << "no account: over-age";
}

}  // namespace
