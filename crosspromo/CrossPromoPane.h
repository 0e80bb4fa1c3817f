#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/CrossPromoManager.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"

namespace engine {
class GameObject;
class Image;
class ScrollRect;
class Text;
}  // namespace engine
class LoadingEffect;

// Where the strip's attribution events go: the scene that builds the strip hands these down
// (the analytics manager's view, content-view-end and click events). Any may be empty.
struct CrossPromoAttribution {
    // view_complete, content_type, ad_id, ad type, location
    std::function<void(const std::string&, const std::string&, const std::string&,
                       const std::string&, const std::string&)>
        adView;
    std::function<void(const std::string&, const std::string&)> contentViewEnd;  // type, location
    std::function<void(const std::string&)> adClick;                             // ad_id
};

// One tile of the strip: an entry's GIF playing over a shadow, its caption below, a spinner
// until the first frame shows; its button opens the entry's store page.
class AnimatedImage : public engine::Component {
public:
    static constexpr float kCaptionHeight = 30;
    static constexpr float kMinDelaySeconds = 0.02f;  // shorter delays count as kShortDelay
    static constexpr float kShortDelaySeconds = 0.1f;
    static constexpr float kMaxHeight = 4096;  // tile heights are clamped to this

    std::vector<GifFrameRecord> Gif;
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Text> _gifName;
    engine::Ref<engine::GameObject> _rect;
    engine::Ref<LoadingEffect> _iconLoading;
    engine::Ref<engine::GameObject> _goShadow;
    engine::Ref<engine::GameObject> _goGif;
    float _width = 300;
    float _height = 0;
    std::vector<std::shared_ptr<SpriteFrame>> _sprites;
    std::optional<CrossPromoObject> _data;
    int32_t _frameCount = 0;
    bool isFirstFrame = false;
    CrossPromoAttribution attribution;

    // Sizes the tile for a GIF of width x height; a non-positive size gives a square tile.
    void setEmptyItem(int32_t width, int32_t height);
    void Play(std::vector<GifFrameRecord> gif, const CrossPromoObject& entry);
    void BtnOpenStore();

    // The frame shown last (-1 before the first).
    int currentFrame() const { return current_; }
    // Timed waits started so far (one a frame shown, none for a still image).
    int timersStarted() const { return timers_; }
    // Store links refused (neither https nor "market://").
    int refusedLinks() const { return refused_; }

    void Start() override;

private:
    void Animate(int i);
    engine::RoutineId step_ = 0;
    int current_ = -1;
    int timers_ = 0;
    int refused_ = 0;
};

// The main menu's strip of the studio's other games: one tile per entry of the manager's
// list once its frames are ready, scrolling without end; when every tile plays it reports one
// view to attribution and raises isLoadedCrossPromo (the main menu's silent sign-in waits for
// it). Offline without this run's frames and without a usable cache, it hides itself and lets
// the logo panel reach the corner.
class CrossPromoPane : public engine::Component {
public:
    static inline bool isLoadedCrossPromo = false;

    engine::Prefab tileTemplate;  // its root carries an AnimatedImage
    engine::Ref<engine::GameObject> _mainMenuTolvoRT;
    engine::Ref<engine::GameObject> _contents;
    engine::Ref<engine::ScrollRect> _scrollrect;
    float spacing = 24;
    std::vector<engine::Ref<AnimatedImage>> _listAnimatedImage;
    int32_t completeCreatedGifCount = 0;
    CrossPromoAttribution attribution;

    bool loaded() const { return _isLoadedCrossPromo; }
    const std::vector<CrossPromoObject>& listObj() const;
    // Memory collections and asset releases asked for (once, after the last tile starts).
    int releases() const { return releases_; }

    void Start() override;

private:
    engine::Routine GetCrossPromoList();
    void CreateEmptyItem(const CrossPromoObject& entry);
    void LoadGif(const CrossPromoObject& entry);
    void OnCompletedCreatedGif();
    bool _isLoadedCrossPromo = false;
    int releases_ = 0;
};

// Marks the strip's "more games" button; nothing looks it up.
class MoreGamesButtonIdentifier : public engine::Component {};
