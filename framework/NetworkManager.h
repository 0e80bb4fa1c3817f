#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/CorvaneMonoSingleton.h"

// The reachability monitor. IsConnect asks the platform at each call and sends nothing. Once a
// second (real time) it polls the same state and reports each change to analytics. The ping
// check asks the DNS resolvers below through the engine's ping, which only the device's
// responder answers (scripted in tests and on the desktop).
class NetworkManager : public CorvaneMonoSingleton<NetworkManager> {
public:
    using Answer = std::function<void(bool)>;

    // Pinged after the regional ones.
    std::vector<std::string> GLOBAL_DNS{"8.8.8.8", "8.8.4.4", "1.1.1.1", "1.0.0.1"};
    // Pinged first.
    std::vector<std::string> LOCAL_DNS{"208.67.222.222", "208.67.220.220", "9.9.9.9"};
    // The reachability last reported to analytics.
    bool mIsConnecting = false;
    // The retry entry of the screen that opened the latest no-internet dialog.
    Answer onRetryCallback;

    static bool IsConnect();
    // Starts the ping check as a task of this manager; without an action nothing happens.
    // With the internet reachable the answer is true at once and nothing is pinged.
    void CheckConnection(Answer action, float timeout);
    // The try-again action of the no-internet dialogs; `data` is not used.
    void OnConnectionRetry(const std::string& data = "");

    void Start() override;

    engine::Routine _PingLoop();
    engine::Routine _Ping(float timeout, Answer action);
};
