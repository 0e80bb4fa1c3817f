#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "frontend/ILocalNetworkCore.h"

namespace frontendtest {

// The core's local network as the dialogs see it: answers as set, notes every call.
class RecordingCore : public ILocalNetworkCore {
public:
    // The host number CreateServer returns for an address (0 for others).
    std::vector<std::pair<std::string, uint32_t>> servers;
    bool clientMade = true;
    bool connectedToServer = false;
    bool guestIn = false;
    std::vector<std::string> calls;

    uint32_t CreateServer(const std::string& host, uint32_t) override {
        calls.push_back("server " + host);
        for (auto& [address, number] : servers)
            if (address == host) return number;
        return 0;
    }
    bool CreateClient(uint32_t host, uint32_t) override {
        calls.push_back("client " + std::to_string(host));
        return clientMade;
    }
    bool IsClientConnected() override { return guestIn; }
    bool IsClientConnectedtoServer() override {
        calls.push_back("connected?");
        return connectedToServer;
    }
    void WaitingForClientConnected() override {}
    void ForcedOnlineThreadUpdate(bool on) override {
        calls.push_back(on ? "forced on" : "forced off");
    }
    void SetEmulatorForMultiPlayer() override { calls.push_back("multiplayer"); }
    void DestroyedClientServer() override { calls.push_back("destroyed"); }

    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls) n += c == call;
        return n;
    }
};

// The template with this core in its dialog (and in the dialogs it opens).
template <class D>
engine::Prefab WithCore(engine::Prefab prefab, std::shared_ptr<RecordingCore> core) {
    auto build = prefab.build;
    prefab.build = [build, core](engine::GameObject& root) {
        build(root);
        if (auto* d = root.GetComponent<D>()) d->core = core;
    };
    return prefab;
}

}  // namespace frontendtest
