#pragma once

#include "engine/Ref.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class App;
class Component;

// One swipe as the touch-gesture package reports it.
struct SwipeGesture {
    std::string direction;   // "Left", "Right", "Up" or "Down"
};

// The touch-gesture package of one app: components subscribe to its swipe-start, swipe and
// swipe-end events while they want them. A subscription lasts until its owner unsubscribes or is
// destroyed; an owner that forgets to unsubscribe is passed over once it is gone.
class Gestures {
public:
    using Handler = std::function<void(const SwipeGesture&)>;
    struct Handlers {
        Handler swipeStart;
        Handler swipe;
        Handler swipeEnd;
    };

    static constexpr std::array<std::string_view, 4> kDirections{"Left", "Right", "Up", "Down"};
    static bool isDirection(std::string_view name);

    // The package of this app.
    static Gestures& of(App& app);

    // Replaces an earlier subscription of the same owner.
    void subscribe(Component& owner, Handlers handlers);
    void unsubscribe(const Component& owner);
    bool subscribed(const Component& owner) const;

    // A whole swipe in one go: swipe start, swipe, swipe end, each to every subscriber in the order
    // they subscribed. A handler may subscribe or unsubscribe anyone: an owner unsubscribed meanwhile
    // hears no more of this swipe, one subscribed meanwhile hears only the next.
    void swipe(std::string_view direction);
    int swipes() const { return swipes_; }

private:
    struct Subscription {
        std::uint64_t id;
        Ref<Component> owner;
        Handlers handlers;
    };
    void raise(Handler Handlers::*event, const SwipeGesture& g);
    const Subscription* live(std::uint64_t id) const;

    std::vector<Subscription> subscriptions_;
    std::uint64_t nextId_ = 1;
    int swipes_ = 0;
};

} // namespace dt
