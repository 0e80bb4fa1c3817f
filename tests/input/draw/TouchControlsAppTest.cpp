// The app started headless into a play session at a chosen screen size: its screenshot shows
// the on-screen controls at full size where the default layout puts them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "emulation/play/PlayGameScene.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "input/ControlLayoutManager.h"
#include "tests/input/draw/PictureCheck.h"
#include "tests/support/Shell.h"
#include "tests/support/WorldFixture.h"

using CLM = ControlLayoutManager;

namespace {

// A data folder in which the first-run tutorial was seen: it would pause the session and
// hide the controls.
void SeenTutorial(const std::filesystem::path& dir) {
    // Prefs has one file open for the whole process, so the test's own path is remembered and
    // reopened at the end. Save must come before that switch, since the app runs as another
    // process and reads the flag from the file.
    const std::filesystem::path mine = engine::Prefs::path();
    engine::Prefs::Open(dir / "prefs.json");
    engine::Prefs::SetInt(PlayGameScene::kTutorialDonePref, 1);
    engine::Prefs::Save();
    engine::Prefs::Open(mine);
}

TEST(TouchControlsAppTest, SizeOptionTakesWidthByHeight) {
    app::AppOptions o;
    // ParseOptions gives something truthy on failure, so ASSERT_FALSE here means the arguments
    // were accepted.
    ASSERT_FALSE(app::ParseOptions({"--size", "1920x1080"}, o));
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    // 16384 is still accepted as a side; 16385 in the list below is already too large.
    ASSERT_FALSE(app::ParseOptions({"--size", "1x16384"}, o));
    EXPECT_EQ(o.height, 16384);
    // The text must be exactly two positive numbers joined by a small x: a zero or missing side, a
    // third number, a sign or a leading space is refused.
    for (const char* bad : {"1920", "0x720", "1920x0", "x1080", "1920x", "1920x1080x2", "-5x10",
                            "16385x10", "axb", "1920X1080", " 1920x1080"}) {
        app::AppOptions b;
        EXPECT_TRUE(app::ParseOptions({"--size", bad}, b)) << bad;
    }
    app::AppOptions missing;
    EXPECT_TRUE(app::ParseOptions({"--size"}, missing));
    EXPECT_NE(app::Usage().find("--size WxH"), std::string::npos);
}

TEST(TouchControlsAppTest, HeadlessPlayShowsTheControlsFullSizeAtEachScreenShape) {
    // The Game scene's template sizes times the default layout's scales.
    const float ring = 220 * 0.8f, button = 110 * 0.67f;
    auto dpad = engine::Sprite::Load("Textures/Controllers/Modern/dpad");
    auto btnA = engine::Sprite::Load("Textures/Controllers/Modern/btn_a");
    auto btnC = engine::Sprite::Load("Textures/Controllers/Modern/btn_c");
    auto start = engine::Sprite::Load("Textures/Controllers/Modern/btn_start");
    ASSERT_TRUE(dpad && btnA && btnC && start);

    struct Shape {
        int w, h;
        bool fourThree;
    };
    // The flag picks the set of layout constants: 1024 / 768 is 4:3, 1920 / 1080 is 16:9.
    for (const Shape s : {Shape{1024, 768, true}, Shape{1920, 1080, false}}) {
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        vh::test::TempDir dir;
        SeenTutorial(dir.path());
        const std::string shot = (dir.path() / "shot.png").string();
        // With the display variables removed and the dummy audio driver, the run needs no window
        // system or sound device. The --data folder is the one prepared above, so the app starts
        // with the tutorial flag set.
        const vh::test::ShellRun run = vh::test::Shell(
            std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy ") + DRAW_APP +
            " --headless --data " + dir.path().string() +
            " --scene Game --title 1 --frames 120 --size " + size + " --screenshot " + shot);
        ASSERT_EQ(run.code, 0) << run.output;
        auto bytes = engine::Files::ReadAll(shot);
        ASSERT_TRUE(bytes) << size;
        engine::Texture2D frame(1, 1);
        ASSERT_TRUE(engine::ImageConversion::LoadImage(frame, *bytes)) << size;
        // The rectangles below are computed from the requested size, so a picture of another size
        // would be sampled in the wrong places.
        ASSERT_EQ(frame.width(), s.w);
        ASSERT_EQ(frame.height(), s.h);

        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        // Turns a centre and a size into a Rect, which starts at its lowest x and y: box(512, 60,
        // 110, 50) begins at (457, 35).
        auto box = [](float cx, float cy, float bw, float bh) {
            return engine::Rect{cx - bw / 2, cy - bh / 2, bw, bh};
        };
        const engine::Vector2 padAt =
            s.fourThree ? engine::Vector2{CLM::DPAD_DEFAULT_X_4_3, CLM::DPAD_DEFAULT_Y_4_3}
                        : engine::Vector2{CLM::DPAD_DEFAULT_X_16_9, CLM::DPAD_DEFAULT_Y_16_9};
        const engine::Vector2 aAt =
            s.fourThree ? engine::Vector2{CLM::BTNA_DEFAULT_X_4_3, CLM::BTNA_DEFAULT_Y_4_3}
                        : engine::Vector2{CLM::BTNA_DEFAULT_X_16_9, CLM::BTNA_DEFAULT_Y_16_9};
        const engine::Vector2 cAt =
            s.fourThree ? engine::Vector2{CLM::BTNC_DEFAULT_X_4_3, CLM::BTNC_DEFAULT_Y_4_3}
                        : engine::Vector2{CLM::BTNC_DEFAULT_X_16_9, CLM::BTNC_DEFAULT_Y_16_9};
        // The pictures are slightly see-through: the game shows through them a little.
        draw_test::ExpectCovers(frame, box(padAt.x * w, padAt.y * h, ring, ring), *dpad,
                                "d-pad " + size, true, true);
        // A button's x is a fraction counted from the right edge, the pad's from the left: 0.1 on
        // a 1024-pixel screen would give 921.6. The last argument allows any backdrop, so a texel
        // channel of 200 at alpha 230 accepts 180 to 205 before the tolerance.
        draw_test::ExpectCovers(frame, box(w - aAt.x * w, aAt.y * h, button, button), *btnA,
                                "A " + size, true, true);
        draw_test::ExpectCovers(frame, box(w - cAt.x * w, cAt.y * h, button, button), *btnC,
                                "C " + size, true, true);
        // START: 60 pixels above the bottom's middle, the pill's shape; sampled inside its ends.
        const engine::Rect startBox = box(w / 2, 60, 110, 50);
        // These samples lie 22 and 88 pixels into the 110-pixel width. Shows fails where the
        // picture's alpha is under 200, so a sample on a rounded corner would fail even with START
        // drawn.
        for (draw_test::Uv uv : {draw_test::kCentre, draw_test::Uv{0.2f, 0.5f, "left"},
                                 draw_test::Uv{0.8f, 0.5f, "right"}})
            EXPECT_TRUE(draw_test::Shows(frame, startBox, *start, uv, true)) << size;
    }
}

}  // namespace
