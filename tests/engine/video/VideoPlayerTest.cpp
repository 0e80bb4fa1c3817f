// The clip player over clips written to a temporary folder: reading a clip, frames shown by
// game time, the end event, looping, bad clips, and the scripted clips tests rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::VideoClip;
using engine::VideoPlayer;

class VideoPlayerTest : public vh::test::WorldTest {
protected:
    // Scripts are set through static calls, so one left behind would still apply to a later test
    // that uses the same url.
    void TearDown() override {
        VideoPlayer::ClearScripts();
        WorldTest::TearDown();
    }
    // A clip of `frames` frames of different widths (1, 2, 3, ... pixels) at `fps`.
    std::string WriteClip(const std::string& name, int frames, const std::string& header) {
        const auto folder = dir_ / name;
        std::filesystem::create_directories(folder);
        // The frame list sits beside the frame folder, and its entries are relative to the
        // directory that holds it, such as "three/0.png".
        std::ofstream clip(dir_ / (name + ".clip"));
        clip << header << "\n";
        for (int i = 0; i < frames; ++i) {
            // Frame i is i + 1 pixels wide, so the width on screen tells which frame is shown: 1
            // for the first, 3 for the third.
            auto texture = engine::Texture2D::Create(i + 1, 1);
            const auto png = engine::ImageConversion::EncodeToPNG(*texture);
            std::ofstream(folder / (std::to_string(i) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), png.size());
            clip << name << "/" << i << ".png\n";
        }
        // The path is given without ".clip", the form the loader and the player's url take. The
        // stream closes on return, so the list is fully written before a caller loads it.
        return (dir_ / name).string();
    }
    VideoPlayer* MakePlayer(const std::string& url) {
        auto* obj = engine::GameObject::Create("Video");
        // A second call points image_ at the newer player's image, while ends_ goes on counting
        // for every player of the test.
        image_ = obj->AddComponent<engine::Image>();
        auto* player = obj->AddComponent<VideoPlayer>();
        player->url = url;
        player->loopPointReached.AddListener([this](VideoPlayer*) { ++ends_; });
        return player;
    }
    int ShownWidth() const {
        return image_->sprite ? static_cast<int>(image_->sprite->rect().width) : 0;
    }

    vh::test::TempDir dir_;
    engine::Image* image_ = nullptr;
    int ends_ = 0;
};

TEST_F(VideoPlayerTest, PlaysEachFrameInTurnAndReportsTheEndOnce) {
    auto* player = MakePlayer(WriteClip("three", 3, "fps 2"));
    EXPECT_EQ(player->length(), 0);  // unknown until prepared
    player->Prepare();
    ASSERT_TRUE(player->isPrepared());
    EXPECT_DOUBLE_EQ(player->length(), 1.5);
    player->Play();
    EXPECT_EQ(ShownWidth(), 1);
    // At 2 frames a second a frame lasts 0.5 s: 0.6 s falls in the second, 1.1 s in the third, and
    // 1.7 s is past the end at 1.5 s.
    Advance(0.6);
    EXPECT_EQ(ShownWidth(), 2);
    Advance(0.5);
    EXPECT_EQ(ShownWidth(), 3);
    EXPECT_EQ(ends_, 0);
    Advance(0.6);
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(ShownWidth(), 3);  // the last frame stays
    Advance(2);
    EXPECT_EQ(ends_, 1);
}

TEST_F(VideoPlayerTest, ALoopingClipReportsEveryPass) {
    auto* player = MakePlayer(WriteClip("loop", 2, "fps 4"));
    player->isLooping = true;
    // Play without Prepare has to get the clip ready by itself. The ends fall at 0.5, 1.0 and 1.5
    // s, and the fourth would come at 2.0 s.
    player->Play();
    Advance(1.6);  // three passes of 0.5 s
    EXPECT_EQ(ends_, 3);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoPlayerTest, BadClipsNeverPrepare) {
    EXPECT_FALSE(VideoClip::Load(""));
    EXPECT_FALSE(VideoClip::Load((dir_ / "missing").string()));
    EXPECT_FALSE(VideoClip::Load(WriteClip("nofps", 2, "rate 2")));
    EXPECT_FALSE(VideoClip::Load(WriteClip("zerofps", 2, "fps 0")));
    EXPECT_FALSE(VideoClip::Load(WriteClip("noframes", 0, "fps 2")));
    const std::string gap = WriteClip("gap", 3, "fps 2");
    // The list still names the removed picture, and one missing frame rejects the whole clip.
    std::filesystem::remove(dir_ / "gap" / "1.png");
    EXPECT_FALSE(VideoClip::Load(gap));

    auto* player = MakePlayer(gap);
    player->Play();
    Advance(3);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->length(), 0);
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(image_->sprite, nullptr);
}

TEST_F(VideoPlayerTest, ScriptedClipsNeverPrepareNeverEndOrPrepareLate) {
    const std::string url = WriteClip("clip", 2, "fps 4");
    VideoPlayer::SetScript(url, VideoPlayer::Script::NeverPrepares);
    auto* never = MakePlayer(url);
    never->Play();
    Advance(5);
    EXPECT_FALSE(never->isPrepared());

    // A script belongs to a url, and all three players share one, so the old script has to go
    // before the next is set.
    VideoPlayer::ClearScripts();
    VideoPlayer::SetScript(url, VideoPlayer::Script::NeverEnds);
    auto* endless = MakePlayer(url);
    endless->Play();
    Advance(5);
    EXPECT_TRUE(endless->isPlaying());
    // The count covers both players, so zero also shows that the first one stayed silent.
    // Unscripted, the 0.5 s clip would have ended long before 5 s.
    EXPECT_EQ(ends_, 0);

    VideoPlayer::ClearScripts();
    VideoPlayer::SetPrepareDelay(url, 2);
    auto* late = MakePlayer(url);
    late->Prepare();
    // The delay of 2 s runs in game time: not ready at 1.5 s, ready at 2.5 s.
    Advance(1.5);
    EXPECT_FALSE(late->isPrepared());
    Advance(1);
    EXPECT_TRUE(late->isPrepared());
    EXPECT_DOUBLE_EQ(late->length(), 0.5);
}

TEST_F(VideoPlayerTest, StopRewindsAndTracksMuteApart) {
    auto* player = MakePlayer(WriteClip("two", 2, "fps 2"));
    player->Play();
    Advance(0.7);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->time(), 0);
    // Frame -1 means that no frame is current; 0 would be the first picture.
    EXPECT_EQ(player->frame(), -1);
    player->SetDirectAudioMute(1, true);
    EXPECT_TRUE(player->GetDirectAudioMute(1));
    EXPECT_FALSE(player->GetDirectAudioMute(0));
    // A track number below zero reads as not muted.
    EXPECT_FALSE(player->GetDirectAudioMute(-1));
}

}  // namespace
