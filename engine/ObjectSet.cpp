/*
 * Owns the objects of one scene and keeps them sorted by sequence number, in the main list and in
 * the name and tag indexes, so that a lookup can stop at its first live match. Components are
 * owned by their objects; this class holds raw pointers to them in the component list, the hook
 * lists and the pending-start queue, which must be purged before a component is freed. Destruction
 * works in two steps: objects and components are marked, then sweep() runs their callbacks,
 * unlinks them and frees them. A move to another set goes through release() and adopt() and runs
 * no destroy callbacks.
 */
#include "engine/ObjectSet.h"

#include "engine/App.h"

#include <algorithm>

namespace dt {

namespace {
bool bySeq(const GameObject* a, const GameObject* b) { return a->sequence() < b->sequence(); }

void insertSorted(std::vector<GameObject*>& v, GameObject* o)
{
    // Needs v to be sorted already. With sequences 2, 5, 9 in v, an object numbered 7 goes in
    // between 5 and 9.
    v.insert(std::upper_bound(v.begin(), v.end(), o, bySeq), o);
}

// The key must be the one the object was filed under, which after a rename is the old name. An
// entry left empty is dropped, so unused names don't pile up in the map.
void eraseFrom(StringMap<std::vector<GameObject*>>& index, const std::string& key, GameObject* o)
{
    auto it = index.find(key);
    if (it == index.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), o), v.end());
    if (v.empty()) index.erase(it);
}
} // namespace

ObjectSet::~ObjectSet()
{
    // Objects are gone without callbacks here; destroyAll() is the orderly way out.
    for (auto& o : objects_)
        for (auto& c : o->components_) app_.scheduler().stopAll(*c);
}

GameObject* ObjectSet::create(std::string name, GameObject* parent)
{
    // The number comes from a counter shared by the whole app, so a new object sorts last and
    // plain push_back keeps the lists in order.
    auto o = std::make_unique<GameObject>(app_, *this, std::move(name), app_.nextSeq_++);
    GameObject* raw = o.get();
    objects_.push_back(std::move(o));
    byName_[raw->name()].push_back(raw);
    byTag_[raw->tag()].push_back(raw);
    if (parent) {
        raw->transform_.parent_ = parent;
        parent->transform_.children_.push_back(raw);
        raw->activeInHierarchy_ = parent->activeInHierarchy();
    }
    return raw;
}

void ObjectSet::enlist(Component* c)
{
    // Appends without sorting, so the caller restores scene order where it matters, as moveTo()
    // does.
    components_.push_back(c);
    for (std::size_t h = 0; h < kHookCount; ++h)
        if (c->hasHook(static_cast<Hook>(h))) hooked_[h].push_back(c);
}

// Call it once o->name() already gives the new name, since the object is filed again under that.
// With remove set it is only taken out.
void ObjectSet::indexName(GameObject* o, const std::string& oldName, bool remove)
{
    eraseFrom(byName_, oldName, o);
    if (!remove) insertSorted(byName_[o->name()], o);
}

void ObjectSet::indexTag(GameObject* o, const std::string& oldTag, bool remove)
{
    eraseFrom(byTag_, oldTag, o);
    if (!remove) insertSorted(byTag_[o->tag()], o);
}

GameObject* ObjectSet::findByName(std::string_view name) const
{
    auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    // Inactive and destroyed objects stay in the index until they are swept, so they are skipped
    // here.
    for (GameObject* o : it->second)
        if (o->activeInHierarchy() && !o->isDestroyed()) return o;
    return nullptr;
}

GameObject* ObjectSet::findByTag(std::string_view tag) const
{
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy() && !o->isDestroyed()) return o;
    return nullptr;
}

// Adds to out without clearing it first.
void ObjectSet::findAllByTag(std::string_view tag, std::vector<GameObject*>& out) const
{
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy() && !o->isDestroyed()) out.push_back(o);
}

void ObjectSet::sweep()
{
    // Callbacks first, while everything is still in place; a callback may mark more.
    for (int round = 0; hasMarked() && round < 16; ++round) {
        // Gathered before any callback runs, because a callback may create objects and so
        // reallocate objects_ in the middle of a loop. A Ref reads as empty if its component has
        // gone by its turn.
        std::vector<Ref<Component>> dying;
        for (auto& o : objects_)
            for (auto& c : o->components_)
                if (c->marked_ && c->awoken_) dying.emplace_back(c.get());
        for (auto& r : dying) {
            Component* c = r.get();
            if (!c || !c->awoken_) continue;
            c->awoken_ = false;   // no second round of callbacks
            app_.scheduler().stopAll(*c);
            app_.scheduler().cancelAllInvokes(*c);
            // onDisable goes only to a component that was in effect, while onDestroy goes to each
            // one that had awoken.
            if (c->enabled_ && c->object_->activeInHierarchy()) c->onDisable();
            c->onDestroy();
        }
        // The marked counters are zeroed only at the end of the sweep, so this check is what ends
        // the rounds early. The limit of 16 stops callbacks that keep marking more; what is still
        // marked then goes without callbacks.
        bool more = false;
        for (auto& o : objects_)
            for (auto& c : o->components_)
                if (c->marked_ && c->awoken_) more = true;
        if (!more) break;
    }

    // Then the components and objects go.
    editLists([](std::vector<Component*>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return c->marked_; }), list.end());
    });
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](Component* c) { return c->marked_; }),
                        pendingStart_.end());
    for (auto& o : objects_) {
        if (o->marked_) continue;
        auto& cs = o->components_;
        if (std::any_of(cs.begin(), cs.end(), [](const auto& c) { return c->marked_; })) {
            // A second cancel is needed: components that never awoke were passed over above, and
            // onDisable or onDestroy may have queued a new invoke.
            for (auto& c : cs)
                if (c->marked_) app_.scheduler().cancelAllInvokes(*c);
            cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->marked_; }), cs.end());
        }
    }
    std::vector<std::unique_ptr<GameObject>> gone;
    for (auto& o : objects_) {
        if (!o->marked_) continue;
        eraseFrom(byName_, o->name(), o.get());
        eraseFrom(byTag_, o->tag(), o.get());
        // A marked parent is going too, so only a surviving one needs its child list mended.
        if (GameObject* p = o->parent(); p && !p->marked_) {
            auto& siblings = p->transform_.children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), o.get()), siblings.end());
        }
        for (auto& c : o->components_) app_.scheduler().cancelAllInvokes(*c);
    }
    // Stable, so the survivors stay in scene order: of 1, 2, 3, 4 with 2 and 4 marked, 1 and 3
    // remain in front.
    auto firstGone = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return !o->marked_; });
    std::move(firstGone, objects_.end(), std::back_inserter(gone));
    objects_.erase(firstGone, objects_.end());
    markedObjects_ = 0;
    markedComponents_ = 0;
    // The objects are freed last, when the lists, indexes and counters no longer mention them.
    gone.clear();
}

void ObjectSet::destroyAll()
{
    for (auto& o : objects_) {
        o->marked_ = true;
        o->forgetLookups();
        for (auto& c : o->components_) {
            c->marked_ = true;
            c->refreshRunnable();
        }
    }
    // Set, not added to, so objects marked earlier aren't counted twice. It must be above zero for
    // sweep() to run its callback rounds.
    markedObjects_ = static_cast<int>(objects_.size());
    sweep();
}

// Takes the subtree out of this set's lists and hands its ownership to out. Parent and child links
// are left alone, so the subtree stays joined while it moves.
void ObjectSet::release(GameObject* root, std::vector<std::unique_ptr<GameObject>>& out)
{
    std::vector<GameObject*> subtree;
    root->collectSubtree(subtree);
    for (GameObject* o : subtree) {
        auto it = std::find_if(objects_.begin(), objects_.end(), [o](const auto& p) { return p.get() == o; });
        if (it == objects_.end()) continue;
        eraseFrom(byName_, o->name(), o);
        eraseFrom(byTag_, o->tag(), o);
        for (auto& c : o->components_) {
            editLists([&](std::vector<Component*>& list) { list.erase(std::remove(list.begin(), list.end(), c.get()), list.end()); });
            pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), c.get()), pendingStart_.end());
        }
        out.push_back(std::move(*it));
        objects_.erase(it);
    }
}

void ObjectSet::adopt(std::unique_ptr<GameObject> o)
{
    GameObject* raw = o.get();
    raw->set_ = this;
    insertSorted(byName_[raw->name()], raw);
    insertSorted(byTag_[raw->tag()], raw);
    for (auto& c : raw->components_) {
        enlist(c.get());
        // release() dropped the component from the old set's queue, so one still waiting for its
        // start has to be queued again here.
        if (!c->started_ && c->enabled_ && raw->activeInHierarchy()) pendingStart_.push_back(c.get());
    }
    // std::move is only a cast here: o still holds its object while upper_bound compares with it,
    // and is emptied inside insert.
    objects_.insert(std::upper_bound(objects_.begin(), objects_.end(), o,
                                     [](const auto& a, const auto& b) { return a->sequence() < b->sequence(); }),
                    std::move(o));
}

void ObjectSet::moveTo(GameObject* root, ObjectSet& other)
{
    // The parent stays behind, so the link must be cut first.
    if (root->parent()) root->transform().setParent(nullptr);
    std::vector<std::unique_ptr<GameObject>> moved;
    release(root, moved);
    // Sequence numbers are kept: objects 3 and 4 moved into a set with 1 and 9 give 1, 3, 4, 9.
    for (auto& o : moved) other.adopt(std::move(o));
    // Keep the other set's component list in scene order.
    other.editLists([](std::vector<Component*>& list) {
        // adopt() appended the newcomers at the end. A stable sort keeps the components of one
        // object, which compare equal, in their own order.
        std::stable_sort(list.begin(), list.end(),
                         [](Component* a, Component* b) { return a->gameObject().sequence() < b->gameObject().sequence(); });
    });
}

} // namespace dt
