#pragma once

#include <memory>

namespace dt {

// Shared by an engine object and every handle to it; cleared when the object is destroyed, so a
// handle held across frames reads as empty instead of dangling.
struct LifeToken {
    bool alive = true;
};

class Tracked {
public:
    Tracked() : life_(std::make_shared<LifeToken>()) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() { life_->alive = false; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

protected:
    void markDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->lifeToken() : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.get()), life_(ptr_ ? ptr_->lifeToken() : nullptr) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void reset() { ptr_ = nullptr; life_.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

} // namespace dt
