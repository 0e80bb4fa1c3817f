#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

// Text callback the native core calls back, and the dispatcher entry it is given with it.
using InputStringDelegate = void (*)(const char*);
using InputManagedStringDelegate = void (*)(InputStringDelegate, const char*);
// A core entry point that registers one callback with its dispatcher.
using RegisterStringCallback = void (*)(InputStringDelegate, InputManagedStringDelegate);

// Carries text callbacks from the native core's threads to the main thread: the dispatcher
// queues each call under a lock; the handler runs the queue once per frame. The queue is
// swapped out under the lock and run outside it, so an action that queues another, or a core
// thread calling back during a run, never waits on the runner: such a call runs next frame.
class DelegateHandler : public engine::Component {
public:
    static DelegateHandler* Instance() { return instance.get(); }

    // Registers funcCS with the core through funcCPP; keeps both for the handler's life.
    bool AddCallBack(RegisterStringCallback funcCPP, InputStringDelegate funcCS);
    // The dispatcher entry; any thread. The text is copied before it returns.
    static void InputStringDelegateInManagedCode(InputStringDelegate fnc, const char* str);
    static size_t PendingCount() { return s_pending.load(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<DelegateHandler> instance;
    static inline std::mutex s_lock;
    static inline std::vector<std::function<void()>> m_acctionNeedRun;
    static inline std::atomic<size_t> s_pending{0};
    static inline std::atomic<bool> s_open{false};
    std::vector<InputStringDelegate> m_ListNeedCall;
    std::vector<RegisterStringCallback> m_DelegateHandlePreventGCList;
};
