#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/Collector.h"

namespace platform::sdk {

enum class AdsInitializationError {
    UNKNOWN,
    INTERNAL_ERROR,
    INVALID_ARGUMENT,
    AD_BLOCKER_DETECTED
};
enum class AdsLoadError { UNKNOWN, INITIALIZE_FAILED, INTERNAL_ERROR, INVALID_ARGUMENT, NO_FILL };
enum class AdsShowError {
    UNKNOWN,
    NOT_INITIALIZED,
    NOT_READY,
    VIDEO_PLAYER_ERROR,
    INVALID_ARGUMENT,
    NO_CONNECTION,
    ALREADY_SHOWING,
    INTERNAL_ERROR
};
enum class AdsShowCompletionState { SKIPPED, COMPLETED, UNKNOWN };
enum class BannerPosition {
    TOP_LEFT,
    TOP_CENTER,
    TOP_RIGHT,
    BOTTOM_LEFT,
    BOTTOM_CENTER,
    BOTTOM_RIGHT,
    CENTER
};

// The network's listeners. They are called on the SDK thread and held weakly: a listener that
// is gone is skipped.
class IAdsInitializationListener {
public:
    virtual ~IAdsInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdsInitializationError error,
                                        const std::string& message) = 0;
};

class IAdsLoadListener {
public:
    virtual ~IAdsLoadListener() = default;
    virtual void OnAdsAdLoaded(const std::string& placementId) = 0;
    virtual void OnAdsFailedToLoad(const std::string& placementId, AdsLoadError error,
                                   const std::string& message) = 0;
};

class IAdsShowListener {
public:
    virtual ~IAdsShowListener() = default;
    virtual void OnAdsShowFailure(const std::string& placementId, AdsShowError error,
                                  const std::string& message) = 0;
    virtual void OnAdsShowStart(const std::string& placementId) = 0;
    virtual void OnAdsShowClick(const std::string& placementId) = 0;
    virtual void OnAdsShowComplete(const std::string& placementId,
                                   AdsShowCompletionState state) = 0;
};

// A privacy record for the network: a category and its key-value pairs, in order.
struct AdsMetaData {
    explicit AdsMetaData(std::string category) : category(std::move(category)) {}
    void Set(const std::string& key, const std::string& value) { values.emplace_back(key, value); }
    std::string category;
    OrderedParams values;
};

// The banner's handlers, called on the SDK thread.
struct BannerOptions {
    std::function<void()> clickCallback;
    std::function<void()> showCallback;
    std::function<void()> hideCallback;
};

// The ad network. It knows the title's game ids and whether each is a child-directed one (its
// dashboard; DeclareGame), and two full-screen placements: "video", a skippable interstitial,
// and "rewardedVideo", a rewarded video. Initialising completes a few frames later unless a
// test scripts a failure; placements load when asked, once initialised; a shown placement is
// used up. A shown placement is a screen drawn over the app with its kind, a countdown and a
// close button: closed after the countdown it reports completed, before it skipped. The banner
// loads on its own a few frames after the start and again after each destroy; shown, it is a
// strip at the bottom of the screen, centred or at a right margin ("setParams" of the Android
// banner class), and a tap on it reports a click. The network gets its start (which kind of
// stack, never the id) and the privacy records; they go to the collector ("ads"), with the
// device's advertising id only for a game that is not child-directed while the user record
// does not ask for non-behavioural ads. Calls are made on the main thread; every report comes
// from the SDK thread.
class AdsSdk {
public:
    enum class Audience { ChildDirected, Normal };
    enum class Kind { Interstitial, Rewarded };

    struct Call {
        std::string op;        // "DeclareGame", "SetMetaData", "SetDebugMode", "Initialize",
                               // "Load", "Show", "Banner.SetPosition", "Banner.Show",
                               // "Banner.Hide", "setParams"
        std::string value;     // placement, category, or "true"/"false"
        OrderedParams params;  // metadata pairs; ("centred", ..), ("marginRight", ..)
    };

    // The network's record of a game id. An id it has no record of fails to initialise.
    static void DeclareGame(const std::string& gameId, Audience audience);
    static void SetMetaData(const AdsMetaData& metaData);
    static void SetDebugMode(bool debug);
    static void Initialize(const std::string& gameId, bool testMode,
                           std::weak_ptr<IAdsInitializationListener> listener);
    static bool isInitialized();
    static void Load(const std::string& placementId, std::weak_ptr<IAdsLoadListener> listener);
    static void Show(const std::string& placementId, std::weak_ptr<IAdsShowListener> listener);
    static std::string version();

    class Banner {
    public:
        static bool isLoaded();
        static void SetPosition(BannerPosition position);
        // Shows the loaded banner; nothing without one.
        static void Show(const std::string& placementId, BannerOptions options);
        // Hides a shown banner (reporting it hidden); destroy also unloads it.
        static void Hide(bool destroy = false);
    };
    // The network's Android banner class, reached by name.
    class AndroidBanner {
    public:
        // Centred, or with its right edge `marginRight` screen pixels from the right.
        static void setParams(bool isCenter, int marginRight);
    };

    // ---- what the player sees
    struct Screen {
        std::string placementId;
        Kind kind = Kind::Interstitial;
        double secondsLeft = 0;
    };
    // The full-screen placement on screen, if any.
    static std::optional<Screen> showing();
    static bool bannerVisible();
    // Presses the screen's close button, or taps its ad (false when none shows).
    static bool PressClose();
    static bool TapAd();
    // Taps the banner (false when none shows).
    static bool TapBanner();
    // Where the banner is drawn, in screen pixels (lower-left origin).
    struct PixelRect {
        float x = 0, y = 0, width = 0, height = 0;
    };
    static std::optional<PixelRect> bannerRect();
    static std::optional<PixelRect> closeButtonRect();

    // ---- tests
    // How the next initialisations answer, and after how many frames (answer false: never).
    static void ScriptInitialize(bool succeed, int frames = 3, bool answer = true);
    // Whether banners and full-screen placements fill.
    static void ScriptFill(bool banner, bool fullScreen);
    // Reports to the listener of a show (the latest without an index), from the SDK thread.
    static void ReportShowStart(const std::string& placementId, int showIndex = -1);
    static void ReportShowClick(const std::string& placementId, int showIndex = -1);
    static void ReportShowComplete(const std::string& placementId, AdsShowCompletionState state,
                                   int showIndex = -1);
    static void ReportShowFailure(const std::string& placementId, AdsShowError error,
                                  int showIndex = -1);
    static std::vector<Call> calls();
    static bool loaded(const std::string& placementId);
    static void ResetForTesting();

    static constexpr const char* kService = "ads";
    static constexpr const char* kInterstitialPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";
    static constexpr double kInterstitialSeconds = 5;
    static constexpr double kRewardedSeconds = 15;
    // Called each frame by the screen's host object.
    static void Tick();
};

}  // namespace platform::sdk
