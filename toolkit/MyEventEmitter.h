#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Callbacks by integer event id. A callback is a shared handle: the handle registered is the
// one Unregister removes, and the same handle may be registered more than once.
class MyEventEmitter {
public:
    using Callback = std::shared_ptr<const std::function<void(const std::any&)>>;

    static Callback MakeCallback(std::function<void(const std::any&)> fn) {
        return std::make_shared<const std::function<void(const std::any&)>>(std::move(fn));
    }

    void Register(int id, Callback callback);
    // Drops the id with its whole list.
    void Unregister(int id);
    // Removes the first occurrence of the callback; the id stays, possibly with an empty list.
    void Unregister(int id, const Callback& callback);
    void UnregisterAll();
    // Calls the id's callbacks in registration order over the list as it stood when the emit
    // began: changes made by a callback take effect from the next emit.
    void Emit(int id, const std::any& argument);

private:
    std::map<int, std::vector<Callback>> mEventData;
};
