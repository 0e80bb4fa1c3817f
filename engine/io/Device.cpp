/*
 * Keeps the application, screen, system and network facts in one process-wide State that getters
 * and setters share. Access takes the state's mutex, except for reachability, which is atomic.
 * Getters return copies, so callers hold nothing that a later set could change. Calls into other
 * code, such as the world's quit request or the ping responder, are made after the lock is
 * dropped. Ping builds on this by fetching its reply when constructed and then only comparing
 * clocks.
 */
#include "engine/io/Device.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "engine/core/World.h"

namespace engine {

namespace {
// Only the first two letters count, so "fr_CA.UTF-8" gives French. An unset or one-letter value
// such as "C", and codes not listed, give English.
SystemLanguage LanguageFromEnv() {
    const char* v = std::getenv("LANG");
    if (!v || std::strlen(v) < 2) return SystemLanguage::English;
    std::string l(v, 2);
    if (l == "fr") return SystemLanguage::French;
    if (l == "de") return SystemLanguage::German;
    if (l == "it") return SystemLanguage::Italian;
    if (l == "pt") return SystemLanguage::Portuguese;
    if (l == "ru") return SystemLanguage::Russian;
    if (l == "es") return SystemLanguage::Spanish;
    if (l == "ro") return SystemLanguage::Romanian;
    if (l == "ja") return SystemLanguage::Japanese;
    if (l == "nl") return SystemLanguage::Dutch;
    return SystemLanguage::English;
}

// VARNHOLD_OFFLINE=1 plays a device without a network (the desktop's own reachability).
NetworkReachability ReachabilityFromEnv() {
    const char* v = std::getenv("VARNHOLD_OFFLINE");
    // Unset, empty and exactly "0" mean reachable; other values mean offline.
    return v && *v && std::string_view(v) != "0"
               ? NetworkReachability::NotReachable
               : NetworkReachability::ReachableViaLocalAreaNetwork;
}

// The initial values are repeated in ResetForTesting, so a new field or a changed default belongs
// in both places.
struct State {
    std::mutex mutex;
    std::string version = "1.0.0";
    std::string productName = "Dravik Collection";
    std::string identifier = "net.varnhold.dravik";
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    SystemLanguage language = LanguageFromEnv();
    // Atomic so that it can be read and written without the mutex.
    std::atomic<NetworkReachability> reachability{ReachabilityFromEnv()};
    std::vector<std::string> opened;
    int quits = 0;
    int taskToBack = 0;
    // Empty means the safe area follows the screen size.
    std::optional<Rect> safeArea;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    int width = 1280, height = 720;
    float dpi = 96;
    int sleepTimeout = Screen::SystemSetting;
    std::string deviceModel = "Desktop";
    int sdk = 0;
    float density = 1.0f;
    // Empty means the addresses are looked up; an empty list inside it means the device has none.
    std::optional<std::vector<std::string>> hosts;
    Network::PingResponder responder;
    std::vector<std::string> pinged;
};
State& S() {
    // Built on first use, which is when the environment is read for language and reachability;
    // later changes to those variables have no effect.
    static State s;
    return s;
}
// Holds the mutex to the end of the enclosing scope. The mutex is not recursive, so a function
// using this must not call another one that does.
#define LOCKED std::lock_guard lock_(S().mutex)
}  // namespace

std::string Application::version() {
    LOCKED;
    return S().version;
}
void Application::SetVersion(std::string v) {
    LOCKED;
    S().version = std::move(v);
}
std::string Application::productName() {
    LOCKED;
    return S().productName;
}
void Application::SetProductName(std::string v) {
    LOCKED;
    S().productName = std::move(v);
}
std::string Application::identifier() {
    LOCKED;
    return S().identifier;
}
void Application::SetIdentifier(std::string v) {
    LOCKED;
    S().identifier = std::move(v);
}
RuntimePlatform Application::platform() {
    LOCKED;
    return S().platform;
}
void Application::SetPlatform(RuntimePlatform p) {
    LOCKED;
    S().platform = p;
}
bool Application::isMobilePlatform() {
    // Takes no lock here, since platform() locks for itself and returns a copy.
    auto p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
SystemLanguage Application::systemLanguage() {
    LOCKED;
    return S().language;
}
void Application::SetSystemLanguage(SystemLanguage l) {
    LOCKED;
    S().language = l;
}
NetworkReachability Application::internetReachability() {
    return S().reachability.load();
}
void Application::SetInternetReachability(NetworkReachability r) {
    S().reachability = r;
}

void Application::OpenURL(const std::string& url) {
    LOCKED;
    S().opened.push_back(url);
}
std::vector<std::string> Application::openedUrls() {
    LOCKED;
    return S().opened;
}

void Application::Quit() {
    {
        // The inner block frees the mutex before the world is called, so code reached from there
        // may use these functions.
        LOCKED;
        ++S().quits;
    }
    if (auto* w = World::Current()) w->RequestQuit();
}
int Application::quitCount() {
    LOCKED;
    return S().quits;
}

// Sets language and reachability to fixed values instead of reading the environment again, so
// tests get the same start on every machine.
void Application::ResetForTesting() {
    LOCKED;
    auto& s = S();
    s.version = "1.0.0";
    s.productName = "Dravik Collection";
    s.identifier = "net.varnhold.dravik";
    s.platform = RuntimePlatform::LinuxPlayer;
    s.language = SystemLanguage::English;
    s.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    s.opened.clear();
    s.quits = 0;
    s.taskToBack = 0;
    s.safeArea.reset();
    s.orientation = ScreenOrientation::LandscapeLeft;
    s.width = 1280;
    s.height = 720;
    s.dpi = 96;
    s.sleepTimeout = Screen::SystemSetting;
    s.deviceModel = "Desktop";
    s.sdk = 0;
    s.density = 1.0f;
    s.hosts.reset();
    s.responder = nullptr;
    s.pinged.clear();
}

int Screen::width() {
    LOCKED;
    return S().width;
}
int Screen::height() {
    LOCKED;
    return S().height;
}
float Screen::dpi() {
    LOCKED;
    return S().dpi;
}
void Screen::SetSize(int w, int h) {
    LOCKED;
    S().width = w;
    S().height = h;
}
void Screen::SetDpi(float d) {
    LOCKED;
    S().dpi = d;
}
int Screen::sleepTimeout() {
    LOCKED;
    return S().sleepTimeout;
}
void Screen::SetSleepTimeout(int v) {
    LOCKED;
    S().sleepTimeout = v;
}

// Worked out on each call when no area is set, so a later SetSize changes it: 1280 by 720 gives a
// rectangle from 0, 0 of that size. A set area is returned as it is, without clipping to the
// screen.
Rect Screen::safeArea() {
    LOCKED;
    const auto& s = S();
    return s.safeArea ? *s.safeArea
                      : Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}
void Screen::SetSafeArea(std::optional<Rect> area) {
    LOCKED;
    S().safeArea = area;
}
ScreenOrientation Screen::orientation() {
    LOCKED;
    return S().orientation;
}
void Screen::SetOrientation(ScreenOrientation o) {
    LOCKED;
    S().orientation = o;
}

void Application::MoveTaskToBack() {
    LOCKED;
    ++S().taskToBack;
}
int Application::moveTaskToBackCount() {
    LOCKED;
    return S().taskToBack;
}

std::string SystemInfo::deviceModel() {
    LOCKED;
    return S().deviceModel;
}
std::string SystemInfo::operatingSystem() {
    return "Linux";
}
std::string SystemInfo::deviceUniqueIdentifier() {
    return "desktop-0000";
}
int SystemInfo::androidSdkLevel() {
    LOCKED;
    return S().sdk;
}
float SystemInfo::displayDensity() {
    LOCKED;
    return S().density;
}
void SystemInfo::SetDeviceModel(std::string v) {
    LOCKED;
    S().deviceModel = std::move(v);
}
void SystemInfo::SetAndroidSdkLevel(int v) {
    LOCKED;
    S().sdk = v;
}
void SystemInfo::SetDisplayDensity(float v) {
    LOCKED;
    S().density = v;
}

// Tries three sources in turn: the list set by code, the environment variable, then the machine's
// interfaces. The first one present wins, even if it yields no addresses.
std::vector<std::string> Network::HostAddresses() {
    {
        LOCKED;
        if (S().hosts) return *S().hosts;
    }
    std::vector<std::string> out, loop;
    // Test runs of the program name the device's addresses (comma-separated).
    if (const char* env = std::getenv(kHostAddressesEnv); env && *env) {
        std::string list = env;
        // For "a,b" the first pass takes "a" and moves start to 2; the second finds no comma,
        // takes "b" and moves start to 4, past the size of 3, which ends the loop.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            // Skips empty pieces, as from a doubled or trailing comma. Spaces are kept as part of
            // an address.
            if (end > start) out.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (auto* it = list; it; it = it->ifa_next) {
            // An interface can be listed without an address, so the pointer is tested before the
            // family is read.
            if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
            char buf[INET_ADDRSTRLEN] = {};
            auto* sin = reinterpret_cast<sockaddr_in*>(it->ifa_addr);
            if (!inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) continue;
            (std::strncmp(buf, "127.", 4) == 0 ? loop : out).push_back(buf);
        }
        // The list belongs to the caller and is freed only after the loop, as the entries point
        // into it. If getifaddrs fails, the result is simply empty.
        freeifaddrs(list);
    }
    // Addresses starting with "127." go last, so a caller that takes the first entry gets an
    // outside address when there is one.
    out.insert(out.end(), loop.begin(), loop.end());
    return out;
}

void Network::SetHostAddresses(std::optional<std::vector<std::string>> a) {
    LOCKED;
    S().hosts = std::move(a);
}
void Network::SetPingResponder(PingResponder r) {
    LOCKED;
    S().responder = std::move(r);
}
std::optional<int> Network::PingReply(const std::string& address) {
    PingResponder r;
    {
        LOCKED;
        // Recorded before the reply is known, so pings without a responder are listed too.
        S().pinged.push_back(address);
        // Copied so that it can run unlocked; a responder may then call back into these functions
        // without a deadlock.
        r = S().responder;
    }
    return r ? r(address) : std::nullopt;
}
std::vector<std::string> Network::pingedAddresses() {
    LOCKED;
    return S().pinged;
}

// The members are initialized in the order they are declared, so address_ is already filled when
// it is passed on for the reply. Without a current world the start time is 0.
Ping::Ping(std::string address)
    : address_(std::move(address)),
      start_(World::Current() ? World::Current()->realtimeSinceStartup() : 0),
      reply_(Network::PingReply(address_)) {}

bool Ping::isDone() const {
    if (!reply_) return false;
    // An error reply needs no waiting, whatever the clock says.
    if (*reply_ < 0) return true;
    double now = World::Current() ? World::Current()->realtimeSinceStartup() : 0;
    // The reply is in milliseconds and the clock in seconds: started at 2.0 with a reply of 250,
    // it is done from 2.25 on. The tolerance keeps rounding from delaying that by a frame.
    return now - start_ + 1e-9 >= *reply_ / 1000.0;
}

int Ping::time() const {
    // isDone() is true only with a reply present, so it must be tested before reply_ is read. Any
    // negative reply is reported as -1.
    return isDone() && *reply_ >= 0 ? *reply_ : -1;
}

}  // namespace engine
