#include "toolkit/MyEventEmitter.h"

#include <algorithm>

void MyEventEmitter::Register(int id, Callback callback) {
    if (!callback) return;
    mEventData[id].push_back(std::move(callback));
}

void MyEventEmitter::Unregister(int id) {
    mEventData.erase(id);
}

void MyEventEmitter::Unregister(int id, const Callback& callback) {
    auto it = mEventData.find(id);
    if (it == mEventData.end()) return;
    auto& list = it->second;
    if (auto at = std::find(list.begin(), list.end(), callback); at != list.end()) list.erase(at);
}

void MyEventEmitter::UnregisterAll() {
    mEventData.clear();
}

void MyEventEmitter::Emit(int id, const std::any& argument) {
    auto it = mEventData.find(id);
    if (it == mEventData.end()) return;
    // The copy keeps every callback alive even if one of them clears the emitter or destroys it.
    const std::vector<Callback> snapshot = it->second;
    for (const auto& callback : snapshot) (*callback)(argument);
}
