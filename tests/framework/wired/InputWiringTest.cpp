/*
 * Checks that the input layer's callbacks, installed by the fixture, reach the manager, the stored
 * settings and the image cache. Each test calls a hook as input code would and compares the result
 * with the state behind it.
 */
#include <gtest/gtest.h>

#include "framework/GameSettings.h"
#include "framework/MyImageController.h"
#include "framework/MyImageLoader.h"
#include "input/InputSeams.h"
#include "tests/framework/wired/FrameworkFixture.h"

namespace {

class InputWiringTest : public vh::test::FrameworkTest {};

TEST_F(InputWiringTest, InputHooksReachTheApplicationSingleton) {
    ASSERT_TRUE(InputHooks::soundEnabled);
    EXPECT_TRUE(InputHooks::SoundOn());
    gm()->SaveSoundSetting(false);
    // The hook asks the manager at each call, so a change made after the wiring is seen.
    EXPECT_FALSE(InputHooks::SoundOn());
    gm()->SetModePlay(PlayingMode::Multiplayer_Local);
    EXPECT_EQ(InputHooks::playMode(), 2);

    InputHooks::saveInputSettings({{"A", 0}, {"B", 1}});
    EXPECT_EQ(engine::Prefs::GetString(GameSettings::GameSettingKey), "{\"A\":0,\"B\":1}");
}

TEST_F(InputWiringTest, ControllerSpritesComeFromTheImageCache) {
    // With no image controller in the world the hook gives an empty list.
    EXPECT_TRUE(InputHooks::controllerSprites(ControllerSpriteList::Modern).empty());
    auto* holder = engine::GameObject::Create("Images");
    holder->AddComponent<MyImageLoader>()->m_IsSplash = true;
    holder->AddComponent<MyImageController>();
    EXPECT_EQ(InputHooks::controllerSprites(ControllerSpriteList::Modern).size(), 29u);
    EXPECT_EQ(InputHooks::controllerSprites(ControllerSpriteList::Arcade).size(), 29u);
    EXPECT_GE(InputHooks::controllerSprites(ControllerSpriteList::Joy).size(), 2u);
}

}  // namespace
