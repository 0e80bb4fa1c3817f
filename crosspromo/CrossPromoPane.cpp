/*
 * Fills the main menu's strip in two passes: empty tiles sized from the router's list, then their
 * animations once the logo has loaded. Start either launches the waiting routine or hides the
 * strip; the routine creates the tiles, attaches the endless scroll and starts each tile through
 * Play. From there a tile runs by itself, each shown frame arming the timer for the next. An
 * entry's index picks both its frames in SpriteFrames and its tile in _listAnimatedImage, so tiles
 * have to be created in list order.
 */
#include "crosspromo/CrossPromoPane.h"

#include <algorithm>
#include <cmath>

#include "crosspromo/VLQPromoDataParser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/InfiniteScroll.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/GameConfigs.h"
#include "framework/LoadingEffect.h"
#include "framework/NetworkManager.h"

// ---------------------------------------------------------------- tile

void AnimatedImage::setEmptyItem(int32_t width, int32_t height) {
    // A size that gives no height (zero or negative) makes a square tile; a very tall one is
    // held to kMaxHeight before anything is sized by it.
    _height =
        width > 0 && height > 0
            ? std::min(_width * static_cast<float>(height) / static_cast<float>(width), kMaxHeight)
            : _width;
    // Shadow and picture share one size, and the root adds the caption's 30. At the default width
    // a 600 x 400 GIF gives 300 * 400 / 600 = 200, so the root becomes 300 x 230.
    if (_goShadow) _goShadow->rect().sizeDelta = {_width, _height};
    if (_goGif) _goGif->rect().sizeDelta = {_width, _height};
    if (_rect) _rect->rect().sizeDelta = {_width, _height + kCaptionHeight};
    if (_gifName) _gifName->gameObject()->SetActive(false);
}

void AnimatedImage::Play(std::vector<GifFrameRecord> gif, const CrossPromoObject& entry) {
    _data = entry;
    Gif = std::move(gif);
    if (_gifName) _gifName->text = entry.gifName;
    _sprites = SpriteFrames::instance().GetSpriteFrame(entry.index);
    _frameCount = static_cast<int32_t>(Gif.size());
    // A step still pending from an earlier Play would go on beside the new chain, and two timers
    // would then advance one tile.
    if (step_) StopCoroutine(step_);
    step_ = 0;
    isFirstFrame = false;
    Animate(0);
}

// Covers a tile whose Gif was filled without Play. Once Play has set _data its own chain runs, and
// animating here as well would start a second one.
void AnimatedImage::Start() {
    if (!Gif.empty() && !_data) {
        _frameCount = static_cast<int32_t>(Gif.size());
        Animate(0);
    }
}

void AnimatedImage::Animate(int i) {
    // The timer that led here has fired, so its id must not be kept for Play to stop.
    step_ = 0;
    if (!isFirstFrame) {
        isFirstFrame = true;
        if (_gifName) _gifName->gameObject()->SetActive(true);
        if (_iconLoading) _iconLoading->SetEnabled(false);
    }
    if (i < 0 || i >= _frameCount) return;  // no frames: nothing to show
    // The picture comes from _sprites but the count and delays from Gif. If _sprites is shorter,
    // the previous picture stays while the timing goes on.
    if (_image && i < static_cast<int>(_sprites.size())) {
        _image->sprite = _sprites[i]->sprite;
        _image->preserveAspect = true;
        _image->color = {1, 1, 1, 1};
    }
    current_ = i;
    if (_frameCount == 1) return;  // a still image
    float delay = Gif[i].delay;
    // Written as a negation so that a NaN delay also takes the short default. A delay of 0.01 s
    // becomes 0.1 s, while 0.05 s is kept.
    if (!(delay >= kMinDelaySeconds)) delay = kShortDelaySeconds;
    ++timers_;
    // Wraps to the start: three frames play 0, 1, 2, 0.
    const int next = i + 1 < _frameCount ? i + 1 : 0;
    step_ = Invoke([this, next] { Animate(next); }, delay);
}

void AnimatedImage::BtnOpenStore() {
    if (!_data) return;
    // The click is reported before the link is checked, so a refused link still counts as a click.
    if (attribution.adClick) attribution.adClick(_data->ad_id);
    if (!VLQPromoDataParser::IsStoreLink(_data->storeLink)) {
        ++refused_;
        engine::Log::Warning("[AnimatedImage] store link of " + _data->ad_id +
                             " is neither https nor market://; not opened");
        return;
    }
    engine::Application::OpenURL(_data->storeLink);
}

// ---------------------------------------------------------------- strip

const std::vector<CrossPromoObject>& CrossPromoPane::listObj() const {
    // Static, so the returned reference stays valid when there is no manager.
    static const std::vector<CrossPromoObject> none;
    auto* manager = CrossPromoManager::instance();
    return manager ? manager->listObj() : none;
}

void CrossPromoPane::Start() {
    // The flag is static and outlives a strip, so a new one has to lower it before anyone waits on
    // it.
    isLoadedCrossPromo = false;
    if (NetworkManager::IsConnect() || CrossPromoManager::completedCreateGif ||
        CrossPromoManager::storedCompletedCreateGif()) {
        StartCoroutine(GetCrossPromoList());
        return;
    }
    gameObject()->SetActive(false);
    if (_mainMenuTolvoRT) {
        // The logo panel reaches the upper-right corner of its anchors.
        engine::RectTransform& rt = _mainMenuTolvoRT->rect();
        // The lower-left corner stays fixed while the panel grows. On x, position -300, pivot 0.5
        // and width 200 put the left edge at -400; the width becomes 400 and the position -200,
        // which brings the right edge to 0.
        const engine::Vector2 lowerLeft{rt.anchoredPosition.x - rt.pivot.x * rt.sizeDelta.x,
                                        rt.anchoredPosition.y - rt.pivot.y * rt.sizeDelta.y};
        rt.sizeDelta = {-lowerLeft.x, -lowerLeft.y};
        rt.anchoredPosition = {lowerLeft.x + rt.pivot.x * rt.sizeDelta.x,
                               lowerLeft.y + rt.pivot.y * rt.sizeDelta.y};
    }
}

engine::Routine CrossPromoPane::GetCrossPromoList() {
    // This run's frames: a flag left from an earlier run no longer lets the strip pass.
    auto framesReady = [] { return CrossPromoManager::completedCreateGif; };
    co_await engine::Until(framesReady);
    // A copy, because the routine suspends again below and a reference into the manager's list
    // would have to survive that wait.
    const std::vector<CrossPromoObject> entries = listObj();
    for (const CrossPromoObject& entry : entries) CreateEmptyItem(entry);
    auto logoShown = [] { return GameConfigs::isLoadedLogo; };
    co_await engine::Until(logoShown);
    if (_scrollrect) engine::InfiniteScroll::Attach(*_scrollrect->gameObject(), spacing);
    for (const CrossPromoObject& entry : entries) LoadGif(entry);
}

void CrossPromoPane::CreateEmptyItem(const CrossPromoObject& entry) {
    if (!tileTemplate || !_contents) return;
    engine::GameObject* tile = engine::Instantiate(tileTemplate, _contents.get());
    auto* image = tile ? tile->GetComponent<AnimatedImage>() : nullptr;
    if (!image) return;
    image->attribution = attribution;
    image->setEmptyItem(entry.width, entry.height);
    _listAnimatedImage.emplace_back(image);
}

void CrossPromoPane::LoadGif(const CrossPromoObject& entry) {
    std::vector<GifFrameRecord> gif = SpriteFrames::instance().GetGifFrame(entry.index);
    if (entry.index < 0 || entry.index >= static_cast<int32_t>(_listAnimatedImage.size())) return;
    AnimatedImage* tile = _listAnimatedImage[entry.index].get();
    if (!tile) return;  // destroyed before its frames came: not counted
    tile->Play(std::move(gif), entry);
    ++completeCreatedGifCount;
    if (completeCreatedGifCount == static_cast<int32_t>(listObj().size())) OnCompletedCreatedGif();
}

void CrossPromoPane::OnCompletedCreatedGif() {
    if (_isLoadedCrossPromo) return;
    // The member limits the report to one per strip; the static flag is the one other code can
    // read without a strip at hand.
    _isLoadedCrossPromo = true;
    isLoadedCrossPromo = true;
    const std::string type = "banner", location = "mainMenu";
    if (attribution.adView)
        attribution.adView("successful_view", "launch_game", "", type, location);
    if (attribution.contentViewEnd) attribution.contentViewEnd(type, location);
    engine::GC::Collect();
    if (auto* world = engine::World::Current()) world->UnloadUnusedAssets();
    ++releases_;
}
