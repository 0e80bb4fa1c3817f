/*
 * Queues text callbacks from other threads and runs them in order from Update. Awake opens the
 * queue, OnDestroy closes it, and s_pending mirrors its size so that an idle frame needs no lock.
 */
#include "framework/DelegateHandler.h"

#include "framework/CorvaneDebug.h"

bool DelegateHandler::AddCallBack(RegisterStringCallback funcCPP, InputStringDelegate funcCS) {
    m_DelegateHandlePreventGCList.push_back(funcCPP);
    m_ListNeedCall.push_back(funcCS);
    if (funcCPP) funcCPP(funcCS, &DelegateHandler::InputStringDelegateInManagedCode);
    return true;
}

void DelegateHandler::InputStringDelegateInManagedCode(InputStringDelegate fnc, const char* str) {
    if (!fnc) return;
    // The copy is needed because str belongs to the caller and the action runs later; null becomes
    // "".
    std::string text = str ? str : "";
    std::lock_guard lock(s_lock);
    if (!s_open.load()) return;  // no handler alive: nobody would run it
    m_acctionNeedRun.push_back([fnc, text] { fnc(text.c_str()); });
    s_pending.store(m_acctionNeedRun.size());
}

void DelegateHandler::Awake() {
    instance = engine::Ref<DelegateHandler>(this);
    std::lock_guard lock(s_lock);
    m_acctionNeedRun.clear();
    s_pending.store(0);
    s_open.store(true);
}

void DelegateHandler::Update() {
    if (s_pending.load() == 0) return;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(s_lock);
        batch.swap(m_acctionNeedRun);
        s_pending.store(0);
    }
    CorvaneDebug::Log("Delegate Update run queue");
    for (auto& action : batch) action();
}

void DelegateHandler::OnDestroy() {
    // When a later handler's Awake has replaced instance, the older one must not close the queue
    // that the new one uses.
    if (instance.get() != this) return;
    std::lock_guard lock(s_lock);
    s_open.store(false);
    m_acctionNeedRun.clear();
    s_pending.store(0);
    m_ListNeedCall.clear();
    m_DelegateHandlePreventGCList.clear();
}
