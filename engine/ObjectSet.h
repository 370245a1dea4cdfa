#pragma once

#include "engine/GameObject.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dt {

// Hashes strings and string views alike, so that lookups by a view allocate nothing.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

// The objects of one scene (or the ones that survive scene loads), kept in scene order: the order
// they were made in, which for a loaded file is its order, depth first.
class ObjectSet {
public:
    explicit ObjectSet(App& app) : app_(app) {}
    ~ObjectSet();

    GameObject* create(std::string name, GameObject* parent = nullptr);

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    const std::vector<Component*>& components() const { return components_; }
    // The components whose type overrides that hook, in the order of components().
    const std::vector<Component*>& hooked(Hook h) const { return hooked_[static_cast<std::size_t>(h)]; }

    // First active object of that name, in scene order.
    GameObject* findByName(std::string_view name) const;
    GameObject* findByTag(std::string_view tag) const;
    void findAllByTag(std::string_view tag, std::vector<GameObject*>& out) const;

    // Destroys what was marked: onDisable and onDestroy, then gone. Returns how many objects went.
    void sweep();
    bool hasMarked() const { return markedObjects_ > 0 || markedComponents_ > 0; }
    // Destroys everything at once (scene unload): every object gets its onDisable and onDestroy.
    void destroyAll();

    // Hands an object (a root) and its subtree over to another set, keeping their order.
    void moveTo(GameObject* root, ObjectSet& other);

    std::vector<Component*>& pendingStart() { return pendingStart_; }

private:
    friend class GameObject;
    friend class Component;
    friend class App;

    void indexName(GameObject* o, const std::string& oldName, bool remove);
    void indexTag(GameObject* o, const std::string& oldTag, bool remove);
    void adopt(std::unique_ptr<GameObject> o);
    void release(GameObject* o, std::vector<std::unique_ptr<GameObject>>& out);
    // Appends to components() and to the lists of the hooks its type overrides.
    void enlist(Component* c);
    // Applies the same edit to components() and every hook list, which keeps them in one order.
    template <class F>
    void editLists(F&& edit)
    {
        edit(components_);
        for (auto& list : hooked_) edit(list);
    }

    App& app_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::array<std::vector<Component*>, kHookCount> hooked_;
    std::vector<Component*> pendingStart_;
    StringMap<std::vector<GameObject*>> byName_;
    StringMap<std::vector<GameObject*>> byTag_;
    int markedObjects_ = 0;
    int markedComponents_ = 0;
};

} // namespace dt
