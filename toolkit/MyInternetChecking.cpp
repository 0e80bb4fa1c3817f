/*
 * Measures reachability by pinging DNS resolvers in two independent routines. Awake registers the
 * instance and reads the resolver lists from the settings, and Start then launches a loop that
 * pings one address per round and stores the result. The loop idles frame by frame while the
 * frequency is Never. A one-off check pings both lists together and reports only to its own
 * callback, leaving the loop's stored result and position alone.
 */
#include "toolkit/MyInternetChecking.h"

#include <arpa/inet.h>

#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "common/Strings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Device.h"
#include "framework/AppSettings.h"

namespace {

constexpr double kLoopDeadlineSeconds = 1;
constexpr double kCheckDeadlineSeconds = 5;
constexpr double kFailureWaitFactor = 0.33;

bool NetworkAttached() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

// A finished ping with a negative time counts as unanswered, so being done is not enough.
bool Answered(const engine::Ping& ping) {
    return ping.isDone() && ping.time() >= 0;
}

bool IsIpv4(const std::string& text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// The addresses of a list text "a,b,c"; none unless there are exactly `count` IPv4 entries.
std::optional<std::vector<std::string>> ParseList(const std::string& text, size_t count) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string entry; std::getline(in, entry, ',');) {
        entry = std::string(common::Trim(entry));
        if (!IsIpv4(entry)) return std::nullopt;
        out.push_back(entry);
    }
    if (out.size() != count) return std::nullopt;
    return out;
}

}  // namespace

const std::vector<std::string>& MyInternetChecking::DefaultGlobalDns() {
    static const std::vector<std::string> list{"8.8.8.8", "8.8.4.4", "1.1.1.1", "1.0.0.1"};
    return list;
}

const std::vector<std::string>& MyInternetChecking::DefaultLocalDns() {
    static const std::vector<std::string> list{"208.67.222.222", "208.67.220.220", "9.9.9.9"};
    return list;
}

MyInternetChecking* MyInternetChecking::Instance() {
    if (auto* monitor = mInstance.get()) return monitor;
    std::lock_guard lock(mSingletonLock);
    // Tested again under the lock, because the instance may have been registered since the first
    // look.
    if (!mInstance) {
        auto* world = engine::World::Current();
        if (!world) return nullptr;
        // Awake registers the new component as the instance.
        world->CreateObject("MyInternetChecking")->AddComponent<MyInternetChecking>();
    }
    return mInstance.get();
}

void MyInternetChecking::Awake() {
    {
        std::lock_guard lock(mSingletonLock);
        // An instance that is already registered is kept when another component wakes.
        if (!mInstance) mInstance = engine::Ref<MyInternetChecking>(this);
    }
    engine::DontDestroyOnLoad(gameObject());
    _LoadResolverLists();
}

void MyInternetChecking::_LoadResolverLists() {
    const auto members = AppSettings::ReadMembers();
    auto apply = [&](const char* key, size_t count, std::vector<std::string>& into) {
        auto it = members.find(key);
        if (it == members.end()) return;
        auto list = it->second ? ParseList(*it->second, count) : std::nullopt;
        if (list)
            into = std::move(*list);
        else
            engine::Log::Warning(std::string("[MyInternetChecking] ") + key + " is not a list of " +
                                 std::to_string(count) +
                                 " IPv4 addresses; the built-in list stays");
    };
    // The lists are applied separately, so a malformed one does not stop the other from being
    // replaced.
    apply(kGlobalDnsKey, kGlobalDnsCount, GLOBAL_DNS);
    apply(kLocalDnsKey, kLocalDnsCount, LOCAL_DNS);
}

void MyInternetChecking::Start() {
    StartCoroutine(_PingLoop());
}

bool MyInternetChecking::IsConnecting() const {
    // The network is asked again here, so a detached one shows at once instead of after the loop's
    // next round.
    return mFrequency != EFrequency::Never && mIsConnecting && NetworkAttached();
}

void MyInternetChecking::SetFrequency(EFrequency frequency, Callback callback) {
    // A wait the loop has already begun is not shortened: after a success at Occasionally, the new
    // value may take up to 9 s to count.
    mFrequency = frequency;
    if (callback) mPingCallback = std::move(callback);
}

void MyInternetChecking::CheckConnection(Callback callback) {
    if (!callback) return;
    // A monitor that cannot run routines (inactive) still answers once.
    auto shared = std::make_shared<Callback>(std::move(callback));
    // The routine and this fallback share one callback, since moving it into the routine would
    // leave nothing to call when the start fails.
    if (!StartCoroutine(_CheckConnection([shared](bool ok) { (*shared)(ok); }))) (*shared)(false);
}

engine::Routine MyInternetChecking::_PingLoop() {
    for (;;) {
        if (mFrequency == EFrequency::Never) {
            co_await engine::NextFrame();
            continue;
        }
        bool connected = false;
        if (NetworkAttached()) {
            auto& list = mIsGlobalCheck ? GLOBAL_DNS : LOCAL_DNS;
            // A reference, so the step after a failure advances the position of the list that was
            // just pinged.
            int& index = mIsGlobalCheck ? mGlobalIndex : mLocalIndex;
            engine::Ping ping(list[static_cast<size_t>(index)]);
            const double deadline = engine::Time::time() + kLoopDeadlineSeconds;
            while (!ping.isDone() && engine::Time::time() < deadline) co_await engine::NextFrame();
            connected = Answered(ping);
            if (!connected) {
                // From the start, repeated failures try global 0, local 0, global 1, local 1 and
                // so on, each list wrapping at its own size. A success changes neither value, so
                // the same resolver is pinged again.
                index = (index + 1) % static_cast<int>(list.size());
                mIsGlobalCheck = !mIsGlobalCheck;
            }
        }
        mIsConnecting = connected;
        // Taken out before the call, so a callback that stores a new one keeps it.
        if (auto callback = std::exchange(mPingCallback, nullptr)) callback(connected);
        // Read after the callback, so a frequency set there already governs this wait. Regularly
        // gives 3 s after a success and 0.99 s after a failure.
        const double factor = static_cast<double>(mFrequency);
        co_await engine::RealSeconds(connected ? factor : factor * kFailureWaitFactor);
    }
}

// The callback is taken by value because the routine outlives the call that started it.
engine::Routine MyInternetChecking::_CheckConnection(Callback callback) {
    if (!NetworkAttached()) {
        callback(false);
        co_return;
    }
    std::vector<std::unique_ptr<engine::Ping>> pings;
    for (const auto* list : {&LOCAL_DNS, &GLOBAL_DNS})
        for (const auto& address : *list) pings.push_back(std::make_unique<engine::Ping>(address));
    const double deadline = engine::Time::time() + kCheckDeadlineSeconds;
    for (;;) {
        // Answers are looked at before the deadline, so one that arrives in the last frame still
        // counts.
        for (const auto& ping : pings)
            if (Answered(*ping)) {
                callback(true);
                co_return;
            }
        if (engine::Time::time() >= deadline) break;
        co_await engine::NextFrame();
    }
    callback(false);
}
