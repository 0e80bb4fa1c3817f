/*
 * Builds the promotion kit's launch button and full-screen pager without image files for their
 * frames, shadows, arrows and dots. A Shape gives the signed distance from a point to an edge,
 * Draw turns it into a sprite by sampling it at each pixel, and the layout helpers place that
 * sprite on a child object. Each builder adds the kit's component, creates the children, connects
 * the clicks and finally stores the widgets in the component's fields. Game art is left empty for
 * the kit to fill in. The sprites are drawn anew whenever a builder runs.
 */
#include "scenes/PromoKitTemplates.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crosspromo/VLQPromoUI_FullScreenPlacement.h"
#include "crosspromo/VLQPromoUI_FullScreenView.h"
#include "crosspromo/VLQPromoUI_LaunchButton.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "scenes/TemplateKit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// ---------------------------------------------------------------- drawn sprites

// Distance (pixels, negative inside) from a point of the sprite to the shape's edge.
using Shape = std::function<float(float x, float y)>;

// A w x h sprite of the shape, edges smoothed over a pixel, coloured top to bottom.
std::shared_ptr<engine::Sprite> Draw(const std::string& name, int w, int h, const Shape& shape,
                                     Color top, Color bottom) {
    auto tex = engine::Texture2D::Create(w, h, engine::TextureFormat::RGBA32);
    for (int y = 0; y < h; ++y) {
        // Row 0 is the bottom of the sprite, so t runs from 0 there to 1 in the top row. A sprite
        // one pixel high would divide by zero, so it takes the bottom colour instead.
        const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0;
        const Color c{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                      bottom.b + (top.b - bottom.b) * t, bottom.a + (top.a - bottom.a) * t};
        for (int x = 0; x < w; ++x) {
            // The shape is sampled at the pixel's centre, hence the added half. A distance of 0
            // gives a cover of 0.5, -0.5 or less gives full cover and 0.5 or more gives none,
            // which spreads the edge over one pixel. Only alpha is scaled, so the edge keeps its
            // colour and does not darken.
            const float d = shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            tex->SetPixel(x, y, {c.r, c.g, c.b, c.a * cover});
        }
    }
    tex->wrapMode = engine::TextureWrapMode::Clamp;
    // Has to follow the last SetPixel, since it is what makes the written pixels take effect in
    // the texture.
    tex->Apply();
    auto sprite = engine::Sprite::Create(tex, {0, 0, static_cast<float>(w), static_cast<float>(h)},
                                         {0.5f, 0.5f});
    // Creation may yield null; the name is then skipped and the caller receives the null sprite.
    if (sprite) sprite->name = name;
    return sprite;
}

// Folds the point into one quarter of the box and measures from the inner rectangle whose corners
// are the centres of the rounding arcs. For 132 x 132 with radius 30 the inner half size is 66 -
// 30 = 36: the middle of the left edge, (0, 66), gives 30 - 30 = 0, the centre gives -36 - 30 =
// -66, and the corner (0, 0) gives about 42.4 - 30 = 12.4, outside. The inset moves the edge
// inwards on all sides, leaving an empty border within the sprite.
Shape RoundedRect(float w, float h, float radius, float inset = 0) {
    return [=](float x, float y) {
        const float hx = w / 2 - inset - radius, hy = h / 2 - inset - radius;
        const float qx = std::fabs(x - w / 2) - hx, qy = std::fabs(y - h / 2) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

// The radius is half the sprite's size less the inset, so an inset of 1 on a 76 pixel sprite gives
// radius 37 and leaves a pixel for the smoothed edge.
Shape Circle(float size, float inset = 0) {
    return [=](float x, float y) {
        return std::hypot(x - size / 2, y - size / 2) - (size / 2 - inset);
    };
}

// Projects the point onto the line through a and b, then clamps the position t to the segment, so
// beyond an end the distance is measured to that end; this is what rounds the stroke ends. The two
// points must differ, because the squared length is the divisor.
float SegmentDistance(float x, float y, Vector2 a, Vector2 b) {
    const float vx = b.x - a.x, vy = b.y - a.y, wx = x - a.x, wy = y - a.y;
    const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(wx - t * vx, wy - t * vy);
}

// Strokes of the given width along the segments (pairs of points), round ends.
Shape Strokes(std::vector<Vector2> points, float width) {
    // The nearest segment decides, which joins all strokes into one shape without darker overlaps.
    // Points are read in pairs, so a corner shared by two strokes has to be listed twice and an
    // odd last point is ignored. An empty list leaves the distance huge and draws nothing. The
    // lambda owns a copy of the points, so it can outlive the caller's list.
    return [=](float x, float y) {
        float d = 1e9f;
        for (size_t i = 0; i + 1 < points.size(); i += 2)
            d = std::min(d, SegmentDistance(x, y, points[i], points[i + 1]));
        return d - width / 2;
    };
}

// ---------------------------------------------------------------- layout helpers

GameObject* Stretched(GameObject& parent, const std::string& name, float left = 0, float bottom = 0,
                      float right = 0, float top = 0) {
    // The four margins are measured inwards from the parent's edges, and a negative one reaches
    // beyond them. The position is the shift of the centre, which assumes a centred pivot. Margins
    // of -6, -10, -6 and 0 on the 360 x 78 play button give 372 x 88, moved down by 5, the very
    // size at which its shadow is drawn; change the margins and the sprite size together.
    GameObject* obj = kit::Child(parent, name, {0, 0}, {1, 1});
    obj->rect().anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
    obj->rect().sizeDelta = {-(left + right), -(bottom + top)};
    return obj;
}

// Images ignore presses by default, so decorations do not compete with the button's face; the
// faces pass true. A null sprite is allowed for pictures that are filled in later.
engine::Image* SpriteImage(GameObject& obj, std::shared_ptr<engine::Sprite> sprite,
                           bool raycast = false) {
    auto* image = obj.AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    image->raycastTarget = raycast;
    return image;
}

engine::Text* TextOf(GameObject& obj, const std::string& text, int size, Color color,
                     engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter) {
    auto* t = kit::Label(obj, size, anchor, text);
    t->color = color;
    t->fontStyle = engine::FontStyle::Bold;
    t->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    return t;
}

// A round button with a drawn glyph over a dark translucent disc.
engine::Button* RoundButton(GameObject& parent, const std::string& name, Vector2 anchor,
                            Vector2 pos, int size, const Shape& glyph) {
    GameObject* obj = kit::Child(parent, name, anchor, anchor, pos,
                                 {static_cast<float>(size), static_cast<float>(size)});
    // The disc is the one layer that takes presses, and it also serves as the button's target
    // graphic; the rim and the glyph laid over it are decoration.
    auto* disc = SpriteImage(*obj,
                             Draw(name + " Disc", size, size, Circle(size, 1),
                                  {0.09f, 0.1f, 0.15f, 0.72f}, {0.05f, 0.06f, 0.09f, 0.72f}),
                             true);
    GameObject* rim = Stretched(*obj, "Rim");
    const float s = static_cast<float>(size);
    // Turns the disc's distance into a ring: the result is negative where the circle's distance
    // lies between -2 and 0. At size 76 that is a band two pixels wide, from radius 35 to 37.
    SpriteImage(*rim,
                Draw(name + " Rim", size, size,
                     [=](float x, float y) { return std::fabs(Circle(s, 1)(x, y) + 1.0f) - 1.0f; },
                     {1, 1, 1, 0.55f}, {1, 1, 1, 0.35f}));
    GameObject* mark = Stretched(*obj, "Glyph");
    SpriteImage(*mark, Draw(name + " Glyph", size, size, glyph, Color::white(), Color::white()));
    auto* button = obj->AddComponent<engine::Button>();
    button->targetGraphic = disc;
    return button;
}

// Width of one pager page before the view replaces the content's width with its own.
constexpr float kRefWidth = 1280;

}  // namespace

// ---------------------------------------------------------------- launch button

engine::Prefab PromoKitTemplates::LaunchButton() {
    return {"VLQPromo LaunchButton", [](GameObject& root) {
                auto& r = root.rect();
                // With the anchor and the pivot both in the lower right corner, the offset is the
                // exact gap of 36 to the parent's right and lower edges.
                r.anchorMin = r.anchorMax = {1, 0};
                r.pivot = {1, 0};
                r.anchoredPosition = {-36, 36};
                r.sizeDelta = {132, 132};
                auto* launch = root.AddComponent<VLQPromoUI_LaunchButton>();

                GameObject* content = Stretched(root, "Content");
                GameObject* shadow = Stretched(*content, "Shadow", -10, -16, -10, -4);
                // Dividing the distance by 5 widens the smoothed edge from one pixel to five. The
                // inset of 10 keeps that blur inside the 152 pixel sprite and leaves a core of
                // 132, as large as the frame; the margins above place it 6 lower.
                SpriteImage(*shadow, Draw("LaunchButton Shadow", 152, 152,
                                          [](float x, float y) {
                                              return RoundedRect(152, 152, 34, 10)(x, y) / 5.0f;
                                          },
                                          {0, 0, 0, 0.45f}, {0, 0, 0, 0.45f}));
                GameObject* frame = Stretched(*content, "Frame");
                auto* frameImage =
                    SpriteImage(*frame,
                                Draw("LaunchButton Frame", 132, 132, RoundedRect(132, 132, 30),
                                     {1, 1, 1, 1}, {0.86f, 0.89f, 0.95f, 1}),
                                true);
                GameObject* iconObj = Stretched(*content, "Icon", 8, 8, 8, 8);
                // Has no sprite yet and is disabled, so that no blank square appears inside the
                // frame before an icon is assigned.
                auto* icon = SpriteImage(*iconObj, nullptr);
                icon->preserveAspect = true;
                icon->SetEnabled(false);
                // The button sits on the content while its click goes to the component on the
                // root, so the content can be hidden without deactivating the component.
                auto* button = content->AddComponent<engine::Button>();
                button->targetGraphic = frameImage;
                kit::OnClick(button, launch, &VLQPromoUI_LaunchButton::LaunchButtonClicked);

                launch->m_Content = content;
                launch->m_IconImage = icon;
            }};
}

// ---------------------------------------------------------------- full-screen view

engine::Prefab PromoKitTemplates::FullScreenPlacement() {
    return {
        "VLQPromo FullScreenPlacement", [](GameObject& root) {
            root.rect().Stretch();
            auto* placement = root.AddComponent<VLQPromoUI_FullScreenPlacement>();

            GameObject* viewObj = Stretched(root, "FullScreenView");
            // The backdrop takes the drags and the presses outside the buttons.
            auto* backdrop = viewObj->AddComponent<engine::Image>();
            backdrop->color = {0.03f, 0.035f, 0.06f, 0.97f};
            // Clips the content, which is three pages wide, to the view, so the neighbouring pages
            // do not show outside it.
            viewObj->AddComponent<engine::RectMask2D>();
            auto* scroller = viewObj->AddComponent<engine::ScrollRect>();
            auto* view = viewObj->AddComponent<VLQPromoUI_FullScreenView>();

            // Three pages side by side; the view sets the width from its own on its
            // first frame.
            GameObject* content = kit::Child(*viewObj, "Content", {0, 0}, {0, 1});
            // With the pivot on the left edge, the horizontal position is the scroll offset itself
            // and a change of width extends the content to the right only.
            content->rect().pivot = {0, 0.5f};
            content->rect().sizeDelta = {3 * kRefWidth, 0};
            engine::Ref<engine::Image> pages[3];
            // Each page is anchored to a third of the content instead of having a fixed width, so
            // the pages follow when the view resizes it. At 3840 wide the second page covers 1280
            // to 2560, and its margins of 5 on each side make a gap of 10 to its neighbours.
            for (int i = 0; i < 3; ++i) {
                GameObject* page = kit::Child(*content, "Page" + std::to_string(i + 1),
                                              {i / 3.0f, 0}, {(i + 1) / 3.0f, 1});
                // A thin gap between the pages shows while they move.
                GameObject* art = Stretched(*page, "Image", 5, 0, 5, 0);
                auto* image = SpriteImage(*art, nullptr);
                image->SetEnabled(false);
                pages[i] = image;
            }
            scroller->content = content;
            scroller->horizontal = true;
            scroller->vertical = false;

            // A dark fade at the bottom keeps the dots and the button readable on any art.
            GameObject* fade =
                kit::Child(*viewObj, "BottomFade", {0, 0}, {1, 0}, {0, 140}, {0, 280});
            // The constant distance of -1 covers every pixel, which leaves just the colour
            // gradient: clear at the top, 78 percent black at the bottom. Four pixels of width
            // suffice because the colour does not vary sideways.
            SpriteImage(*fade, Draw("Fade", 4, 64, [](float, float) { return -1.0f; }, {0, 0, 0, 0},
                                    {0, 0, 0, 0.78f}));

            GameObject* pips =
                kit::Child(*viewObj, "Pips", {0.5f, 0}, {0.5f, 0}, {0, 132}, {80, 18});
            auto* grid = pips->AddComponent<engine::GridLayoutGroup>();
            grid->cellSize = {18, 18};
            grid->spacing = {14, 0};
            grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
            grid->constraintCount = 1;
            grid->childAlignment = engine::TextAnchor::MiddleCenter;

            GameObject* play =
                kit::Child(*viewObj, "PlayButton", {0.5f, 0}, {0.5f, 0}, {0, 70}, {360, 78});
            GameObject* playShadow = Stretched(*play, "Shadow", -6, -10, -6, 0);
            SpriteImage(*playShadow, Draw("Play Shadow", 372, 88,
                                          [](float x, float y) {
                                              return RoundedRect(372, 88, 39, 6)(x, y) / 4.0f;
                                          },
                                          {0, 0, 0, 0.5f}, {0, 0, 0, 0.5f}));
            // A radius of 39, half the height of 78, turns the rectangle into a pill with
            // semicircular ends.
            auto* playFace = SpriteImage(*play,
                                         Draw("Play Face", 360, 78, RoundedRect(360, 78, 39),
                                              {0.45f, 0.86f, 0.25f, 1}, {0.13f, 0.6f, 0.16f, 1}),
                                         true);
            GameObject* gloss = Stretched(*play, "Gloss", 10, 40, 10, 5);
            SpriteImage(*gloss, Draw("Play Gloss", 340, 33, RoundedRect(340, 33, 16),
                                     {1, 1, 1, 0.32f}, {1, 1, 1, 0.04f}));
            const Color textColors[3] = {
                {0.02f, 0.22f, 0.05f, 0.55f}, {0.04f, 0.32f, 0.07f, 1}, {1, 1, 1, 1}};
            const Vector2 textOffsets[3] = {{2, -4}, {0, -2}, {0, 0}};
            // The caption is made of three stacked copies: a translucent shadow, a dark edge and
            // the white face, told apart by offset and colour. All three go into
            // m_buttonTextField, because a new caption has to be set on each or the old text would
            // show behind it.
            for (int i = 0; i < 3; ++i) {
                GameObject* label = Stretched(*play, "Text" + std::to_string(i + 1));
                label->rect().anchoredPosition = textOffsets[i];
                view->m_buttonTextField[i] =
                    TextOf(*label, VLQPromoUI_FullScreenView::m_defualtButtonLocalisation, 34,
                           textColors[i]);
            }
            auto* playButton = play->AddComponent<engine::Button>();
            playButton->targetGraphic = playFace;
            kit::OnClick(playButton, view, &VLQPromoUI_FullScreenView::PlayForFreeButtonClicked);

            const float a = 76;
            // Two strokes meet at the tip on the left, roughly (30, 38) in the 76 pixel sprite.
            // The next arrow uses 1 minus each x value, which mirrors it about the centre.
            auto* previous = RoundButton(*viewObj, "PreviousAd", {0, 0.5f}, {64, 0}, 76,
                                         Strokes({{a * 0.57f, a * 0.72f},
                                                  {a * 0.4f, a * 0.5f},
                                                  {a * 0.4f, a * 0.5f},
                                                  {a * 0.57f, a * 0.28f}},
                                                 7));
            kit::OnClick(previous, view, &VLQPromoUI_FullScreenView::LeftButtonClicked);
            auto* next = RoundButton(*viewObj, "NextAd", {1, 0.5f}, {-64, 0}, 76,
                                     Strokes({{a * 0.43f, a * 0.72f},
                                              {a * 0.6f, a * 0.5f},
                                              {a * 0.6f, a * 0.5f},
                                              {a * 0.43f, a * 0.28f}},
                                             7));
            kit::OnClick(next, view, &VLQPromoUI_FullScreenView::RightButtonClicked);

            const float c = 56;
            auto* close = RoundButton(*viewObj, "Close", {1, 1}, {-48, -48}, 56,
                                      Strokes({{c * 0.34f, c * 0.34f},
                                               {c * 0.66f, c * 0.66f},
                                               {c * 0.34f, c * 0.66f},
                                               {c * 0.66f, c * 0.34f}},
                                              5));
            // Closing goes to the placement, which owns the whole overlay, while the arrows and
            // the play button above report to the view.
            kit::OnClick(close, placement, &VLQPromoUI_FullScreenPlacement::CloseButtonClicked);

            // The middle page holds the current picture and the outer ones its neighbours, so this
            // order must match the pages' places in the content.
            view->m_ImagePrev = pages[0];
            view->m_Image = pages[1];
            view->m_ImageNext = pages[2];
            view->m_pipHorizontalGroup = pips;
            // The full dot has radius 8 and the empty one 6.5 in sprites of equal size, so
            // swapping them changes the look without moving the row.
            view->m_emptyPip =
                Draw("Pip Empty", 18, 18, Circle(18, 2.5f), {1, 1, 1, 0.55f}, {1, 1, 1, 0.55f});
            view->m_fullPip =
                Draw("Pip Full", 18, 18, Circle(18, 1), Color::white(), {0.85f, 0.9f, 1, 1});
            view->m_scrolledContent = content;
            view->m_previousAdButton = previous;
            view->m_nextAdButton = next;
            placement->m_FullScreenView = view;
        }};
}

}  // namespace scenes
