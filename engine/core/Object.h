#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and every handle to it; `alive` drops when the object is destroyed.
struct LifeBlock {
    Object* object = nullptr;
    bool alive = true;
};

// Base of everything the world owns (game objects and components).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t instanceId() const { return id_; }
    bool alive() const { return life_->alive; }
    const std::shared_ptr<LifeBlock>& lifeBlock() const { return life_; }

private:
    friend class World;
    std::shared_ptr<LifeBlock> life_;
    uint64_t id_;
};

// Weak handle: reads as null once its object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : life_(p ? p->lifeBlock() : nullptr), ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : life_(o.life_), ptr_(o.ptr_) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { life_.reset(), ptr_ = nullptr; }

    // Cast to a derived type; null when the object is not one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<LifeBlock> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
