#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Ordered listeners; removal by the id AddListener returned. Listeners added or removed while
// the event runs take effect from the next Invoke.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;
    using Id = uint64_t;

    Id AddListener(Fn fn) {
        listeners_.push_back({++next_, std::move(fn)});
        return next_;
    }
    void RemoveListener(Id id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& e : copy) {
            if (e.fn) e.fn(args...);
        }
    }

private:
    struct Entry {
        Id id;
        Fn fn;
    };
    std::vector<Entry> listeners_;
    Id next_ = 0;
};

}  // namespace engine
