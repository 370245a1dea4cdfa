/*
 * Passes swipes on to subscribed components. swipe() raises three events in turn; raise() first
 * notes the ids of the subscribers, then looks each one up again through live() just before
 * calling it, so handlers can change the list without leaving a dangling pointer or iterator.
 */
#include "platform/Gestures.h"

#include "engine/App.h"
#include "engine/Component.h"

#include <algorithm>

namespace dt {

bool Gestures::isDirection(std::string_view name)
{
    return std::find(kDirections.begin(), kDirections.end(), name) != kDirections.end();
}

Gestures& Gestures::of(App& app) { return app.shared<Gestures>(); }

void Gestures::subscribe(Component& owner, Handlers handlers)
{
    // Keeps one entry per owner; the new one goes to the end, so resubscribing also moves the
    // owner to last in the order.
    unsubscribe(owner);
    subscriptions_.push_back({nextId_++, Ref<Component>(&owner), std::move(handlers)});
}

void Gestures::unsubscribe(const Component& owner)
{
    // Entries whose owner is gone are swept out here too.
    std::erase_if(subscriptions_, [&](const Subscription& s) { return !s.owner || s.owner.get() == &owner; });
}

bool Gestures::subscribed(const Component& owner) const
{
    return std::any_of(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) { return s.owner.get() == &owner; });
}

// Ids are not reused, so an entry replaced during a round counts as gone.
const Gestures::Subscription* Gestures::live(std::uint64_t id) const
{
    for (const auto& s : subscriptions_)
        if (s.id == id) return s.owner && !s.owner->isDestroyed() ? &s : nullptr;
    return nullptr;
}

void Gestures::raise(Handler Handlers::*event, const SwipeGesture& g)
{
    // By id over the subscribers there now: a handler may change the list.
    std::vector<std::uint64_t> ids;
    ids.reserve(subscriptions_.size());
    for (const auto& s : subscriptions_) ids.push_back(s.id);
    for (std::uint64_t id : ids) {
        const Subscription* s = live(id);
        if (!s || !(s->handlers.*event)) continue;
        Handler h = s->handlers.*event;   // the subscription may go while it runs
        h(g);
    }
}

void Gestures::swipe(std::string_view direction)
{
    ++swipes_;
    const SwipeGesture g{std::string(direction)};
    raise(&Handlers::swipeStart, g);
    raise(&Handlers::swipe, g);
    raise(&Handlers::swipeEnd, g);
}

} // namespace dt
