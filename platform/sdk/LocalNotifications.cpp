/*
 * Simulates a device's notification service inside the app. Sending puts a notification in a
 * scheduled list; a per-frame Tick moves due ones to the displayed list and a show queue, and
 * brings queued ones on screen one at a time. The banner object is built by the first send that
 * finds a current world, and its Update is what drives Tick. Lists and banner state sit behind one
 * mutex, which is released before the collector, the log or the banner's objects are touched.
 */
#include "platform/sdk/LocalNotifications.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/sdk/Collector.h"

namespace platform::sdk {

namespace {

// The object that draws the banner over everything, in every scene.
class NotificationBannerHost : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> body;
    engine::Ref<engine::Text> icon;
    void Update() override { LocalNotifications::Tick(); }
};

// A notification moves from scheduled to displayed and toShow together, then from toShow to
// banner. It stays in displayed after its banner has gone, until a cancel or reset clears that
// list.
struct State {
    std::mutex mutex;
    std::vector<LocalNotifications::Call> calls;
    std::vector<NotificationChannel> channels;
    std::vector<LocalNotifications::Posted> scheduled, displayed;
    std::deque<LocalNotifications::Posted> toShow;
    std::optional<LocalNotifications::Posted> banner;
    // A reading of the real time since startup, not Unix time, so a change of the device's clock
    // doesn't stretch or cut a banner.
    double bannerUntil = 0;
    int nextId = 1;
};
State& S() {
    static State s;
    return s;
}
engine::Ref<NotificationBannerHost> g_host;  // main thread

// Turns a local clock reading into Unix milliseconds. The zone offset depends on the instant,
// which isn't known yet, so the first lookup treats the reading as UTC and the second uses the
// resulting guess. If a zone goes from +1 to +2 hours at 01:00 UTC, local 01:30 first finds +2,
// guesses 23:30 UTC the day before, then finds +1 and gives the right 00:30 UTC.
int64_t InstantOf(int64_t localMs) {
    const int64_t guess = localMs - engine::LocalUtcOffsetSeconds(localMs) * 1000LL;
    return localMs - engine::LocalUtcOffsetSeconds(guess) * 1000LL;
}

std::string LocalText(int64_t localMs) {
    // Rounds down rather than toward zero, so times before 1970 land on the right day: -1 gives
    // day -1 and 86399999 ms into it.
    const int64_t days = (localMs >= 0 ? localMs : localMs - 86399999) / 86400000;
    const int64_t msOfDay = localMs - days * 86400000;
    // Civil date from days since 1970-01-01.
    int64_t z = days + 719468;
    // Counts in 400-year eras of 146097 days, with years starting on 1 March so that the leap day
    // comes last. Day 0 gives z 719468, era 4, day of era 135080, year of era 369 and day of year
    // 306.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day of year 306 gives mp 10, day 1 and month 1.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, hence the extra one:
    // 369 + 1600 + 1 is 1970.
    const int64_t y = yoe + era * 400 + (m <= 2);
    char b[96];
    std::snprintf(b, sizeof b, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                  static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                  static_cast<long long>(msOfDay / 3600000),
                  static_cast<long long>(msOfDay / 60000 % 60),
                  static_cast<long long>(msOfDay / 1000 % 60));
    return b;
}

void Submit(const std::string& name, OrderedParams params) {
    Collector::Submit(
        {LocalNotifications::kService, name, std::move(params), engine::Time::UnixMs(), {}});
}

// Shared by the three cancels; the flags choose which lists are emptied. Cancelling only the
// scheduled ones leaves a notification that already fell due in the show queue or on screen.
void Cancel(const char* op, const char* name, bool scheduled, bool displayed) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.calls.push_back({op, {}, {}, "", 0});
    if (scheduled) s.scheduled.clear();
    if (displayed) {
        s.displayed.clear();
        s.toShow.clear();
        // Only the state is cleared here; the panel itself is hidden by the next Tick.
        s.banner.reset();
    }
    lock.unlock();
    Submit(name, {});
}

// The anchors are fractions of the parent, and the zero sizeDelta makes the label fill exactly
// that part of it. Rich text is off so that markup in a notification's text is shown as written.
engine::Text* Label(engine::GameObject& parent, const char* name, engine::Vector2 min,
                    engine::Vector2 max, int size, engine::FontStyle style, engine::Color color) {
    auto* obj = engine::GameObject::Create(name, &parent);
    auto& r = obj->rect();
    r.anchorMin = min;
    r.anchorMax = max;
    r.sizeDelta = {0, 0};
    auto* t = obj->AddComponent<engine::Text>();
    t->fontSize = size;
    t->fontStyle = style;
    t->color = color;
    t->alignment = engine::TextAnchor::MiddleLeft;
    t->raycastTarget = false;
    t->richText = false;
    return t;
}

// The banner's object, made in the current world when it has none.
NotificationBannerHost* Host() {
    if (g_host) return g_host.get();
    // Without a world the notification is still scheduled, but nothing calls Tick yet; the next
    // send tries again to build the host.
    if (!engine::World::Current()) return nullptr;
    auto* root = engine::GameObject::Create("NotificationBanner");
    engine::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 32000;  // the device draws it over the app
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    auto* host = root->AddComponent<NotificationBannerHost>();

    auto* panel = engine::GameObject::Create("Banner", root);
    auto& r = panel->rect();
    // Anchor and pivot both sit at the top centre, so the banner hangs 16 units below the screen's
    // top edge.
    r.anchorMin = r.anchorMax = {0.5f, 1};
    r.pivot = {0.5f, 1};
    r.anchoredPosition = {0, -16};
    r.sizeDelta = {764, 116};
    // A light edge around the face, so that it reads as lying over the app.
    auto* edge = panel->AddComponent<engine::Image>();
    edge->color = {0.42f, 0.45f, 0.52f, 1};
    edge->raycastTarget = false;
    auto* face = engine::GameObject::Create("Face", panel);
    face->rect().Stretch();
    // Two units smaller on each side than the panel, 760 by 112 inside 764 by 116, which leaves
    // the edge colour visible as a border.
    face->rect().sizeDelta = {-4, -4};
    auto* bg = face->AddComponent<engine::Image>();
    bg->color = {0.16f, 0.17f, 0.2f, 1};
    bg->raycastTarget = false;

    auto* iconObj = engine::GameObject::Create("Icon", face);
    auto& ir = iconObj->rect();
    ir.anchorMin = ir.anchorMax = {0, 0.5f};
    ir.anchoredPosition = {56, 0};
    ir.sizeDelta = {72, 72};
    auto* iconBg = iconObj->AddComponent<engine::Image>();
    iconBg->color = {0.25f, 0.45f, 0.85f, 1};
    iconBg->raycastTarget = false;
    auto* letter = Label(*iconObj, "Letter", {0, 0}, {1, 1}, 40, engine::FontStyle::Bold,
                         engine::Color::white());
    letter->alignment = engine::TextAnchor::MiddleCenter;

    auto* texts = engine::GameObject::Create("Texts", face);
    auto& tr = texts->rect();
    tr.anchorMin = {0, 0};
    tr.anchorMax = {1, 1};
    tr.anchoredPosition = {56, 0};
    // The texts are 760 - 136 = 624 wide. With a centred pivot and the shift of 56 they run from
    // 124 to 748 across the face, clear of the icon, which ends at 92.
    tr.sizeDelta = {-136, -24};
    host->title = Label(*texts, "Title", {0, 0.55f}, {1, 1}, 26, engine::FontStyle::Bold,
                        engine::Color::white());
    host->body = Label(*texts, "Text", {0, 0}, {1, 0.55f}, 22, engine::FontStyle::Normal,
                       {0.85f, 0.87f, 0.92f, 1});
    host->icon = letter;
    host->panel = panel;
    // Only the panel is switched off. The root stays active, since its Update must keep running to
    // bring the panel back.
    panel->SetActive(false);
    g_host = host;
    return host;
}

}  // namespace

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.calls.push_back({"RegisterNotificationChannel", channel, {}, channel.id, 0});
    auto it = std::find_if(s.channels.begin(), s.channels.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
    // A known id is overwritten in place, so the channels keep the order of their first
    // registration.
    if (it != s.channels.end())
        *it = channel;
    else
        s.channels.push_back(channel);
    lock.unlock();
    Submit("register_channel", {{"id", channel.id}, {"name", channel.name}});
}

int LocalNotifications::SendNotification(const LocalNotification& notification,
                                         const std::string& channelId) {
    // Called before the lock is taken, and its result is ignored: a notification is accepted with
    // or without a banner to show it.
    Host();
    auto& s = S();
    std::unique_lock lock(s.mutex);
    const int id = s.nextId++;
    s.calls.push_back({"SendNotification", {}, notification, channelId, id});
    // The instant is fixed now, so a later change of the device's zone doesn't move it. The
    // collector gets the local reading instead.
    s.scheduled.push_back({id, channelId, notification, InstantOf(notification.fireTimeLocalMs)});
    lock.unlock();
    Submit("schedule", {{"id", std::to_string(id)},
                        {"channel", channelId},
                        {"title", notification.title},
                        {"text", notification.text},
                        {"fire_time", LocalText(notification.fireTimeLocalMs)}});
    return id;
}

void LocalNotifications::CancelAllNotifications() {
    Cancel("CancelAllNotifications", "cancel_all", true, true);
}
void LocalNotifications::CancelAllScheduledNotifications() {
    Cancel("CancelAllScheduledNotifications", "cancel_all_scheduled", true, false);
}
void LocalNotifications::CancelAllDisplayedNotifications() {
    Cancel("CancelAllDisplayedNotifications", "cancel_all_displayed", false, true);
}

// Two clocks are read: Unix time decides what is due, real time how long a banner stays.
void LocalNotifications::Tick() {
    const int64_t now = engine::Time::UnixMs();
    const double real = engine::Time::realtimeSinceStartup();
    auto& s = S();
    std::unique_lock lock(s.mutex);
    // Due ones, earliest first.
    std::stable_sort(s.scheduled.begin(), s.scheduled.end(),
                     [](const Posted& a, const Posted& b) { return a.fireUnixMs < b.fireUnixMs; });
    std::vector<Posted> due;
    // The list is sorted, so the loop can stop at the first one still in the future. A fire time
    // equal to now counts as due.
    while (!s.scheduled.empty() && s.scheduled.front().fireUnixMs <= now) {
        due.push_back(s.scheduled.front());
        s.scheduled.erase(s.scheduled.begin());
    }
    for (const auto& p : due) {
        s.displayed.push_back(p);
        s.toShow.push_back(p);
    }
    // Expiry comes before the next pick, so a waiting notification takes over in the same frame.
    // Three that fall due together at real time 10 start at about 10, 14 and 18.
    if (s.banner && real >= s.bannerUntil) s.banner.reset();
    if (!s.banner && !s.toShow.empty()) {
        s.banner = s.toShow.front();
        s.toShow.pop_front();
        s.bannerUntil = real + kBannerSeconds;
    }
    // Copied so that the labels and panel can be updated after the lock is released.
    const std::optional<Posted> banner = s.banner;
    lock.unlock();

    for (const auto& p : due)
        engine::Log::Info("[LocalNotifications] notification " + std::to_string(p.id) +
                          " shown: " + p.notification.title);
    // By now the lists have already advanced, so a missing host or panel costs only the drawing.
    NotificationBannerHost* host = g_host.get();
    if (!host || !host->panel) return;
    if (banner) {
        if (host->title) host->title->text = banner->notification.title;
        if (host->body) host->body->text = banner->notification.text;
        if (host->icon) {
            const std::string product = engine::Application::productName();
            host->icon->text = product.empty() ? "" : product.substr(0, 1);
        }
    }
    // Switches the panel only when its state differs. When the banner ends, the old texts stay in
    // the hidden labels until the next one replaces them.
    if (host->panel->activeSelf() != banner.has_value()) host->panel->SetActive(banner.has_value());
}

// This and the getters below return copies taken under the lock, so later calls don't change what
// the caller holds.
std::vector<LocalNotifications::Call> LocalNotifications::calls() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.calls;
}
std::vector<LocalNotifications::Posted> LocalNotifications::scheduled() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.scheduled;
}
std::vector<LocalNotifications::Posted> LocalNotifications::displayed() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.displayed;
}
std::vector<NotificationChannel> LocalNotifications::channels() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.channels;
}
std::optional<LocalNotifications::Posted> LocalNotifications::banner() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.banner;
}

// The banner object is kept, and its panel hides at the next Tick. Ids start again at 1, so they
// can repeat ones given out before the reset.
void LocalNotifications::ResetForTesting() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.calls.clear();
    s.channels.clear();
    s.scheduled.clear();
    s.displayed.clear();
    s.toShow.clear();
    s.banner.reset();
    s.bannerUntil = 0;
    s.nextId = 1;
}

}  // namespace platform::sdk
