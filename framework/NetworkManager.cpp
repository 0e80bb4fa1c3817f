/*
 * Watches whether the internet is reachable and answers one-off checks. Start launches an endless
 * loop that compares the platform's state with mIsConnecting each second and reports changes.
 * CheckConnection runs separately, trying the platform's state first and pings second.
 */
#include "framework/NetworkManager.h"

#include <memory>

#include "engine/core/Time.h"
#include "engine/io/Device.h"
#include "framework/FrameworkSeams.h"
#include "framework/Installed.h"

namespace {
void Report(bool connected) {
    if (auto* analytics = Installed<IAnalyticsReports>::Get())
        analytics->OnInternetConnectChanged(connected);
}
}  // namespace

bool NetworkManager::IsConnect() {
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

void NetworkManager::CheckConnection(Answer action, float timeout) {
    if (!action) return;
    StartCoroutine(_Ping(timeout, std::move(action)));
}

void NetworkManager::OnConnectionRetry(const std::string&) {
    if (onRetryCallback) CheckConnection(onRetryCallback, 0);
}

void NetworkManager::Start() {
    CorvaneDebug::Log("[NetworkManager] IsConnect " + std::string(IsConnect() ? "True" : "False"));
    mIsConnecting = false;
    StartCoroutine(_PingLoop());
}

engine::Routine NetworkManager::_PingLoop() {
    for (;;) {
        if (IsConnect()) {
            // mIsConnecting starts false, so being online at the start is reported and being
            // offline is not.
            if (!mIsConnecting) Report(true);
            mIsConnecting = true;
        } else {
            if (mIsConnecting) Report(false);
            mIsConnecting = false;
        }
        co_await engine::RealSeconds(1);
    }
}

engine::Routine NetworkManager::_Ping(float timeout, Answer action) {
    if (IsConnect()) {
        action(true);
        co_return;
    }
    // All pings start together and the first success answers; they are released when the routine
    // ends.
    std::vector<std::unique_ptr<engine::Ping>> pings;
    for (const auto& list : {LOCAL_DNS, GLOBAL_DNS})
        for (const auto& address : list) pings.push_back(std::make_unique<engine::Ping>(address));
    const double deadline = engine::Time::time() + timeout;
    // With a timeout of 0, as OnConnectionRetry passes, the loop is skipped and the answer is
    // false.
    while (engine::Time::time() < deadline) {
        for (const auto& p : pings)
            if (p->isDone() && p->time() >= 0) {
                action(true);
                co_return;
            }
        co_await engine::NextFrame();
    }
    action(false);
}
