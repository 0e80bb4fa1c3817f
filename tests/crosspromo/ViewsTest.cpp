/*
 * Drives the launch button and the full-screen view against a synced kit, and checks what they
 * show, how they move and what they tell the app. Input arrives as direct clicks, pointer events
 * or keys; the world is then stepped on its manual clock, so animations run in exact frames.
 * Results are read from the views, from the reference counts of the image pools and from the
 * handler's call list. The view scrolls over three pages, with the current ad on the middle one at
 * position 0.5, and returns there after each page turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crosspromo/VLQPResourceManager.h"
#include "crosspromo/VLQPromo.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Key.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiTree.h"
#include "tests/crosspromo/PromoFixture.h"

namespace {

using Calls = std::vector<std::string>;
using View = VLQPromoUI_FullScreenView;

class ViewsTest : public vh::test::PromoTest {
protected:
    // The kit synced with these ads, the launch button off and the full-screen view open.
    void Open(const std::vector<vh::test::AdSpec>& ads = vh::test::ThreeAds(), int first = 0) {
        views = vh::test::PlaceViews();
        StartAndSync(Metadata(ads));
        // The button is switched off before the list is cleared, so that its "launch" entries stay
        // out of the calls the tests compare. What follows in the list comes from the full-screen
        // view.
        views.button->gameObject()->SetActive(false);
        handler->calls.clear();
        VLQPromo::RequestFullScreenView(first);
        Step();
        ASSERT_TRUE(views.placement->IsShowing());
    }
    // The full-screen image each page shows, by ad name ("-" for none).
    std::vector<std::string> Pages() const {
        // Pages come out in the order previous, current, next. A page's ad is found by comparing
        // its sprite's name with each ad's local image file name.
        std::vector<std::string> out;
        for (auto* image : {views.view->m_ImagePrev.get(), views.view->m_Image.get(),
                            views.view->m_ImageNext.get()}) {
            std::string name = "-";
            for (const auto& ad : views.view->ads())
                if (image->sprite && image->sprite->name == ad.FullScreenTexture.LocalFileName)
                    name = ad.Name;
            out.push_back(name);
        }
        return out;
    }
    void RunAnimation() {
        ASSERT_TRUE(views.view->isAnimating());
        player.StepUntil([&] { return !views.view->isAnimating(); });
        // The wait can also end by running out of time, so the end of the animation is checked
        // again.
        ASSERT_FALSE(views.view->isAnimating());
    }
    // A drag across the view that moves the scroll position by `by` (positive: to the next).
    void Drag(float by) {
        // Three pages of 1280 in a view of 1280 leave 2560 pixels to scroll. Drag(0.2f) therefore
        // moves the pointer 512 pixels left, from x 640 to 128, and a negative value moves it
        // right. Beyond 0.25 either way the pointer would leave the screen.
        const float range = 2 * 1280;  // three pages in a view of one
        const engine::Vector2 from{640, 360}, to{640 - by * range, 360};
        views.events->PointerDown(from);
        views.events->PointerMove({(from.x + to.x) / 2, 360});
        views.events->PointerMove(to);
        views.events->PointerUp(to);
    }

    // Raw pointers to objects in the test's world, null until a test or Open calls PlaceViews.
    vh::test::PromoViews views;
};

TEST_F(ViewsTest, TheLaunchButtonStartsAtItsFirstAdAndWrapsCountingImpressions) {
    views = vh::test::PlaceViews();
    // The app refuses the view, so each press is reported as "requested" and moves the button on
    // without a "view" entry. It is set before the kit starts, ahead of the first press.
    handler->openView = false;
    StartAndSync(Metadata(vh::test::ThreeAds(), true, "moss"));
    auto iconOf = [&] { return views.button->m_IconImage->sprite->name; };
    auto ad = [&](int i) { return VLQPromo::metaData()->allAds[i]; };
    ASSERT_TRUE(views.button->IsShowing());
    EXPECT_EQ(iconOf(), ad(1).IconTexture.LocalFileName);
    // Ads are comet 0, moss 1 and tide 2. Starting at moss, three presses go to tide, comet and
    // moss again, while the impression number runs on from 0 to 3.
    for (int press = 0; press < 3; ++press) views.button->LaunchButtonClicked();
    EXPECT_EQ(iconOf(), ad(1).IconTexture.LocalFileName) << "round to moss again";
    EXPECT_EQ(handler->calls,
              (Calls{"launch moss 0", "requested moss", "launch tide 1", "requested tide",
                     "launch comet 2", "requested comet", "launch moss 3"}));
    // Each icon is referenced once: the one shown.
    auto* icons = VLQPromo::resourceManager()->iconPool();
    // Moss has been shown twice by now, so a count of 1 means that its first reference was
    // released when the button moved on.
    EXPECT_EQ(icons->RefCount(ad(1).IconTexture.LocalFileName), 1);
    EXPECT_EQ(icons->RefCount(ad(0).IconTexture.LocalFileName), 0);

    handler->calls.clear();
    // Hiding the button must give its icon back, or the pool would hold it for good. Showing it
    // again starts over at the first ad, moss.
    views.button->gameObject()->SetActive(false);
    EXPECT_EQ(icons->RefCount(ad(1).IconTexture.LocalFileName), 0);
    views.button->gameObject()->SetActive(true);
    EXPECT_EQ(handler->calls, (Calls{"launch moss 0"})) << "impressions count from 0 again";
}

TEST_F(ViewsTest, OneAdHasNoArrowsNoDotsAndNoScrolling) {
    Open({vh::test::ThreeAds()[1]});
    EXPECT_FALSE(views.view->m_previousAdButton->gameObject()->activeSelf());
    EXPECT_FALSE(views.view->m_nextAdButton->gameObject()->activeSelf());
    EXPECT_FALSE(views.view->m_pipHorizontalGroup->activeSelf());
    EXPECT_FALSE(views.view->GetComponent<engine::ScrollRect>()->horizontal);
    // With a single ad, its previous and next neighbours are the ad itself.
    EXPECT_EQ(Pages(), (std::vector<std::string>{"moss", "moss", "moss"}));
    views.view->PlayForFreeButtonClicked();
    EXPECT_EQ(handler->calls, (Calls{"view moss", "store moss"}));
}

TEST_F(ViewsTest, ThePagesShowTheAdsAroundTheCurrentOneAndRecentre) {
    Open();
    EXPECT_TRUE(views.view->m_nextAdButton->gameObject()->activeSelf());
    // Comet is ad 0, so the page before it wraps round to the last ad, tide.
    EXPECT_EQ(Pages(), (std::vector<std::string>{"tide", "comet", "moss"}));
    views.view->m_nextAdButton->Click();
    RunAnimation();
    EXPECT_EQ(views.view->currentAd, 1);
    EXPECT_EQ(Pages(), (std::vector<std::string>{"comet", "moss", "tide"}));
    // The turn ends on page 3, then the pages are refilled around moss and the view jumps back to
    // page 2. Without that jump there would be no page left to turn to.
    EXPECT_EQ(views.view->pageNumber(), 2);
    EXPECT_FLOAT_EQ(views.view->scrollPosition(), 0.5f);
    views.view->m_previousAdButton->Click();
    RunAnimation();
    views.view->m_previousAdButton->Click();
    RunAnimation();
    // From ad 1, one step back gives 0 and the next wraps to 2.
    EXPECT_EQ(views.view->currentAd, 2) << "before the first comes the last";
    EXPECT_EQ(handler->calls, (Calls{"view comet", "view moss", "view comet", "view tide"}));
    // Three pages, three full-screen images, each shown once.
    auto* main = VLQPromo::resourceManager()->mainPool();
    EXPECT_EQ(main->size(), 3);
    for (const auto& ad : views.view->ads())
        EXPECT_EQ(main->RefCount(ad.FullScreenTexture.LocalFileName), 1) << ad.Name;
}

TEST_F(ViewsTest, ShortDragsGoBackAndLongDragsTurnThePage) {
    Open();
    // Neighbouring pages are 0.5 apart. A drag of 0.12 springs back and one of 0.2 turns the page,
    // so the turning point lies short of the halfway mark of 0.25.
    Drag(0.12f);  // 0.5 to 0.62
    EXPECT_NEAR(views.view->scrollPosition(), 0.62f, 1e-3f);
    RunAnimation();
    EXPECT_FLOAT_EQ(views.view->scrollPosition(), 0.5f);
    EXPECT_EQ(views.view->currentAd, 0);

    Drag(0.2f);  // 0.5 to 0.7: the next page
    RunAnimation();
    EXPECT_EQ(views.view->currentAd, 1);
    EXPECT_EQ(views.view->pageNumber(), 2);

    Drag(-0.2f);  // back to the previous
    RunAnimation();
    EXPECT_EQ(views.view->currentAd, 0);

    Drag(-0.1f);  // short, the other way
    RunAnimation();
    EXPECT_EQ(views.view->currentAd, 0);
    EXPECT_FLOAT_EQ(views.view->scrollPosition(), 0.5f);

    // The pointer goes 340 pixels left and returns before release. The position is 0.5 again, so
    // there is nothing to animate and no page turn.
    views.events->PointerDown({640, 360});
    views.events->PointerMove({300, 360});
    views.events->PointerMove({640, 360});
    views.events->PointerUp({640, 360});
    EXPECT_FALSE(views.view->isAnimating()) << "docked where it started";
    // Only page turns are reported; the two short drags and the one that returned add no "view"
    // entry.
    EXPECT_EQ(handler->calls, (Calls{"view comet", "view moss", "view comet"}));
}

TEST_F(ViewsTest, AnimationsTakeAQuarterSecondPerUnitEasedInAndOut) {
    // The pairs follow a cubic curve: 4t³ in the first half, so 0.25 gives 0.0625, mirrored in the
    // second, so 0.75 gives 0.9375.
    struct Case {
        float t, eased;
    } cases[] = {{0, 0}, {0.25f, 0.0625f}, {0.5f, 0.5f}, {0.75f, 0.9375f}, {1, 1}, {0.1f, 0.004f}};
    for (const auto& c : cases) EXPECT_NEAR(View::ApplyEasingStyle(c.t), c.eased, 1e-6f) << c.t;
    // The tolerance is 0.0001 and excludes its own limit.
    EXPECT_TRUE(View::CloseEnough(0.5f, 0.50009f));
    EXPECT_FALSE(View::CloseEnough(0.5f, 0.5001f));

    Open();
    // One page is 0.5 of the range, and 0.5 × 0.25 s is 0.125 s. The frame of 0.015625 s is a
    // power of two, so the frames add up without rounding and the exact end can be tested.
    const double dt = 0.125 / 8;  // eight frames make the 0.125 s of half the range
    views.view->RightButtonClicked();
    EXPECT_FLOAT_EQ(views.view->scrollPosition(), 0.5f) << "the first step shows the start";
    world().Step(4, dt);
    EXPECT_NEAR(views.view->scrollPosition(), 0.75f, 1e-5f) << "half the time, half the way";
    // Six of eight frames are 0.75 of the time, which eases to 0.9375 of the way: 0.5 + 0.5 ×
    // 0.9375 = 0.96875.
    world().Step(2, dt);
    EXPECT_NEAR(views.view->scrollPosition(), 0.5f + 0.5f * 0.9375f, 1e-5f);
    world().Step(2, dt);
    EXPECT_FLOAT_EQ(views.view->scrollPosition(), 1.0f);
    EXPECT_TRUE(views.view->isAnimating()) << "0.125 s have not yet passed it";
    // The ninth frame takes the time past 0.125 s. Only then does the turn finish: the current ad
    // changes and the view is centred again.
    world().Step(1, dt);
    EXPECT_FALSE(views.view->isAnimating());
    EXPECT_EQ(views.view->currentAd, 1);
    EXPECT_FLOAT_EQ(views.view->scrollPosition(), 0.5f);

    // Pages are numbered from 1 to 3. Page 2 is where the view rests, page 4 does not exist and is
    // ignored, and page 1 starts a move.
    views.view->MoveToPage(2);
    EXPECT_FALSE(views.view->isAnimating()) << "already there";
    views.view->MoveToPage(4);
    EXPECT_FALSE(views.view->isAnimating());
    views.view->MoveToPage(1);
    EXPECT_TRUE(views.view->isAnimating());
}

TEST_F(ViewsTest, TheDotsFollowTheCurrentAdAndTheRowFitsThem) {
    Open(vh::test::ThreeAds(), 1);
    // One entry per dot, in order: 1 for a dot with the full sprite, 0 for any other.
    auto full = [&] {
        std::vector<int> out;
        for (size_t i = 0; i < views.view->pips().size(); ++i)
            out.push_back(views.view->pips()[i]->sprite == views.view->m_fullPip ? 1 : 0);
        return out;
    };
    engine::GameObject* row = views.view->m_pipHorizontalGroup.get();
    ASSERT_EQ(row->childCount(), 3);
    EXPECT_EQ(row->GetChild(2)->name(), "Ad Pip 2");
    EXPECT_EQ(full(), (std::vector<int>{0, 1, 0}));
    // Three dots of 18 and the two gaps of 14 between them: 54 + 28 = 82.
    EXPECT_FLOAT_EQ(row->rect().sizeDelta.x, 3 * 18 + 2 * 14);
    views.view->RightButtonClicked();
    RunAnimation();
    EXPECT_EQ(full(), (std::vector<int>{0, 0, 1}));

    // Opening a second time rebuilds the dots. If the old ones were kept, the row would have six
    // children.
    views.placement->CloseButtonClicked();
    VLQPromo::RequestFullScreenView(0);
    Step();
    EXPECT_EQ(row->childCount(), 3) << "the old dots are gone, new ones made";
    EXPECT_EQ(full(), (std::vector<int>{1, 0, 0}));
    // Laid out in one centred row.
    engine::UiTree::RebuildLayouts();
    const auto a = engine::RectLayout::ScreenRect(*row->GetChild(0));
    const auto c = engine::RectLayout::ScreenRect(*row->GetChild(2));
    EXPECT_NEAR(a.y, c.y, 0.01f);
    // The middle between the first dot's left edge and the last dot's right edge is the centre of
    // the 1280-wide screen.
    EXPECT_NEAR((a.x + c.xMax()) / 2, 640, 0.5f);
}

TEST_F(ViewsTest, TheBackKeyClosesTheViewAndTellsTheAppOnce) {
    // The key presses below need a keyboard device, so it is added before any of them.
    engine::InputSystem::AddKeyboard();
    Open();
    // Holding the key must not close the view; the release does.
    player.Hold(engine::Key::Escape);
    Step();
    EXPECT_TRUE(views.placement->IsShowing()) << "on release";
    player.Release(engine::Key::Escape);
    Step();
    EXPECT_FALSE(views.placement->IsShowing());
    // A second press with the view already closed must not add another "close".
    player.Back();
    EXPECT_EQ(handler->calls, (Calls{"view comet", "close"}));
    // Closed, its images go back to the pool.
    for (const auto& ad : VLQPromo::metaData()->allAds)
        EXPECT_EQ(
            VLQPromo::resourceManager()->mainPool()->RefCount(ad.FullScreenTexture.LocalFileName),
            0);
}

TEST_F(ViewsTest, ThePlayButtonSaysPlayForFreeWithoutATextAndOpensTheStore) {
    Open(vh::test::ThreeAds(), 2);
    // The metadata's English text is the same as the built-in one, so this alone does not prove
    // the fallback. The call with no text further down does.
    for (auto& field : views.view->m_buttonTextField) EXPECT_EQ(field->text, "PLAY FOR FREE");
    views.placement->CloseButtonClicked();

    views.view->WillShow(VLQPromo::metaData()->allAds, 0, std::string("JOUER GRATUITEMENT"));
    EXPECT_EQ(views.view->m_buttonTextField[2]->text, "JOUER GRATUITEMENT");
    // Without a text the default has to replace the French one left from the previous showing.
    views.view->WillShow(VLQPromo::metaData()->allAds, 0, std::nullopt);
    EXPECT_EQ(views.view->m_buttonTextField[0]->text, "PLAY FOR FREE");
    // The request goes through the kit again, so the store call must name ad 2, tide, and not the
    // ad 0 set up directly above.
    VLQPromo::RequestFullScreenView(2);
    player.Press(views.view, "PlayButton");
    EXPECT_EQ(handler->calls.back(), "store tide");
}

}  // namespace
