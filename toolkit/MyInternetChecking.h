#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

// Tells whether the internet is reachable by pinging DNS resolvers through the engine's ping.
// A loop pings one resolver at a time at the chosen frequency, alternating between the global
// and the local list after each failure, and keeps the last result; an immediate check pings
// every resolver at once and reports the first answer. Main thread only.
//
// The lists come from the settings file (framework/AppSettings.h), each a text of addresses
// joined by ",":
//   "internetCheckGlobalDns"  four IPv4 addresses, pinged first by the loop
//   "internetCheckLocalDns"   three IPv4 addresses, pinged first by the immediate check
// A missing or malformed list (another count, or an entry that is no IPv4 address) is reported
// by key name and the built-in list stays.
class MyInternetChecking : public engine::Component {
public:
    // Also the multiplier of the loop's waits in seconds.
    enum class EFrequency { Never = 0, Always = 1, Regularly = 3, Occasionally = 9 };
    using Callback = std::function<void(bool)>;

    static constexpr const char* kGlobalDnsKey = "internetCheckGlobalDns";
    static constexpr const char* kLocalDnsKey = "internetCheckLocalDns";
    static constexpr size_t kGlobalDnsCount = 4;
    static constexpr size_t kLocalDnsCount = 3;
    static const std::vector<std::string>& DefaultGlobalDns();
    static const std::vector<std::string>& DefaultLocalDns();

    std::vector<std::string> GLOBAL_DNS = DefaultGlobalDns();
    std::vector<std::string> LOCAL_DNS = DefaultLocalDns();

    // The monitor; made (on an object named "MyInternetChecking") when there is none. Null only
    // without a world.
    static MyInternetChecking* Instance();

    EFrequency Frequency() const { return mFrequency; }
    // True only with a frequency set, the loop's last ping answered and a network attached.
    bool IsConnecting() const;
    // A given callback replaces the stored one and gets the loop's next result, once.
    void SetFrequency(EFrequency frequency, Callback callback = nullptr);
    // Pings every resolver now; the callback gets true at the first answer, false when none
    // answers within 5 s or no network is attached. Nothing happens without a callback.
    void CheckConnection(Callback callback);

    void Awake() override;
    void Start() override;

private:
    engine::Routine _PingLoop();
    engine::Routine _CheckConnection(Callback callback);
    void _LoadResolverLists();

    EFrequency mFrequency = EFrequency::Never;
    int mGlobalIndex = 0;
    int mLocalIndex = 0;
    bool mIsGlobalCheck = true;
    bool mIsConnecting = false;
    Callback mPingCallback;

    static inline engine::Ref<MyInternetChecking> mInstance;
    // Recursive: Instance() holds it while the new component wakes and registers.
    static inline std::recursive_mutex mSingletonLock;
};
