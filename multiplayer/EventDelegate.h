#pragma once

#include <any>
#include <array>
#include <cstring>
#include <functional>
#include <typeindex>

#include "multiplayer/MultiEvent.h"

// A session-event handler: a method of an object (or a plain function) taking the event and
// its data (empty when the event was raised off the main thread). Two handlers are equal when
// they name the same method of the same object, so a handler can be removed with a new
// EventDelegate built the same way. The object must remove its handlers before it is gone.
class EventDelegate {
public:
    using Function = void (*)(MultiEvent, const std::any&);

    EventDelegate() = default;
    EventDelegate(Function fn) : call_(fn), type_(typeid(Function)) {
        std::memcpy(method_.data(), &fn, sizeof fn);
    }
    template <class T>
    EventDelegate(T* target, void (T::*method)(MultiEvent, const std::any&))
        : call_([target, method](MultiEvent e, const std::any& d) { (target->*method)(e, d); }),
          target_(target),
          type_(typeid(method)) {
        static_assert(sizeof method <= sizeof(Key));
        std::memcpy(method_.data(), &method, sizeof method);
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(MultiEvent e, const std::any& data) const {
        if (call_) call_(e, data);
    }
    bool operator==(const EventDelegate& o) const {
        return call_ && o.call_ && target_ == o.target_ && type_ == o.type_ && method_ == o.method_;
    }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    std::function<void(MultiEvent, const std::any&)> call_;
    const void* target_ = nullptr;
    std::type_index type_ = typeid(void);
    Key method_{};
};
