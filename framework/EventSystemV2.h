#pragma once

#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"

// The screens' UI event system; remembers the instance that woke last so that controller
// navigation can set the selected control.
class EventSystemV2 : public engine::EventSystem {
public:
    static EventSystemV2* ESV2() { return eventSystemV2.get(); }

    void Awake() override {
        engine::EventSystem::Awake();
        eventSystemV2 = engine::Ref<EventSystemV2>(this);
    }

private:
    static inline engine::Ref<EventSystemV2> eventSystemV2;
};
