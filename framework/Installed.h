#pragma once

#include <memory>

#include "engine/core/Object.h"

// The one live implementation of an interface that a lower folder declares and a component of
// a higher folder implements. The component installs itself (usually when it wakes as the
// live instance); the slot reads as empty once its owner is destroyed, so the lower folder
// never calls into a dead object. Main thread only.
template <class I>
class Installed {
public:
    static I* Get() { return impl_ && (!owner_ || owner_->alive) ? impl_ : nullptr; }
    // Installs `impl` for as long as `owner` lives (null: until replaced or cleared).
    static void Set(I* impl, const engine::Object* owner) {
        impl_ = impl;
        owner_ = impl && owner ? owner->lifeBlock() : nullptr;
    }
    // Clears the slot when `impl` is what it holds.
    static void Clear(const I* impl) {
        if (impl_ != impl) return;
        impl_ = nullptr;
        owner_.reset();
    }

private:
    static inline I* impl_ = nullptr;
    static inline std::shared_ptr<engine::LifeBlock> owner_;
};
