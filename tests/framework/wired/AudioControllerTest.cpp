/*
 * Checks sound output: effects come from a pool of players that grows on demand, and music runs
 * through one source whose mixer level dips, switches clip and rises again. Game time moves
 * through Advance, so each check looks at a chosen moment of a clip or a fade. The first tests
 * drive the controller directly, and the last two go through the screen's shortcuts and
 * SceneMusic, which also obey the saved sound setting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/io/Prefs.h"
#include "tests/framework/wired/FrameworkFixture.h"

namespace {

class AudioControllerTest : public vh::test::FrameworkTest {};

TEST_F(AudioControllerTest, PackagedInterfaceSoundsAndMusicLoad) {
    ASSERT_EQ(audio()->sfxClip.size(), 5u);
    const char* names[] = {"sfx_select", "sfx_cancel", "sfx_open", "sfx_close", "sfx_pop"};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(audio()->sfxClip[i]) << names[i];
        // PlaySfx finds a clip by the position of its SFX_ID, so the order of the list matters:
        // CLOSE, for example, needs "sfx_close" at index 3.
        EXPECT_EQ(audio()->sfxClip[i]->name, names[i]);
        EXPECT_GT(audio()->sfxClip[i]->length(), 0.03f);
        EXPECT_LT(audio()->sfxClip[i]->length(), 0.2f);
        EXPECT_EQ(audio()->sfxClip[i]->frequency(), 48000);
    }
    auto music = engine::AudioClip::Load("Sounds/music_menu");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->frequency(), 48000);
    EXPECT_GE(music->length(), 20.0f);
    // It loops: the end runs on into the start without a jump.
    const auto& pcm = music->data();
    EXPECT_LT(std::fabs(pcm.back() - pcm.front()), 0.05f);
}

TEST_F(AudioControllerTest, PoolGrowsOnlyWhileEveryPlayerIsBusyAndReusesTheLastFreeOne) {
    audio()->elements.clear();
    for (SFX_ID id : {SFX_ID::SELECT, SFX_ID::CANCEL, SFX_ID::OPEN}) audio()->PlaySfx(id);
    ASSERT_EQ(audio()->elements.size(), 3u);
    for (auto& e : audio()->elements) EXPECT_TRUE(e->IsPlaying());
    EXPECT_EQ(audio()->elements[0]->gameObject()->parent(), audio()->gameObject());
    // Effects are shorter than 0.2 s, as the load test demands, so 0.3 s ends them all.
    Advance(0.3);
    for (auto& e : audio()->elements) EXPECT_FALSE(e->IsPlaying());

    audio()->PlaySfx(SFX_ID::CLOSE);
    EXPECT_EQ(audio()->elements.size(), 3u);
    // All three players are free here, and the last one, index 2, is taken rather than the first.
    EXPECT_TRUE(audio()->elements[2]->IsPlaying());
    EXPECT_EQ(audio()->elements[2]->audioSource->clip->name, "sfx_close");
    EXPECT_FALSE(audio()->elements[0]->IsPlaying());
    // A busy player refuses another clip.
    EXPECT_FALSE(audio()->elements[2]->Play(audio()->sfxClip[0]));
}

TEST_F(AudioControllerTest, MissingEffectPlaysNothingButMayStillGrowThePool) {
    audio()->elements.clear();
    audio()->sfxClip[4] = nullptr;
    audio()->PlaySfx(SFX_ID::POP);
    // The pool gains a player although the clip is null, and that player stays idle.
    ASSERT_EQ(audio()->elements.size(), 1u);
    EXPECT_FALSE(audio()->elements[0]->IsPlaying());
    // With two clips left, OPEN (index 2) lies past the end. The idle player from the first call
    // is still free, so the pool stays at one.
    audio()->sfxClip.resize(2);
    audio()->PlaySfx(SFX_ID::OPEN);  // past the list
    EXPECT_EQ(audio()->elements.size(), 1u);
    EXPECT_FALSE(audio()->elements[0]->IsPlaying());
}

TEST_F(AudioControllerTest, MusicChangeDipsSwitchesAndRisesAndALaterChangeWins) {
    auto first = engine::AudioClip::Tone("first", 440, 2);
    auto second = engine::AudioClip::Tone("second", 660, 2);
    auto* source = audio()->audioSource.get();
    audio()->PlayMusic(first);
    EXPECT_TRUE(audio()->isTransition);
    // A full dip takes 0.3 s, so after 0.1 s the level has fallen by a third, to 2/3.
    Advance(0.1);
    audio()->PlayMusic(second);  // stops the first change where it is
    Advance(0.15);
    // The second dip starts from the level the first reached (2/3) and halves it in 0.15 s.
    EXPECT_NEAR(audio()->mixer->GetLevel("Music"), 1.0f / 3, 0.06f);
    EXPECT_FALSE(source->isPlaying());
    // This is 0.35 s after the second change, past its 0.3 s dip, so the new clip is set and
    // playing.
    Advance(0.2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, second);
    Advance(0.3);
    EXPECT_FALSE(audio()->isTransition);
    EXPECT_NEAR(audio()->mixer->GetLevel("Music"), 1.0f, 1e-4);

    audio()->StopMusic();
    EXPECT_FALSE(source->isPlaying());
    source->clip = nullptr;
    audio()->StopMusic();  // nothing loaded: nothing happens

    audio()->SetMusicValue(0.25f);
    // The volume is stored in the preferences and applied to the source in the same call, and a
    // quarter of full volume still counts as turned on.
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("music_on", 1), 0.25f);
    EXPECT_FLOAT_EQ(source->volume(), 0.25f);
    EXPECT_TRUE(audio()->IsTurnOn());
    audio()->TurnOff();
    EXPECT_FALSE(audio()->IsTurnOn());
}

TEST_F(AudioControllerTest, SceneShortcutsPlayOnlyWithSoundOnExceptStopAndVolume) {
    auto clip = engine::AudioClip::Tone("menu", 440, 2);
    gm()->SaveSoundSetting(false);
    screen()->PlayMusic(clip);
    screen()->PlaySfx(SFX_ID::SELECT);
    // 0.7 s covers a whole dip and rise, so silence here means that the music was refused and not
    // that the change is still under way.
    Advance(0.7);
    EXPECT_FALSE(audio()->audioSource->isPlaying());
    EXPECT_EQ(Playing("sfx_select"), 0);
    // Volume is applied even while sound is off, unlike the two play shortcuts above.
    screen()->SetMusicVolume(0);
    EXPECT_FLOAT_EQ(audio()->audioSource->volume(), 0);

    gm()->SaveSoundSetting(true);
    screen()->PlayMusic(clip);
    screen()->PlaySfx(SFX_ID::SELECT);
    EXPECT_EQ(Playing("sfx_select"), 1);
    Advance(0.7);
    EXPECT_TRUE(audio()->audioSource->isPlaying());
    screen()->StopMusic();
    EXPECT_FALSE(audio()->audioSource->isPlaying());
}

TEST_F(AudioControllerTest, AScreensMusicStartsWithItOnlyWhileSoundIsOn) {
    auto clip = engine::AudioClip::Tone("menu", 440, 2);
    // The silent pass must come first, because the source would otherwise still be playing from
    // the pass with sound.
    for (bool sound : {false, true}) {
        gm()->SaveSoundSetting(sound);
        auto* screenMusic = engine::GameObject::Create("Screen")->AddComponent<SceneMusic>();
        // The clip is assigned after AddComponent has returned, so the component cannot count on
        // having it at creation. The music starts while time advances.
        screenMusic->clip = clip;
        Advance(0.7);  // the music change dips for 0.3 s first
        EXPECT_EQ(audio()->audioSource->isPlaying(), sound);
        if (sound) {
            EXPECT_EQ(audio()->audioSource->clip, clip);
        }
        engine::Destroy(screenMusic->gameObject());
    }
}

}  // namespace
