/*
 * Simulates an advertising network inside the process: it accepts the SDK's calls, keeps the state
 * in one mutex-guarded State, and draws the ads itself on an overlay canvas. A game must be
 * declared before Initialize accepts its id; after a successful start a placement is loaded, shown
 * once and closed, while the banner loads by itself. Public calls change the state under the lock,
 * then queue listener answers through Later so that they arrive on the SDK thread. Tick copies the
 * state onto the overlay each frame and after calls that change what is visible. The mutex is not
 * recursive, so it must be released before Tick or any other method that locks it.
 */
#include "platform/sdk/AdsSdk.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/io/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/SdkJournal.h"
#include "platform/sdk/SdkThread.h"

namespace platform::sdk {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// The full-screen ad now on screen. startReal and seconds are both in real-time seconds, so the
// remaining time is computed when needed and never stored; index points at the show's listener in
// State::shows.
struct Showing {
    std::string placement;
    AdsSdk::Kind kind = AdsSdk::Kind::Interstitial;
    double startReal = 0;
    double seconds = 0;
    int index = 0;
};

// Everything the network remembers, guarded by mutex. A field added here also needs its starting
// value in ResetForTesting, which resets the fields one by one instead of replacing the object.
struct State {
    std::mutex mutex;
    // Calls in the order they arrived, including those that are then refused or ignored, because
    // Record runs before the checks.
    std::vector<AdsSdk::Call> calls;
    // Declared game ids with their audience. Initialize refuses an id that is absent here.
    std::map<std::string, AdsSdk::Audience> games;
    // Initialisation.
    bool initialized = false, initializing = false;
    // Scripted outcome of the next start. With initAnswers false the listener hears nothing and
    // initializing stays true until a reset.
    bool initSucceeds = true, initAnswers = true;
    int initFrames = 3;
    bool nonbehavioral = false;  // the latest user record asked for non-behavioural ads
    // Placements.
    bool bannerFills = true, fullScreenFills = true;
    // Full-screen placements ready to show. Being a set, it holds one entry however often a
    // placement is loaded, and Show removes that entry.
    std::set<std::string> loaded;
    // One listener for each Show call, refused ones included, so the position equals the show's
    // index. Entries are only appended until a reset clears them, which keeps Showing::index
    // valid.
    std::vector<std::weak_ptr<IAdsShowListener>> shows;
    // Set while a full-screen ad is up. It also acts as the guard that makes a second Show fail
    // with ALREADY_SHOWING.
    std::optional<Showing> showing;
    // Banner.
    bool bannerLoaded = false, bannerVisible = false, bannerLoading = false;
    BannerPosition position = BannerPosition::BOTTOM_CENTER;
    // Once set, this overrides the horizontal part of position; the vertical part still comes from
    // position.
    std::optional<std::pair<bool, int>> params;  // setParams (centred, right margin)
    BannerOptions bannerOptions;
    // Work scheduled before a reset is dropped.
    uint64_t epoch = 0;
};
// The state is created on first use and lives for the rest of the process, so queued work can
// reach it through S() without capturing a pointer.
State& S() {
    static State s;
    return s;
}

// With the lock held.
void Record(State& s, AdsSdk::Call call) {
    // The journal entry must come first, because the next line moves call away and op with it.
    SdkJournal::Note(AdsSdk::kService, call.op);
    s.calls.push_back(std::move(call));
}

constexpr int kLoadFrames = 2;
constexpr int kBannerLoadFrames = 2;
constexpr int kOverlaySortingOrder = 31000;  // the network's views lie over the app
constexpr Vector2 kBannerSize{600, 92};

// Doubles as the validity check for full-screen placements: an empty result makes Load and Show
// answer INVALID_ARGUMENT.
std::optional<AdsSdk::Kind> KindOf(const std::string& placement) {
    if (placement == AdsSdk::kInterstitialPlacement) return AdsSdk::Kind::Interstitial;
    if (placement == AdsSdk::kRewardedPlacement) return AdsSdk::Kind::Rewarded;
    return std::nullopt;
}

// Runs `work` on the SDK thread `frames` frames from now, unless the network was reset.
void Later(int frames, std::function<void()> work) {
    // The epoch is taken when the work is queued, not when it runs. Work queued in epoch 4 is
    // dropped if a reset has raised the epoch to 5 by the time its turn comes.
    const uint64_t epoch = S().epoch;
    auto guarded = [epoch, work = std::move(work)] {
        {
            // The lock covers the epoch check alone. It has to be released before work(), since
            // several of the queued jobs lock the same mutex themselves.
            std::lock_guard lock(S().mutex);
            if (S().epoch != epoch) return;
        }
        work();
    };
    // Zero frames still goes through SdkThread, so listeners are called from there in both cases.
    if (frames <= 0)
        SdkThread::Run(std::move(guarded));
    else
        SdkThread::RunAfterFrames(frames, std::move(guarded));
}

// Builds a collector record stamped with the current Unix time in milliseconds. The advertising id
// is looked up only when asked for, so a record without permission never touches it.
void Submit(const std::string& name, OrderedParams params, bool withAdvertisingId = false) {
    CollectorRecord r{AdsSdk::kService, name, std::move(params), engine::Time::UnixMs(), {}};
    if (withAdvertisingId) r.advertisingId = DeviceIds::AdvertisingId();
    Collector::Submit(std::move(r));
}

// The banner loads on its own once the network has started; with the lock held.
void ScheduleBannerLoadLocked(State& s) {
    // Does nothing unless a load is both possible and needed, so callers may invoke it after any
    // change that could allow one. The bannerLoading flag keeps two loads from being queued at
    // once.
    if (!s.initialized || s.bannerLoaded || s.bannerLoading || !s.bannerFills) return;
    s.bannerLoading = true;
    Later(kBannerLoadFrames, [] {
        std::lock_guard lock(S().mutex);
        // Cleared whatever the outcome, or a later attempt would be blocked. The fill setting is
        // checked again here, so switching it off during the two-frame wait leaves the banner
        // unloaded.
        S().bannerLoading = false;
        if (S().initialized && S().bannerFills) S().bannerLoaded = true;
    });
}

// A negative index means the latest show: with three shows, -1 becomes 2. With no shows or an
// index past the end the result is an empty weak pointer, which makes the report that uses it
// silent.
std::weak_ptr<IAdsShowListener> ShowListener(int index) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.shows.empty()) return {};
    if (index < 0) index = static_cast<int>(s.shows.size()) - 1;
    if (index >= static_cast<int>(s.shows.size())) return {};
    return s.shows[index];
}

// A report that ends a show takes its screen down.
void EndScreenOf(int index, const std::string& placement) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Resolves a negative index as ShowListener does. With no shows it stays -1, which matches
    // nothing because no ad can be showing then.
    if (index < 0) index = static_cast<int>(s.shows.size()) - 1;
    // Both index and placement must match, so a late report about an earlier show, or one naming
    // another placement, leaves the current ad on screen.
    if (s.showing && s.showing->index == index && s.showing->placement == placement)
        s.showing.reset();
}

void ReportFailure(std::weak_ptr<IAdsShowListener> listener, const std::string& placement,
                   AdsShowError error, const std::string& message) {
    // The weak pointer is locked only at delivery, so a queued report neither extends the
    // listener's life nor calls one that has gone.
    Later(0, [listener, placement, error, message] {
        if (auto l = listener.lock()) l->OnAdsShowFailure(placement, error, message);
    });
}

void ReportComplete(std::weak_ptr<IAdsShowListener> listener, const std::string& placement,
                    AdsShowCompletionState state) {
    // Same delivery rule as ReportFailure: a listener destroyed before its turn is skipped.
    Later(0, [listener, placement, state] {
        if (auto l = listener.lock()) l->OnAdsShowComplete(placement, state);
    });
}

// ---- what the network draws

std::shared_ptr<engine::Sprite> Disc(Color color) {
    // Draws a filled circle as a 96 by 96 texture, with the colour's own alpha scaled by the
    // coverage at the rim. The result is null if the texture cannot be created.
    constexpr int n = 96;
    auto tex = engine::Texture2D::Create(n, n, engine::TextureFormat::RGBA32);
    if (!tex) return nullptr;
    // The centre falls between pixels: indices run from 0 to 95, so it is 47.5.
    const float c = (n - 1) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
            Color px = color;
            // Distance is measured against a radius of 48. Up to 47 the pixel is opaque; at x 0, y
            // 47 the distance is about 47.5, giving roughly half alpha; a corner at about 67
            // clamps to 0.
            px.a *= std::clamp(n * 0.5f - d, 0.0f, 1.0f);  // a soft edge
            tex->SetPixel(x, y, px);
        }
    tex->Apply();
    return engine::Sprite::FromTexture(tex);
}

// Creates a child and sets its layout. Where the two anchors differ on an axis, size is added to
// the stretched span instead of being the whole extent, so {0, 0} with anchors {0, 0} and {1, 1}
// fills the parent.
GameObject* Box(GameObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* obj = GameObject::Create(name, &parent);
    auto& r = obj->rect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return obj;
}

// Images ignore touches unless hits is set, so decoration does not take a press meant for the
// button beneath it.
engine::Image* Fill(GameObject& obj, Color color, bool hits = false) {
    auto* image = obj.AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = hits;
    return image;
}

// The pivot is fixed at the centre, so for stretched texts pos shifts the middle of the span and
// size trims it equally at both ends. Touches pass through and markup in the text is not
// interpreted.
engine::Text* Words(GameObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 pos, Vector2 size, int fontSize, engine::FontStyle style, Color color,
                    engine::TextAnchor align, const std::string& text = "") {
    auto* obj = Box(parent, name, anchorMin, anchorMax, {0.5f, 0.5f}, pos, size);
    auto* t = obj->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->fontStyle = style;
    t->color = color;
    t->alignment = align;
    t->raycastTarget = false;
    t->richText = false;
    return t;
}

// The object that draws the network's banner and full-screen placements over every scene.
class AdsOverlayHost : public engine::Component {
public:
    // These references are filled in by BuildScreen and BuildBanner. Tick tests each one before
    // use.
    engine::Ref<GameObject> screen, banner;
    engine::Ref<engine::Text> kind, countdown, headline, body;
    engine::Ref<engine::Image> progress;
    engine::Ref<engine::Button> close, cta, bannerButton;
    engine::Ref<engine::Canvas> canvas;
    // Drives the countdown, the progress bar and the banner placement once per frame.
    void Update() override { AdsSdk::Tick(); }
};

// Empty until Host() builds the overlay. Tick does nothing while it is empty, although the state
// still changes.
engine::Ref<AdsOverlayHost> g_host;  // main thread

void BuildScreen(AdsOverlayHost& host, GameObject& root) {
    // The whole screen: the ad covers the app.
    auto* screen = Box(root, "AdScreen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Takes touches over the whole screen, so the app underneath does not receive them while an ad
    // is up.
    Fill(*screen, {0.04f, 0.05f, 0.08f, 1}, /*hits=*/true);
    // The creative: a deep gradient in bands, a glow behind the headline.
    auto* creative = Box(*screen, "Creative", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    constexpr int kBands = 36;
    const Color top{0.10f, 0.16f, 0.36f, 1}, bottom{0.30f, 0.09f, 0.32f, 1};
    for (int i = 0; i < kBands; ++i) {
        // Runs from 0 for the first band to exactly 1 for the last, hence the division by 35 and
        // not 36; the end bands get the pure top and bottom colours.
        const float t = static_cast<float>(i) / (kBands - 1);
        // Bands are stacked downwards: band 0 covers heights 35/36 to 1, and band 35 covers 0 to
        // 1/36. The extra unit of height makes neighbours overlap slightly, hiding seams from
        // rounding.
        auto* band = Box(*creative, "Band", {0, 1.0f - (i + 1.0f) / kBands},
                         {1, 1.0f - static_cast<float>(i) / kBands}, {0.5f, 0.5f}, {0, 0}, {0, 1});
        Fill(*band, {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                     top.b + (bottom.b - top.b) * t, 1});
    }
    auto* glow =
        Box(*creative, "Glow", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {560, 560});
    auto* glowImage = Fill(*glow, Color::white());
    glowImage->sprite = Disc({1, 1, 1, 0.07f});
    auto* tapArea = creative->AddComponent<engine::Button>();
    // Invisible, and added without Fill, so raycastTarget keeps the component's own default
    // instead of Fill's false.
    creative->AddComponent<engine::Image>()->color = Color::clear();
    tapArea->onClick.AddListener([] { AdsSdk::TapAd(); });

    // Top bar: the kind on the left, the countdown and the close button on the right.
    auto* bar = Box(*screen, "TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 96});
    Fill(*bar, {0, 0, 0, 0.35f});
    auto* badge = Box(*bar, "Badge", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {32, 0}, {58, 34});
    Fill(*badge, {0.98f, 0.78f, 0.2f, 1});
    Words(*badge, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, 20, engine::FontStyle::Bold,
          {0.12f, 0.1f, 0.05f, 1}, engine::TextAnchor::MiddleCenter, "Ad");
    // The offsets put the left edge 144 units from the bar's left: the centre moves by 124 and
    // half of the 40 trimmed is 20. The badge ends at 32 + 58 = 90.
    host.kind = Words(*bar, "Kind", {0, 0}, {0.6f, 1}, {104 + 20, 0}, {-40, 0}, 24,
                      engine::FontStyle::Bold, Color::white(), engine::TextAnchor::MiddleLeft);
    // The right edge lies 112 + 20 = 132 units from the bar's right, leaving room for the close
    // button, whose left edge is 24 + 64 = 88 units from it.
    host.countdown =
        Words(*bar, "Countdown", {0.4f, 0}, {1, 1}, {-112, 0}, {-40, 0}, 22,
              engine::FontStyle::Normal, {0.86f, 0.88f, 0.94f, 1}, engine::TextAnchor::MiddleRight);
    auto* closeObj = Box(*bar, "Close", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-24, 0}, {64, 64});
    auto* closeImage = Fill(*closeObj, Color::white(), /*hits=*/true);
    closeImage->sprite = Disc({1, 1, 1, 0.16f});
    Words(*closeObj, "X", {0, 0}, {1, 1}, {0, 2}, {0, 0}, 36, engine::FontStyle::Bold,
          Color::white(), engine::TextAnchor::MiddleCenter, "\u00D7");
    host.close = closeObj->AddComponent<engine::Button>();
    // The button works from the first moment; PressClose decides from the time played whether the
    // show counts as completed or skipped.
    host.close->onClick.AddListener([] { AdsSdk::PressClose(); });

    // The message in the middle.
    auto* icon =
        Box(*screen, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 150}, {132, 132});
    Fill(*icon, Color::white())->sprite = Disc({0.98f, 0.78f, 0.2f, 1});
    Words(*icon, "Letter", {0, 0}, {1, 1}, {0, 4}, {0, 0}, 72, engine::FontStyle::Bold,
          {0.2f, 0.12f, 0.3f, 1}, engine::TextAnchor::MiddleCenter, "K");
    host.headline =
        Words(*screen, "Headline", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {1000, 80}, 54,
              engine::FontStyle::Bold, Color::white(), engine::TextAnchor::MiddleCenter);
    host.body = Words(*screen, "Body", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -44}, {900, 70}, 26,
                      engine::FontStyle::Normal, {0.84f, 0.86f, 0.94f, 1},
                      engine::TextAnchor::MiddleCenter);
    auto* ctaObj =
        Box(*screen, "Cta", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -150}, {300, 72});
    Fill(*ctaObj, {0.98f, 0.78f, 0.2f, 1}, /*hits=*/true);
    Words(*ctaObj, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, 28, engine::FontStyle::Bold,
          {0.16f, 0.1f, 0.2f, 1}, engine::TextAnchor::MiddleCenter, "Learn more");
    host.cta = ctaObj->AddComponent<engine::Button>();
    host.cta->onClick.AddListener([] { AdsSdk::TapAd(); });

    // The time played so far, along the bottom edge.
    auto* track = Box(*screen, "Progress", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 8});
    Fill(*track, {1, 1, 1, 0.15f});
    auto* fill = Box(*track, "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    host.progress = Fill(*fill, {0.98f, 0.78f, 0.2f, 1});
    // The fill object stretches over the whole track and is revealed from the left by the fill
    // amount, so Tick sets a fraction and never resizes anything.
    host.progress->type = engine::Image::Type::Filled;
    host.progress->fillMethod = engine::Image::FillMethod::Horizontal;
    host.progress->fillOrigin = static_cast<int>(engine::Image::OriginHorizontal::Left);
    host.progress->SetFillAmount(0);
    host.screen = screen;
    // Starts hidden; Tick activates it when State::showing is set.
    screen->SetActive(false);
}

void BuildBanner(AdsOverlayHost& host, GameObject& root) {
    // Anchor and pivot start at the bottom centre, but Tick rewrites both from the chosen
    // position.
    auto* banner = Box(root, "Banner", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, kBannerSize);
    Fill(*banner, {0.80f, 0.82f, 0.86f, 1}, /*hits=*/true);  // a hairline edge
    host.bannerButton = banner->AddComponent<engine::Button>();
    host.bannerButton->onClick.AddListener([] { AdsSdk::TapBanner(); });
    // Two units smaller than the banner on each axis and centred, so one unit of the grey
    // background shows on every side.
    auto* face = Box(*banner, "Face", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2, -2});
    Fill(*face, Color::white());
    auto* icon = Box(*face, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {64, 64});
    Fill(*icon, {0.20f, 0.12f, 0.34f, 1});
    Words(*icon, "Letter", {0, 0}, {1, 1}, {0, 2}, {0, 0}, 38, engine::FontStyle::Bold,
          {0.98f, 0.78f, 0.2f, 1}, engine::TextAnchor::MiddleCenter, "K");
    // Texts between the icon (92 px from the left) and the button (154 px from the right).
    constexpr float kLeft = 92, kRight = 154;
    // The face is 598 units wide. Trimming 92 + 154 leaves 352, and shifting the centre by (92 -
    // 154) / 2 = -31 puts the text between 92 and 444, which is 154 short of the right edge.
    Words(*face, "Headline", {0, 0.5f}, {1, 1}, {(kLeft - kRight) / 2, -4}, {-kLeft - kRight, -8},
          23, engine::FontStyle::Bold, {0.1f, 0.11f, 0.14f, 1}, engine::TextAnchor::LowerLeft,
          "Discover classic games");
    auto* tag = Box(*face, "Tag", {0, 0.5f}, {0, 0.5f}, {0, 1}, {92, -6}, {40, 24});
    Fill(*tag, {0.98f, 0.78f, 0.2f, 1});
    Words(*tag, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, 15, engine::FontStyle::Bold,
          {0.12f, 0.1f, 0.05f, 1}, engine::TextAnchor::MiddleCenter, "Ad");
    // Same arithmetic with a left inset of 142, as the tag occupies 92 to 132 on this row. The
    // right edge stays at 444, in line with the headline.
    Words(*face, "Sponsor", {0, 0}, {1, 0.5f}, {(kLeft + 50 - kRight) / 2, 6},
          {-kLeft - 50 - kRight, -8}, 19, engine::FontStyle::Normal, {0.38f, 0.4f, 0.46f, 1},
          engine::TextAnchor::UpperLeft, "Kestrel Ads \u00B7 test banner");
    auto* open = Box(*face, "Open", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-16, 0}, {128, 52});
    Fill(*open, {0.16f, 0.42f, 0.92f, 1});
    Words(*open, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, 22, engine::FontStyle::Bold,
          Color::white(), engine::TextAnchor::MiddleCenter, "Open");
    host.banner = banner;
    banner->SetActive(false);
}

// Returns the overlay, building it on first use or when the reference has become empty. Without a
// current world nothing can be created, so it returns null and a later call tries again.
AdsOverlayHost* Host() {
    if (g_host) return g_host.get();
    if (!engine::World::Current()) return nullptr;
    auto* root = GameObject::Create("AdsOverlay");
    // Keeps the overlay through scene changes, so an ad or banner that is up does not vanish with
    // the scene that asked for it.
    engine::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = kOverlaySortingOrder;
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    // The sizes in the builders are units of a 1280 by 720 layout that is scaled to the real
    // screen. Tick has to divide by the canvas scale when it is given a margin in pixels.
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    auto* host = root->AddComponent<AdsOverlayHost>();
    host->canvas = canvas;
    BuildBanner(*host, *root);
    BuildScreen(*host, *root);
    // Stored only after both builders have finished, so Tick never sees a half-built overlay.
    g_host = host;
    return host;
}

// Rounds up, so the countdown shows "1 s" until the time is really over: 4.2 gives "5 s". Negative
// input counts as 0, and the tiny subtraction stops a value such as 3.0000000001 from showing as
// 4.
std::string Seconds(double s) {
    const int n = static_cast<int>(std::ceil(std::max(0.0, s) - 1e-9));
    return std::to_string(n) + " s";
}

}  // namespace

// ---- the network

void AdsSdk::DeclareGame(const std::string& gameId, Audience audience) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    Record(s, {"DeclareGame", audience == Audience::ChildDirected ? "child" : "normal", {}});
    // An empty id is recorded but not declared. Declaring the same id again replaces its audience.
    if (!gameId.empty()) s.games[gameId] = audience;
}

void AdsSdk::SetMetaData(const AdsMetaData& metaData) {
    auto& s = S();
    {
        std::lock_guard lock(s.mutex);
        Record(s, {"SetMetaData", metaData.category, metaData.values});
        // Only the exact text "true" turns the flag on; another value for the key turns it off. If
        // the key appears twice, the last one wins. Initialize reads the flag, so metadata sent
        // after it does not affect that start.
        if (metaData.category == "user")
            for (const auto& [k, v] : metaData.values)
                if (k == "nonbehavioral") s.nonbehavioral = v == "true";
    }
    // The category goes first and the values follow in their given order. This runs after the lock
    // is released, so the collector is not called with the mutex held.
    OrderedParams params{{"category", metaData.category}};
    params.insert(params.end(), metaData.values.begin(), metaData.values.end());
    Submit("metadata", std::move(params));
}

void AdsSdk::SetDebugMode(bool debug) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    Record(s, {"SetDebugMode", debug ? "true" : "false", {}});
}

void AdsSdk::Initialize(const std::string& gameId, bool testMode,
                        std::weak_ptr<IAdsInitializationListener> listener) {
    // The overlay is built before the mutex is taken, so no engine objects are created under the
    // lock.
    Host();
    auto& s = S();
    std::unique_lock lock(s.mutex);
    Record(s, {"Initialize", testMode ? "true" : "false", {}});
    // A repeated call is recorded but gets no answer, so its listener hears nothing. After a
    // failed start both flags are false again and a new attempt is allowed.
    if (s.initialized || s.initializing) return;  // one start per run
    auto game = s.games.find(gameId);
    // Neither flag is set on this path, so the caller can declare the game and try again. The
    // failure is reported one frame later, not from inside the call.
    if (gameId.empty() || game == s.games.end()) {
        lock.unlock();
        Later(1, [listener] {
            if (auto l = listener.lock())
                l->OnInitializationFailed(AdsInitializationError::INVALID_ARGUMENT,
                                          "the game id is not one of the network's");
        });
        return;
    }
    s.initializing = true;
    const bool childDirected = game->second == Audience::ChildDirected;
    // The advertising id accompanies the start only for a normal audience that has not asked for
    // non-behavioural ads. Either condition alone is enough to withhold it.
    const bool withId = !childDirected && !s.nonbehavioral;
    // The script settings are copied here, so a ScriptInitialize call made while this start is
    // under way affects only a later one.
    const bool succeed = s.initSucceeds, answer = s.initAnswers;
    const int frames = s.initFrames;
    lock.unlock();

    Submit("initialize",
           {{"stack", childDirected ? "child_directed" : "normal"},
            {"test_mode", testMode ? "true" : "false"}},
           withId);
    // The start has been submitted by now, but nobody will hear of it; initializing stays true and
    // blocks further starts until a reset.
    if (!answer) return;
    Later(frames, [listener, succeed] {
        {
            std::lock_guard l(S().mutex);
            // State changes before the listener is told, and outside its callback, so a listener
            // that calls isInitialized or Load at once sees the finished start and does not meet a
            // held lock.
            S().initializing = false;
            S().initialized = succeed;
            if (succeed) ScheduleBannerLoadLocked(S());
        }
        auto l = listener.lock();
        if (!l) return;
        if (succeed)
            l->OnInitializationComplete();
        else
            l->OnInitializationFailed(AdsInitializationError::INTERNAL_ERROR,
                                      "the network could not be reached");
    });
}

bool AdsSdk::isInitialized() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.initialized;
}

void AdsSdk::Load(const std::string& placementId, std::weak_ptr<IAdsLoadListener> listener) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    Record(s, {"Load", placementId, {}});
    std::optional<std::pair<AdsLoadError, std::string>> failure;
    // The first matching reason wins: an unknown placement before the start reports
    // INITIALIZE_FAILED, not INVALID_ARGUMENT. The outcome is settled at the time of the call, so
    // later script changes do not affect a load already queued.
    if (!s.initialized)
        failure = {AdsLoadError::INITIALIZE_FAILED, "the network has not started"};
    else if (!KindOf(placementId))
        failure = {AdsLoadError::INVALID_ARGUMENT, "no such placement"};
    else if (!s.fullScreenFills)
        failure = {AdsLoadError::NO_FILL, "no ad to fill the placement"};
    lock.unlock();
    if (failure) {
        Later(1, [listener, placementId, f = *failure] {
            if (auto l = listener.lock()) l->OnAdsFailedToLoad(placementId, f.first, f.second);
        });
        return;
    }
    Later(kLoadFrames, [listener, placementId] {
        {
            std::lock_guard l(S().mutex);
            // The placement becomes ready even if the listener has gone, and before OnAdsAdLoaded,
            // so the listener may call Show straight away.
            S().loaded.insert(placementId);
        }
        if (auto l = listener.lock()) l->OnAdsAdLoaded(placementId);
    });
}

void AdsSdk::Show(const std::string& placementId, std::weak_ptr<IAdsShowListener> listener) {
    Host();
    auto& s = S();
    std::unique_lock lock(s.mutex);
    Record(s, {"Show", placementId, {}});
    // The index is the size before the push: the first Show gets 0. It is assigned before the
    // checks, so a refused show also uses up an index and the test reports can address it.
    const int index = static_cast<int>(s.shows.size());
    s.shows.push_back(listener);
    std::optional<std::pair<AdsShowError, std::string>> failure;
    const auto kind = KindOf(placementId);
    // The order decides which error is reported: while an ad is up, even an unknown placement gets
    // ALREADY_SHOWING.
    if (!s.initialized)
        failure = {AdsShowError::NOT_INITIALIZED, "the network has not started"};
    else if (s.showing)
        failure = {AdsShowError::ALREADY_SHOWING, "another placement is showing"};
    else if (!kind)
        failure = {AdsShowError::INVALID_ARGUMENT, "no such placement"};
    else if (!s.loaded.count(placementId))
        failure = {AdsShowError::NOT_READY, "the placement is not loaded"};
    if (failure) {
        lock.unlock();
        ReportFailure(listener, placementId, failure->first, failure->second);
        return;
    }
    // One load pays for one show; showing the placement again needs another Load.
    s.loaded.erase(placementId);
    // The countdown starts now, in real time, not when the listener receives OnAdsShowStart.
    s.showing = Showing{placementId, *kind, engine::Time::realtimeSinceStartup(),
                        *kind == Kind::Rewarded ? kRewardedSeconds : kInterstitialSeconds, index};
    lock.unlock();
    Later(0, [listener, placementId] {
        if (auto l = listener.lock()) l->OnAdsShowStart(placementId);
    });
    // Brings the screen up in this call without waiting for the next Update. It needs the lock
    // released above.
    Tick();
}

std::string AdsSdk::version() {
    return "4.12.2-standin";
}

// ---- banner

bool AdsSdk::Banner::isLoaded() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.bannerLoaded;
}

void AdsSdk::Banner::SetPosition(BannerPosition position) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    Record(s, {"Banner.SetPosition", std::to_string(static_cast<int>(position)), {}});
    s.position = position;
}

void AdsSdk::Banner::Show(const std::string& placementId, BannerOptions options) {
    Host();
    auto& s = S();
    std::unique_lock lock(s.mutex);
    Record(s, {"Banner.Show", placementId, {}});
    // Leaves everything as it was, including the earlier options, when no banner is loaded or the
    // id is empty. Apart from emptiness the id is not checked.
    if (!s.bannerLoaded || placementId.empty()) return;
    s.bannerOptions = std::move(options);
    const bool wasVisible = s.bannerVisible;
    s.bannerVisible = true;
    auto shown = s.bannerOptions.showCallback;
    lock.unlock();
    // Only the change from hidden to visible is announced. Showing a visible banner again replaces
    // its options silently.
    if (!wasVisible && shown) Later(0, [shown] { shown(); });
    Tick();
}

void AdsSdk::Banner::Hide(bool destroy) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    Record(s, {"Banner.Hide", destroy ? "destroy" : "keep", {}});
    const bool wasVisible = s.bannerVisible;
    s.bannerVisible = false;
    // Copied before the options are cleared below, or a destroying hide would lose its own
    // callback.
    auto hidden = s.bannerOptions.hideCallback;
    if (destroy) {
        // Must be false before the scheduling call, which returns at once if a banner is still
        // loaded. The replacement load starts immediately, so the banner can be shown again about
        // two frames later.
        s.bannerLoaded = false;
        s.bannerOptions = {};
        ScheduleBannerLoadLocked(s);
    }
    lock.unlock();
    if (wasVisible && hidden) Later(0, [hidden] { hidden(); });
    Tick();
}

void AdsSdk::AndroidBanner::setParams(bool isCenter, int marginRight) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    Record(s, {"setParams",
               "",
               {{"centred", isCenter ? "true" : "false"},
                {"marginRight", std::to_string(marginRight)}}});
    // Takes effect at the next Tick. There is no call that takes the override back short of a
    // reset.
    s.params = std::make_pair(isCenter, marginRight);
}

// ---- what the player sees

std::optional<AdsSdk::Screen> AdsSdk::showing() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.showing) return std::nullopt;
    // Remaining time is clamped at 0, since an ad stays up after its countdown until it is closed
    // or a report ends it.
    const double left =
        s.showing->seconds - (engine::Time::realtimeSinceStartup() - s.showing->startReal);
    return Screen{s.showing->placement, s.showing->kind, std::max(0.0, left)};
}

bool AdsSdk::bannerVisible() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.bannerVisible;
}

bool AdsSdk::PressClose() {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    if (!s.showing) return false;
    // Copying and clearing under the same lock means that a second press finds nothing showing and
    // returns false, so one show yields one completion from here.
    const Showing shown = *s.showing;
    s.showing.reset();
    auto listener = s.shows[shown.index];
    lock.unlock();
    const double played = engine::Time::realtimeSinceStartup() - shown.startReal;
    // For a show of 15 seconds, closing after 15 gives COMPLETED and after 9 gives SKIPPED. The
    // small tolerance stops floating-point error from turning a close exactly on time into a skip.
    const auto state = played + 1e-6 >= shown.seconds ? AdsShowCompletionState::COMPLETED
                                                      : AdsShowCompletionState::SKIPPED;
    engine::Log::Info(std::string("[AdsSdk] ") + shown.placement + " closed " +
                      (state == AdsShowCompletionState::COMPLETED ? "after" : "before") +
                      " its countdown");
    ReportComplete(listener, shown.placement, state);
    Tick();
    return true;
}

// Reports a click without ending the show or touching the countdown, so several taps give several
// clicks. Both the background and the "Learn more" button lead here.
bool AdsSdk::TapAd() {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    if (!s.showing) return false;
    auto listener = s.shows[s.showing->index];
    const std::string placement = s.showing->placement;
    lock.unlock();
    Later(0, [listener, placement] {
        if (auto l = listener.lock()) l->OnAdsShowClick(placement);
    });
    return true;
}

bool AdsSdk::TapBanner() {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    if (!s.bannerVisible) return false;
    // Copied under the lock so that the callback runs later without it and survives a Hide that
    // clears the options.
    auto clicked = s.bannerOptions.clickCallback;
    lock.unlock();
    if (clicked) Later(0, [clicked] { clicked(); });
    return true;
}

std::optional<AdsSdk::PixelRect> AdsSdk::bannerRect() {
    // Applies the latest state first, so a position or visibility changed just before this call is
    // reflected in the rectangle.
    Tick();
    auto* host = g_host.get();
    if (!host || !host->banner || !host->banner->activeInHierarchy()) return std::nullopt;
    const auto r = engine::RectLayout::ScreenRect(*host->banner);
    return PixelRect{r.x, r.y, r.width, r.height};
}

std::optional<AdsSdk::PixelRect> AdsSdk::closeButtonRect() {
    Tick();
    auto* host = g_host.get();
    // The button is inside the ad screen, so its active state in the hierarchy also tells whether
    // an ad is up.
    if (!host || !host->close || !host->close->gameObject()->activeInHierarchy())
        return std::nullopt;
    const auto r = engine::RectLayout::ScreenRect(*host->close->gameObject());
    return PixelRect{r.x, r.y, r.width, r.height};
}

void AdsSdk::Tick() {
    auto* host = g_host.get();
    if (!host) return;
    auto& s = S();
    std::unique_lock lock(s.mutex);
    // Takes a snapshot under the lock and draws from it afterwards, so engine calls such as
    // SetActive run with the mutex free.
    const std::optional<Showing> shown = s.showing;
    const bool banner = s.bannerVisible;
    const BannerPosition position = s.position;
    const auto params = s.params;
    lock.unlock();

    if (host->screen) {
        // SetActive is called only on a real change, not on every frame.
        if (host->screen->activeSelf() != shown.has_value())
            host->screen->SetActive(shown.has_value());
        if (shown) {
            const bool rewarded = shown->kind == Kind::Rewarded;
            const double played = engine::Time::realtimeSinceStartup() - shown->startReal;
            // Negative once the countdown is over. That only changes the texts; Tick never closes
            // the ad.
            const double left = shown->seconds - played;
            if (host->kind) host->kind->text = rewarded ? "Rewarded video" : "Video ad";
            if (host->countdown)
                host->countdown->text =
                    left > 0 ? (rewarded ? "Reward in " : "Ad ends in ") + Seconds(left)
                             : (rewarded ? "Reward earned" : "You can close the ad");
            if (host->headline)
                host->headline->text = rewarded ? "Watch to earn your reward" : "Kestrel Ads";
            if (host->body)
                host->body->text = rewarded ? "Keep watching until the countdown ends, then close."
                                            : "A test advertisement, shown between games.";
            if (host->progress)
                host->progress->SetFillAmount(
                    static_cast<float>(std::clamp(played / shown->seconds, 0.0, 1.0)));
        }
    }
    if (host->banner) {
        if (host->banner->activeSelf() != banner) host->banner->SetActive(banner);
        auto& r = host->banner->rect();
        const bool top = position == BannerPosition::TOP_LEFT ||
                         position == BannerPosition::TOP_CENTER ||
                         position == BannerPosition::TOP_RIGHT;
        // Vertical place as a fraction of the screen height: 0.5 for the centre, 1 for the three
        // top positions and 0 for the rest.
        const float y = position == BannerPosition::CENTER ? 0.5f : top ? 1.0f : 0.0f;
        float x = 0.5f;
        float offset = 0;
        if (params) {
            // Centred parameters leave x at 0.5 with no offset, whatever left or right the
            // position names.
            if (!params->first) {
                x = 1;
                const float scale = host->canvas ? host->canvas->scaleFactor() : 1.0f;
                // Converts the margin into canvas units and makes it negative to move left from
                // the right edge: 30 at a scale of 1.5 becomes -20. A negative margin counts as 0.
                offset = -static_cast<float>(std::max(0, params->second)) / scale;
            }
        } else if (position == BannerPosition::TOP_LEFT ||
                   position == BannerPosition::BOTTOM_LEFT) {
            x = 0;
        } else if (position == BannerPosition::TOP_RIGHT ||
                   position == BannerPosition::BOTTOM_RIGHT) {
            x = 1;
        }
        // Anchor and pivot share the same point, so the banner lies flush with the chosen edge: at
        // x = 1 its right side meets the screen's right side before the offset is added.
        r.anchorMin = r.anchorMax = {x, y};
        r.pivot = {x, y};
        r.anchoredPosition = {offset, 0};
    }
}

// ---- tests

void AdsSdk::ScriptInitialize(bool succeed, int frames, bool answer) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.initSucceeds = succeed;
    s.initFrames = frames;
    s.initAnswers = answer;
}

void AdsSdk::ScriptFill(bool banner, bool fullScreen) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.bannerFills = banner;
    s.fullScreenFills = fullScreen;
    // Turning fills on after a start begins the banner load that was held back. Turning them off
    // does not remove a banner that is already loaded.
    ScheduleBannerLoadLocked(s);
}

// Sends a start report without changing what is showing, so tests can produce reports the normal
// flow would not.
void AdsSdk::ReportShowStart(const std::string& placementId, int showIndex) {
    auto listener = ShowListener(showIndex);
    Later(0, [listener, placementId] {
        if (auto l = listener.lock()) l->OnAdsShowStart(placementId);
    });
}

// Like TapAd, but for a chosen show, and it works when no ad is on screen.
void AdsSdk::ReportShowClick(const std::string& placementId, int showIndex) {
    auto listener = ShowListener(showIndex);
    Later(0, [listener, placementId] {
        if (auto l = listener.lock()) l->OnAdsShowClick(placementId);
    });
}

void AdsSdk::ReportShowComplete(const std::string& placementId, AdsShowCompletionState state,
                                int showIndex) {
    // The screen comes down before the report is queued, so a listener that calls Show from its
    // callback is not refused because of this ad.
    EndScreenOf(showIndex, placementId);
    ReportComplete(ShowListener(showIndex), placementId, state);
}

void AdsSdk::ReportShowFailure(const std::string& placementId, AdsShowError error, int showIndex) {
    // A failure also ends the matching show; the text passed below marks it as one made by a test.
    EndScreenOf(showIndex, placementId);
    ReportFailure(ShowListener(showIndex), placementId, error, "reported by the test");
}

std::vector<AdsSdk::Call> AdsSdk::calls() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Returns a copy, so the caller can read it while further calls are being recorded.
    return s.calls;
}

bool AdsSdk::loaded(const std::string& placementId) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.loaded.count(placementId) > 0;
}

// Restores the starting values. The overlay objects are kept, and the next Tick hides them because
// nothing is showing or visible any more.
void AdsSdk::ResetForTesting() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    const uint64_t epoch = s.epoch + 1;
    s.calls.clear();
    s.games.clear();
    s.initialized = s.initializing = false;
    s.initSucceeds = s.initAnswers = true;
    s.initFrames = 3;
    s.nonbehavioral = false;
    s.bannerFills = s.fullScreenFills = true;
    s.loaded.clear();
    s.shows.clear();
    s.showing.reset();
    s.bannerLoaded = s.bannerVisible = s.bannerLoading = false;
    s.position = BannerPosition::BOTTOM_CENTER;
    s.params.reset();
    s.bannerOptions = {};
    // Raising the epoch makes Later drop all work queued earlier. Without it, a pending start or
    // load could alter the fresh state.
    s.epoch = epoch;
}

}  // namespace platform::sdk
