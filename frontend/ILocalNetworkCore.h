#pragma once

#include <cstdint>
#include <string>

// The emulator core's local-network entry points, as the two-player dialogs call them. The
// dialog templates hand in the real core; tests may hand in one of their own. The host number
// is the server's IPv4 address in host order (0: no server).
class ILocalNetworkCore {
public:
    virtual ~ILocalNetworkCore() = default;
    virtual uint32_t CreateServer(const std::string& host, uint32_t port) = 0;
    virtual bool CreateClient(uint32_t host, uint32_t port) = 0;
    // Host: a guest has connected.
    virtual bool IsClientConnected() = 0;
    // Guest: connected to the host.
    virtual bool IsClientConnectedtoServer() = 0;
    virtual void WaitingForClientConnected() = 0;
    virtual void ForcedOnlineThreadUpdate(bool enable) = 0;
    virtual void SetEmulatorForMultiPlayer() = 0;
    // Ends the server or client; nothing when there is none.
    virtual void DestroyedClientServer() = 0;
};
