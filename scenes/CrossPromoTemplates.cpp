/*
 * Builds the scrolling strip of promotion tiles and the template each tile is made from.
 * AttachStrip lays a masked horizontal scroll view into the host, adds the pane component there
 * and hands it the tile template, the content object and the analytics callbacks. Tile wires one
 * component to its picture, shadow, spinner and caption, and makes the whole root clickable. The
 * callbacks carry ad views, view ends and clicks from the strip to AnalyticsManager.
 */
#include "scenes/CrossPromoTemplates.h"

#include "crosspromo/CrossPromoPane.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/LoadingEffect.h"
#include "scenes/TemplateKit.h"
#include "services/AnalyticsManager.h"

namespace scenes {

namespace {

using engine::GameObject;

// A child hanging from the top centre of its parent, sized later by setEmptyItem.
GameObject* TopChild(GameObject& parent, const std::string& name, engine::Vector2 pos,
                     engine::Vector2 size) {
    GameObject* obj = kit::Child(parent, name, {0.5f, 1}, {0.5f, 1}, pos, size);
    // With the pivot on the top edge, a later change of height moves only the bottom edge: a 300
    // high child cut to 200 keeps its top where it was.
    obj->rect().pivot = {0.5f, 1};
    return obj;
}

// The callbacks capture nothing and look the manager up on each event, so they hold no pointer
// that could go stale. While there is no manager, the event is dropped rather than queued.
CrossPromoAttribution ToAnalytics() {
    CrossPromoAttribution a;
    a.adView = [](const std::string& view, const std::string& content, const std::string& adId,
                  const std::string& type, const std::string& location) {
        if (auto* analytics = AnalyticsManager::instance())
            analytics->sendAppsFlyerAdViewEvent(view, content, adId, type, location);
    };
    a.contentViewEnd = [](const std::string& type, const std::string& location) {
        if (auto* analytics = AnalyticsManager::instance())
            analytics->sendAppsFlyerContentViewEndEvent(type, location);
    };
    a.adClick = [](const std::string& adId) {
        if (auto* analytics = AnalyticsManager::instance())
            analytics->sendAppsFlyerAdClickEvent(adId);
    };
    return a;
}

}  // namespace

engine::Prefab CrossPromoTemplates::Tile(float width) {
    // The width is captured by value because the builder can run after Tile has returned.
    return {"CrossPromoTile", [width](GameObject& root) {
                const float w = width;
                // The root is as tall as the square picture plus the caption strip. At the default
                // width of 300, the picture takes the top 300 units and the caption the remaining
                // kCaptionHeight.
                root.rect().sizeDelta = {w, w + AnimatedImage::kCaptionHeight};
                auto* tile = root.AddComponent<AnimatedImage>();
                tile->_width = w;
                tile->_rect = &root;
                auto* hit = root.AddComponent<engine::Image>();
                hit->color = {0, 0, 0, 0};  // the button's hit area
                auto* button = root.AddComponent<engine::Button>();
                button->targetGraphic = hit;
                kit::OnClick(button, tile, &AnimatedImage::BtnOpenStore);

                // Created before Gif so that it is the earlier sibling and lies behind it. The
                // shift of 5 right and 5 down leaves a thin dark edge visible.
                GameObject* shadow = TopChild(root, "Shadow", {5, -5}, {w, w});
                auto* shade = shadow->AddComponent<engine::Image>();
                shade->color = {0, 0, 0, 0.45f};
                // This and the other child graphics opt out of raycasts, so the pointer reaches
                // the transparent hit image on the root.
                shade->raycastTarget = false;
                tile->_goShadow = shadow;

                GameObject* gif = TopChild(root, "Gif", {0, 0}, {w, w});
                auto* back = gif->AddComponent<engine::Image>();
                back->color = kit::kRow;
                back->raycastTarget = false;
                // Stretched over Gif, so the frame follows when Gif is resized; only Gif's own
                // size has to be changed.
                GameObject* frame = kit::Child(*gif, "Frame", {0, 0}, {1, 1});
                auto* image = frame->AddComponent<engine::Image>();
                image->color = {1, 1, 1, 0};  // shows once a frame is set
                image->raycastTarget = false;
                tile->_image = image;
                tile->_goGif = gif;

                GameObject* spinner =
                    kit::Child(*gif, "Spinner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 56});
                auto* dot = spinner->AddComponent<engine::Image>();
                dot->raycastTarget = false;
                auto* effect = spinner->AddComponent<LoadingEffect>();
                effect->_image = dot;
                effect->_sprite = {kit::SolidSprite("Spinner0", {1, 1, 1, 1}, 16, 100, true),
                                   kit::SolidSprite("Spinner1", {0.8f, 0.8f, 1, 1}, 16, 100, true),
                                   kit::SolidSprite("Spinner2", {0.6f, 0.6f, 1, 1}, 16, 100, true)};
                tile->_iconLoading = effect;

                GameObject* caption = kit::Child(root, "Caption", {0, 0}, {1, 0}, {0, 0},
                                                 {0, AnimatedImage::kCaptionHeight});
                // Anchored and pivoted at the bottom, the caption stays on the tile's lower edge
                // when the root's height changes.
                caption->rect().pivot = {0.5f, 0};
                engine::Text* text = kit::Label(*caption, 22, engine::TextAnchor::MiddleCenter);
                // Markup characters in a name are shown as they are instead of being read as tags.
                text->richText = false;
                text->raycastTarget = false;
                tile->_gifName = text;
            }};
}

// Meant to be called once per host: it does not look for an existing strip, so a second call would
// add another Scroll child and another pane.
CrossPromoPane* CrossPromoTemplates::AttachStrip(GameObject& host, GameObject* logoPanel,
                                                 float tileWidth) {
    GameObject* view = kit::Child(host, "Scroll", {0, 0}, {1, 1});
    view->AddComponent<engine::RectMask2D>();
    auto* drag = view->AddComponent<engine::Image>();
    drag->color = {0, 0, 0, 0};  // takes the drags between the tiles
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    GameObject* content = kit::Child(*view, "Content", {0, 0}, {0, 1});
    // The content hangs from the left edge at full height, and the left pivot makes added width
    // extend to the right, where the later tiles go.
    content->rect().pivot = {0, 0.5f};
    scroll->content = content;

    auto* pane = host.AddComponent<CrossPromoPane>();
    pane->tileTemplate = Tile(tileWidth);
    pane->_contents = content;
    pane->_scrollrect = scroll;
    pane->_mainMenuTolvoRT = logoPanel;
    pane->spacing = kSpacing;
    pane->attribution = ToAnalytics();
    return pane;
}

}  // namespace scenes
