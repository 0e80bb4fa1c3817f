#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "framework/CorvaneMonoSingleton.h"

// Persistent bus of named events without arguments ("ChangeFilter", "TogglePixelPerfect").
class EventManager : public CorvaneMonoSingleton<EventManager> {
public:
    using ListenerId = engine::Event<>::Id;

    // Adds a listener to the named event; 0 (and nothing added) without a live manager.
    static ListenerId StartListening(const std::string& eventName, std::function<void()> listener);
    static void StopListening(const std::string& eventName, ListenerId listener);
    // Calls the event's listeners in the order they started listening.
    static void TriggerEvent(const std::string& eventName);

    std::map<std::string, engine::Event<>> eventDictionary;
};
