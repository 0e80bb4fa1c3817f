#include <gtest/gtest.h>

#include <string>

#include "emulation/filters/DialogGraphicsSettings.h"
#include "engine/io/Prefs.h"
#include "framework/DialogOpener.h"
#include "scenes/GraphicsSettingsTemplate.h"
#include "tests/emulation/filters/FiltersFixture.h"

namespace vh::test {
namespace {

class GraphicsSettingsDialogTest : public FiltersTest {
protected:
    DialogGraphicsSettings* Open() {
        auto* d = gm()->DIALOG_OPENER()->OpenDialog(scenes::GraphicsSettingsTemplate(), "");
        Step();
        return dynamic_cast<DialogGraphicsSettings*>(d);
    }
    static std::string FilterLabel(DialogGraphicsSettings* d) { return d->mTxtGraphicFilter->text; }
    static std::string PixelLabel(DialogGraphicsSettings* d) { return d->mTxtPixelPerfect->text; }
};

// Three presses return to the starting filter; each stores the next value, relabels the button
// and re-applies the screen's shader and sampling at once.
TEST_F(GraphicsSettingsDialogTest, FilterButtonCyclesAndReappliesTheScreenAtOnce) {
    auto tex = PatternScreenTexture();
    GraphicFilter* screen = PlaceScreen(tex);
    DialogGraphicsSettings* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FilterLabel(d), "Filter: Classic");
    struct Step {
        int stored;
        std::string label;
        size_t shader;
        engine::FilterMode sampling;
    } steps[] = {{1, "Filter: Smooth", 0, engine::FilterMode::Bilinear},
                 {2, "Filter: Scanlines", 2, engine::FilterMode::Point},
                 {0, "Filter: Classic", 0, engine::FilterMode::Point}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        ASSERT_TRUE(player.Press(d, "ButtonFilter"));
        EXPECT_EQ(engine::Prefs::GetInt("key_classic_filter", -1), s.stored);
        EXPECT_EQ(FilterLabel(d), s.label);
        EXPECT_EQ(ShaderOf(screen), ScreenShader(s.shader));
        EXPECT_EQ(tex->filterMode, s.sampling);
    }
}

// With pixel-perfect on, scanlines take the fourth shader and classic and smooth the second.
TEST_F(GraphicsSettingsDialogTest, PixelPerfectPicksTheSnappingShaders) {
    engine::Prefs::SetInt("KEY_PIXEL_PERFECT", 1);
    GraphicFilter* screen = PlaceScreen(PatternScreenTexture());
    DialogGraphicsSettings* d = Open();
    EXPECT_EQ(PixelLabel(d), "Pixel perfect: On");
    EXPECT_EQ(ShaderOf(screen), ScreenShader(1));
    d->OnFilterOptionPressed();  // smooth
    EXPECT_EQ(ShaderOf(screen), ScreenShader(1));
    d->OnFilterOptionPressed();  // scanlines
    EXPECT_EQ(ShaderOf(screen), ScreenShader(3));
    d->OnPixelPerfectPressed();  // off: the plain scanlines
    EXPECT_EQ(ShaderOf(screen), ScreenShader(2));
}

// Toggling twice returns to the default layout, also from fit width; the setting is stored
// under the key the credits read, and survives a restart.
TEST_F(GraphicsSettingsDialogTest, PixelPerfectButtonTogglesLayoutAndPersists) {
    GraphicFilter* screen = PlaceScreen(PatternScreenTexture());
    screen->FitWidth();
    DialogGraphicsSettings* d = Open();
    EXPECT_EQ(PixelLabel(d), "Pixel perfect: Off");
    const std::string creditsOff = MyLocalizationManager::GetCredits();
    LogCapture log;

    ASSERT_TRUE(player.Press(d, "ButtonPixelPerfect"));
    EXPECT_TRUE(log.Contains("PixelPerfect Pressed"));
    EXPECT_EQ(engine::Prefs::GetInt("KEY_PIXEL_PERFECT", -1), 1);
    EXPECT_EQ(PixelLabel(d), "Pixel perfect: On");
    EXPECT_EQ(screen->PixelType, GraphicFilter::kPixelPerfect);
    EXPECT_NE(MyLocalizationManager::GetCredits(), creditsOff);

    ASSERT_TRUE(player.Press(d, "ButtonPixelPerfect"));
    EXPECT_EQ(engine::Prefs::GetInt("KEY_PIXEL_PERFECT", -1), 0);
    EXPECT_EQ(PixelLabel(d), "Pixel perfect: Off");
    EXPECT_EQ(screen->PixelType, GraphicFilter::kDefault);

    ASSERT_TRUE(player.Press(d, "ButtonPixelPerfect"));
    ASSERT_TRUE(player.Press(d, "ButtonFilter"));
    RestartWorld();
    EXPECT_EQ(engine::Prefs::GetInt("KEY_PIXEL_PERFECT", -1), 1);
    EXPECT_EQ(engine::Prefs::GetInt("key_classic_filter", -1), 1);
}

// A stored value outside 0..2 shows as classic, and the button moves on to smooth.
TEST_F(GraphicsSettingsDialogTest, OutOfRangeFilterShowsClassicAndMovesToSmooth) {
    for (int stored : {7, 3, -4}) {
        SCOPED_TRACE(stored);
        engine::Prefs::SetInt("key_classic_filter", stored);
        DialogGraphicsSettings* d = Open();
        EXPECT_EQ(FilterLabel(d), "Filter: Classic");
        d->OnFilterOptionPressed();
        EXPECT_EQ(engine::Prefs::GetInt("key_classic_filter", -1), 1);
        EXPECT_EQ(FilterLabel(d), "Filter: Smooth");
        d->OnCloseClicked(std::string(BaseGameDialog::BUTTON_ACTION_CLOSE));
        Advance(1);
    }
}

// Without a screen (any other scene) the dialog still stores the settings; the select sound
// plays only while sound is on.
TEST_F(GraphicsSettingsDialogTest, WorksWithoutAScreenAndPlaysSelectOnlyWithSound) {
    DialogGraphicsSettings* d = Open();
    ASSERT_TRUE(player.Press(d, "ButtonFilter"));
    EXPECT_EQ(Playing("sfx_select"), 1);
    ASSERT_TRUE(player.Press(d, "ButtonPixelPerfect"));
    EXPECT_EQ(Playing("sfx_select"), 2);
    gm()->SaveSoundSetting(false);
    Advance(3);
    ASSERT_TRUE(player.Press(d, "ButtonFilter"));
    ASSERT_TRUE(player.Press(d, "ButtonPixelPerfect"));
    EXPECT_EQ(Playing("sfx_select"), 0);
    EXPECT_EQ(engine::Prefs::GetInt("key_classic_filter", -1), 2);
    EXPECT_EQ(engine::Prefs::GetInt("KEY_PIXEL_PERFECT", -1), 0);
}

TEST_F(GraphicsSettingsDialogTest, CloseButtonClosesTheDialog) {
    DialogGraphicsSettings* d = Open();
    ASSERT_EQ(screen()->GetCurrentDialog(), d);
    ASSERT_TRUE(player.Press(d, "ButtonClose"));
    EXPECT_EQ(screen()->GetCurrentDialog(), nullptr);
}

}  // namespace
}  // namespace vh::test
