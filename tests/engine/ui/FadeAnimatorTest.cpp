/*
 * Checks how alpha fades and dialog animations progress as the test clock is advanced by set
 * amounts. A fade changes the alpha of a graphic's canvas renderer, which is then multiplied with
 * the graphic's own colour in the draw list; an animator changes the scale of its object. Each
 * test starts a fade or state, advances part of its duration and compares the value with the share
 * of time passed, then goes past the end or interrupts it.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefab.h"
#include "engine/ui/Animator.h"
#include "engine/ui/UiTree.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class FadeAnimatorTest : public vh::test::UiTest {};

TEST_F(FadeAnimatorTest, FadesRunInGameOrRealTime) {
    auto* root = Canvas("Canvas");
    auto* game = ImageBox("Overlay", root, {10, 10});
    auto* real = ImageBox("Curtain", root, {10, 10});
    Step();
    // Game time now runs at half speed. After 0.2 real seconds the game-time fade has used 0.1 of
    // its 0.4 seconds and stands at 0.25, while the real-time fade stands at 0.5.
    world().SetTimeScale(0.5);
    game->canvasRenderer().SetAlpha(0);
    real->canvasRenderer().SetAlpha(0);
    game->CrossFadeAlpha(1, 0.4f, false);
    real->CrossFadeAlpha(1, 0.4f, true);
    EXPECT_TRUE(game->isFading());
    Advance(0.2);
    EXPECT_NEAR(game->canvasRenderer().GetAlpha(), 0.25f, 0.01f);
    EXPECT_NEAR(real->canvasRenderer().GetAlpha(), 0.5f, 0.01f);
    Advance(0.2);
    EXPECT_NEAR(game->canvasRenderer().GetAlpha(), 0.5f, 0.01f) << "half the game time has passed";
    EXPECT_FLOAT_EQ(real->canvasRenderer().GetAlpha(), 1.0f);
    EXPECT_FALSE(real->isFading());

    // A new fade takes over from where the running one is.
    game->CrossFadeAlpha(0, 0.2f, true);
    // The new fade goes from 0.5 to 0 in 0.2 real seconds, so halfway through it is at 0.25.
    Advance(0.1);
    EXPECT_NEAR(game->canvasRenderer().GetAlpha(), 0.25f, 0.01f);
    Advance(0.1);
    EXPECT_FLOAT_EQ(game->canvasRenderer().GetAlpha(), 0.0f);
    // The replaced fade had 0.2 game seconds left, which is 0.4 real seconds. Waiting 0.5 more
    // would show it if it were still running.
    Advance(0.5);
    EXPECT_FLOAT_EQ(game->canvasRenderer().GetAlpha(), 0.0f) << "the replaced fade is gone";

    // On an inactive object the alpha is set at once.
    real->gameObject()->SetActive(false);
    real->CrossFadeAlpha(0.3f, 1, true);
    EXPECT_FLOAT_EQ(real->canvasRenderer().GetAlpha(), 0.3f);
    // A duration of 0 also sets the alpha at once, here on an active object.
    game->CrossFadeAlpha(0.7f, 0, false);
    EXPECT_FLOAT_EQ(game->canvasRenderer().GetAlpha(), 0.7f);
}

TEST_F(FadeAnimatorTest, AnOverlayColouredTwiceEndsAtItsOwnAlpha) {
    // The dim overlay: image and renderer get the colour, the renderer's alpha goes to 0 and
    // fades to 1, leaving black at the colour's alpha.
    auto* root = Canvas("Canvas");
    auto* overlay = ImageBox("Overlay", root, {0, 0});
    overlay->gameObject()->rect().Stretch();
    Step();
    const Color dim{0, 0, 0, 0.85f};
    overlay->color = dim;
    overlay->canvasRenderer().SetColor(dim);
    // Has to follow SetColor, which also gives the renderer the alpha 0.85. The fade then ends at
    // a renderer alpha of 1 and the draw list shows 0.85 x 1; with 0.85 left in both places it
    // would be about 0.72.
    overlay->canvasRenderer().SetAlpha(0);
    overlay->CrossFadeAlpha(1, 0.4f, false);
    Advance(0.4);
    auto list = UiTree::DrawList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list[0].color.a, 0.85f, 1e-5);
    EXPECT_EQ(list[0].color.r, 0.0f);
}

// The fade is dropped where it stands: at 0.5 after half of its one second. It neither jumps to
// its end on deactivation nor goes on after reactivation, though a whole further second passes.
TEST_F(FadeAnimatorTest, DeactivationStopsAFade) {
    auto* root = Canvas("Canvas");
    auto* img = ImageBox("Overlay", root, {10, 10});
    Step();
    img->canvasRenderer().SetAlpha(0);
    img->CrossFadeAlpha(1, 1, false);
    Advance(0.5);
    img->gameObject()->SetActive(false);
    img->gameObject()->SetActive(true);
    Advance(1);
    EXPECT_NEAR(img->canvasRenderer().GetAlpha(), 0.5f, 0.02f);
    EXPECT_FALSE(img->isFading());
}

TEST_F(FadeAnimatorTest, DialogStatesScaleOpenAndClose) {
    auto* root = Canvas("Canvas");
    Prefab dialog("Dialog", [](GameObject& go) {
        go.rect().sizeDelta = {400, 300};
        go.AddComponent<Image>();
        go.AddComponent<Animator>()->AddDialogStates(0.25f);
    });
    GameObject* d = Instantiate(dialog, root);
    auto* anim = d->GetComponent<Animator>();
    ASSERT_TRUE(anim->hasController());
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Open"))
        << "enabled in its default state";
    d->rect().localScale = {0, 0, 0};  // as the dialog opener leaves it
    anim->Play(anim->GetCurrentAnimatorStateInfo(0).name);
    // Half of the 0.25 seconds given to the dialog states, so both the scale and the normalized
    // time are near 0.5.
    Advance(0.125);
    EXPECT_NEAR(d->rect().localScale.x, 0.5f, 0.04f);
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.07f);
    // Makes 0.275 seconds in all, just past the end. The scale stops at exactly one, while the
    // normalized time may go beyond 1.
    Advance(0.15);
    EXPECT_EQ(d->rect().localScale, Vector3::one());
    EXPECT_GE(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);

    anim->Play("Close");
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Close");
    Advance(0.3);
    EXPECT_EQ(d->rect().localScale, Vector3::zero());
    // The point is the middle of the 1280 by 720 screen, where the open dialog would be. At scale
    // zero it has no area left to hit.
    EXPECT_FALSE(UiTree::RaycastAll({640, 360}).size()) << "a closed dialog takes no hits";

    // The capture has to exist before Play is called, so that the message naming the unknown state
    // is caught.
    vh::test::LogCapture log;
    anim->Play("Spin");
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Close")
        << "an unknown state changes nothing";
    EXPECT_TRUE(log.Contains("Spin"));

    // Shown again after being hidden, it opens again.
    d->SetActive(false);
    d->SetActive(true);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Open");
    Advance(0.3);
    EXPECT_EQ(d->rect().localScale, Vector3::one());
}

}  // namespace
