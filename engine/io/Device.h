#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class RuntimePlatform {
    LinuxPlayer = 0,
    Android = 1,
    IPhonePlayer = 2,
    WindowsPlayer = 3,
    OSXPlayer = 4
};
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};
enum class SystemLanguage {
    English,
    French,
    German,
    Italian,
    Portuguese,
    Russian,
    Spanish,
    Romanian,
    Japanese,
    Chinese,
    Dutch,
    Unknown
};

// Facts about the application and the device, settable so tests and the desktop build can
// play any device. What the app asks the platform to do (open a link, quit) is recorded.
class Application {
public:
    static std::string version();
    static void SetVersion(std::string v);
    static std::string productName();
    static void SetProductName(std::string v);
    static std::string identifier();
    static void SetIdentifier(std::string v);
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);
    static bool isMobilePlatform();
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage l);
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability r);
    static bool isEditor() { return false; }

    static void OpenURL(const std::string& url);
    static std::vector<std::string> openedUrls();
    // Ends the run: the current world stops after its frame.
    static void Quit();
    static int quitCount();
    // Moves the app's task to the back of the device's task list (recorded; the desktop has
    // no task list).
    static void MoveTaskToBack();
    static int moveTaskToBackCount();

    // Back to the desktop defaults (version "1.0.0", reachable, English, ...).
    static void ResetForTesting();
};

enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5
};

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int width();
    static int height();
    static float dpi();
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static int sleepTimeout();
    static void SetSleepTimeout(int v);
    // The part of the screen free of cut-outs, in pixels; the whole screen unless set.
    static Rect safeArea();
    static void SetSafeArea(std::optional<Rect> area);
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
};

class SystemInfo {
public:
    static std::string deviceModel();
    static std::string operatingSystem();
    static std::string deviceUniqueIdentifier();
    static int androidSdkLevel();
    static float displayDensity();
    static void SetDeviceModel(std::string v);
    static void SetAndroidSdkLevel(int v);
    static void SetDisplayDensity(float v);
};

// The device's own network facts. Nothing here sends traffic: pings are answered by a
// responder that tests (or the desktop build) install.
class Network {
public:
    // IPv4 addresses of the device's own host name; by default those of this machine's
    // interfaces, loopback last, or the comma-separated list in VARNHOLD_HOST_ADDRESSES.
    static constexpr const char* kHostAddressesEnv = "VARNHOLD_HOST_ADDRESSES";
    static std::vector<std::string> HostAddresses();
    static void SetHostAddresses(std::optional<std::vector<std::string>> addresses);
    // Reply time in milliseconds for a ping to `address`, or none for no reply. A negative
    // time is an error reply (unreachable host): the ping is done at once with time -1.
    using PingResponder = std::function<std::optional<int>(const std::string& address)>;
    static void SetPingResponder(PingResponder r);
    static std::optional<int> PingReply(const std::string& address);
    static std::vector<std::string> pingedAddresses();
};

// A ping started now: a handle that is done once its reply time has passed in real time, or
// at once for an error reply; never done without a reply.
class Ping {
public:
    explicit Ping(std::string address);
    const std::string& ip() const { return address_; }
    bool isDone() const;
    int time() const;  // reply time in ms once done, else (and for an error reply) -1

private:
    std::string address_;
    double start_;
    std::optional<int> reply_;
};

}  // namespace engine
