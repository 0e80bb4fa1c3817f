/*
 * Forwards static calls to the live manager's dictionary of events, and does nothing when no
 * manager is alive.
 */
#include "framework/EventManager.h"

EventManager::ListenerId EventManager::StartListening(const std::string& eventName,
                                                      std::function<void()> listener) {
    auto* m = instance();
    if (!m) return 0;
    // Indexing creates the event on the first listener for its name.
    return m->eventDictionary[eventName].AddListener(std::move(listener));
}

void EventManager::StopListening(const std::string& eventName, ListenerId listener) {
    auto* m = instance();
    if (!m) return;
    auto it = m->eventDictionary.find(eventName);
    if (it != m->eventDictionary.end()) it->second.RemoveListener(listener);
}

void EventManager::TriggerEvent(const std::string& eventName) {
    auto* m = instance();
    if (!m) return;
    // A look-up, not indexing, so triggering an unknown name adds no entry.
    auto it = m->eventDictionary.find(eventName);
    if (it != m->eventDictionary.end()) it->second.Invoke();
}
