/*
 * Runs a game as a chain of frames over two object sets, that of the current scene and a
 * persistent one that outlives scene changes. A frame first starts waiting components, then runs
 * fixed steps, updates, scheduled calls, animation and late hooks, and ends by removing what was
 * destroyed and loading a requested scene. Destroying an object or component just marks it, so a
 * hook can do it while the sets are being walked. A failure or a quit does not break off the
 * running frame but keeps the next from starting.
 */
#include "engine/App.h"

#include "engine/Animator.h"

#include "engine/Camera.h"
#include "engine/Services.h"
#include "engine/SettingsStore.h"

#include <algorithm>
#include <fmt/format.h>

namespace dt {

App::App(std::shared_ptr<const Registry> registry, AppOptions options)
    : registry_(std::move(registry)), options_(std::move(options)), random_(options_.seed), scheduler_(time_), persistent_(*this)
{
    // An fps of zero or less falls back to 60; an fps of 50 gives frames of 0.02 seconds.
    time_.setFrameLength(1.0 / (options_.fps > 0 ? options_.fps : 60.0));
    trace_.setMode(options_.traceMode);
    trace_.setOutput(options_.out);
    trace_.setErrorOutput(options_.err);
    trace_.setKeep(options_.keepTrace);
    trace_.setStamp([this] { return Trace::Stamp{time_.realTime(), time_.frame(), sceneIndex()}; });

    prefs_ = options_.prefsPath.empty() ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(options_.prefsPath);
    // Loading comes before the two handlers below are attached, so nothing it does is reported
    // through them.
    if (auto warning = prefs_->load()) trace_.warning(*warning);
    prefs_->onWrite = [this](const std::string& key, int value) { trace_.prefs(key, value); };
    // Every failed save is in the trace; the player hears of a series of them once.
    prefs_->onSaveFailed = [this](const std::string& error, bool firstOfSeries) {
        trace_.error(error, false);
        if (firstOfSeries) trace_.warning(error + "; settings stay in memory, and each change tries to save again");
    };
    analytics_ = std::make_unique<Analytics>(trace_);
    browser_ = std::make_unique<Browser>(trace_, options_.openUrls);
    // The setting is read at each call of the function, so a change takes effect at once; with
    // nothing stored the default of 1 means on.
    vibration_ = std::make_unique<Vibration>(trace_, [this] { return prefs_->getInt(kVibrationKey, 1) != 0; });

    for (auto [name, number] : {std::pair{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}})
        layers_[name] = number;
}

App::~App()
{
    // Routines hold no pointers that outlive their frames, but objects must go before services.
    scene_.reset();
    scheduler_.clear();
}

// The scene's set comes first when there is a scene, so lookups by name or tag prefer its objects
// to persistent ones and hooks reach its components first.
App::Sets App::sets() const
{
    // The sets belong to this app; const lookups only read them.
    Sets s;
    if (scene_) s.items[s.count++] = &scene_->objects;
    s.items[s.count++] = const_cast<ObjectSet*>(&persistent_);
    return s;
}

// ---- Scenes ----------------------------------------------------------------------------------

void App::loadScene(int buildIndex)
{
    // The last request of a frame wins, as in a single "load this next" slot.
    pendingLoad_ = buildIndex;
}

void App::dontDestroyOnLoad(GameObject& root)
{
    // The mark goes on the topmost ancestor because setScene looks for it just on objects without
    // a parent; the whole tree is then kept.
    GameObject* top = &root;
    while (top->parent()) top = top->parent();
    top->keepOnLoad_ = true;
}

// Replaces the scene: kept trees move to the persistent set, the rest is destroyed, and then the
// new scene gets its systems and is woken. A null scene leaves the app with the persistent set
// alone.
void App::setScene(std::unique_ptr<Scene> next)
{
    if (scene_) {
        // Collected before anything moves, since moveTo changes the list this loop walks.
        std::vector<GameObject*> survivors;
        for (const auto& o : scene_->objects.objects())
            if (!o->parent() && o->keepOnLoad_ && !o->isDestroyed()) survivors.push_back(o.get());
        for (GameObject* root : survivors) {
            std::vector<GameObject*> subtree;
            root->collectSubtree(subtree);
            scene_->objects.moveTo(root, persistent_);
            // The old scene's own id lookup goes with it, so findById needs these entries to reach
            // the survivors.
            for (GameObject* o : subtree)
                if (!o->id().empty()) persistentIds_[o->id()] = o;
        }
        scene_->objects.destroyAll();
        scene_.reset();
    }
    scene_ = std::move(next);
    if (!scene_) return;
    // A new scene's physics starts its own step clock, so a level plays the same whether the menu
    // or the command line loaded it.
    time_.fixedAccumulator() = 0.0;
    trace_.sceneLoad(scene_->buildIndex);
    // Systems are made before any object wakes, so they are there when awake runs; sceneLoaded
    // follows once waking is done.
    for (auto& factory : systemFactories) factory(*this, *scene_);
    // Awake and onEnable in scene order, for what is active.
    std::vector<GameObject*> order;
    // A copy of the list, because an awake may create objects and so change the original.
    for (const auto& o : scene_->objects.objects()) order.push_back(o.get());
    wake(order);
    for (auto& s : scene_->systems) s->sceneLoaded();
}

// Builds the next scene while the old one is still in place, and swaps them only on success. A bad
// index, no loader or a loader error goes to fail and leaves the old scene as it is.
void App::performLoad(int index)
{
    if (index < 0 || index >= static_cast<int>(buildList_.size())) {
        fail(fmt::format("scene index {} is outside the build list (0 to {})", index, static_cast<int>(buildList_.size()) - 1));
        return;
    }
    if (!sceneLoader) {
        fail("no scene loader");
        return;
    }
    std::string error;
    auto next = sceneLoader(*this, buildList_[index], index, error);
    if (!next) {
        fail(error);
        return;
    }
    setScene(std::move(next));
}

void App::activate(GameObject& root)
{
    std::vector<GameObject*> subtree;
    root.collectSubtree(subtree);
    wake(subtree);
}

// Gives awake, once per component, to those on active objects, then onEnable to the enabled ones.
// Components on inactive objects are passed over and can be woken by a later call.
void App::wake(const std::vector<GameObject*>& objects)
{
    for (GameObject* o : objects) {
        if (!o->activeInHierarchy() || o->isDestroyed()) continue;
        // Goes by index and reads the size anew each time, as an awake may add components to this
        // object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->awoken_ || c->marked_) continue;
            c->awoken_ = true;
            c->awake();
            // Tested after awake, which may itself have disabled or destroyed the component or
            // deactivated its object.
            if (c->enabled_ && !c->marked_ && o->activeInHierarchy()) {
                o->set_->pendingStart_.push_back(c);
                c->onEnable();
            }
        }
    }
}

// ---- Objects ---------------------------------------------------------------------------------

GameObject* App::createObject(std::string name, GameObject* parent)
{
    // A child joins its parent's set, so a child of a persistent object is persistent too; without
    // a parent or a scene the persistent set takes it.
    ObjectSet& set = parent ? parent->objectSet() : (scene_ ? scene_->objects : persistent_);
    return set.create(std::move(name), parent);
}

GameObject* App::instantiate(const Template& t, GameObject* parent) { return spawn(t, parent, nullptr, nullptr); }

GameObject* App::instantiate(const Template& t, const Vec3& position, const Quat& rotation, GameObject* parent)
{
    return spawn(t, parent, &position, &rotation);
}

GameObject* App::spawn(const Template& t, GameObject* parent, const Vec3* position, const Quat* rotation)
{
    if (!templateBuilder) return nullptr;
    // The count is tested before building and raised by the copy's whole subtree afterwards, so a
    // copy of ten objects begun one below the limit is still completed.
    if (spawnedThisFrame_ >= kMaxSpawnsPerFrame) {
        fail(fmt::format("more than {} objects spawned in one frame, the last a copy of template \"{}\" ({}: {}); "
                         "a template that spawns itself?",
                         kMaxSpawnsPerFrame, t.id, t.file, t.where),
             1);
        return nullptr;
    }
    GameObject* root = templateBuilder(*this, t, parent, position, rotation);
    if (root) {
        std::vector<GameObject*> subtree;
        root->collectSubtree(subtree);
        spawnedThisFrame_ += subtree.size();
    }
    return root;
}

void App::destroy(GameObject* o, double delay)
{
    if (!o || o->isDestroyed()) return;
    if (delay > 0) {
        // The due time is on the game clock, and endOfFrame acts on it; a delay of zero or less
        // marks the object now.
        delayedDestroys_.push_back({o, time_.time() + delay});
        return;
    }
    std::vector<GameObject*> subtree;
    o->collectSubtree(subtree);
    for (GameObject* x : subtree) {
        // Objects and components already marked are skipped, so each adds to its set's count once.
        if (x->marked_) continue;
        x->marked_ = true;
        ++x->set_->markedObjects_;
        for (auto& c : x->components_) {
            if (!c->marked_) {
                c->marked_ = true;
                ++x->set_->markedComponents_;
            }
            // dispatch tests just the runnable flag, so it has to be brought up to date whenever a
            // mark changes.
            c->refreshRunnable();
        }
    }
}

void App::destroy(Component* c)
{
    if (!c || c->marked_) return;
    c->marked_ = true;
    c->refreshRunnable();
    ++c->object_->set_->markedComponents_;
}

GameObject* App::find(std::string_view name) const
{
    for (const ObjectSet* s : sets())
        if (GameObject* o = s->findByName(name)) return o;
    return nullptr;
}

GameObject* App::findWithTag(std::string_view tag) const
{
    for (const ObjectSet* s : sets())
        if (GameObject* o = s->findByTag(tag)) return o;
    return nullptr;
}

std::vector<GameObject*> App::findAllWithTag(std::string_view tag) const
{
    std::vector<GameObject*> out;
    for (const ObjectSet* s : sets()) s->findAllByTag(tag, out);
    return out;
}

GameObject* App::findById(std::string_view id) const
{
    if (scene_)
        if (GameObject* o = scene_->findById(id)) return o;
    auto it = persistentIds_.find(id);
    return it == persistentIds_.end() ? nullptr : it->second.get();
}

Camera* App::mainCamera() const
{
    for (GameObject* o : findAllWithTag("MainCamera"))
        for (Camera* c : o->getComponents<Camera>())
            if (c->enabled()) return c;
    return nullptr;
}

int App::layerNamed(std::string_view name)
{
    auto it = layers_.find(name);
    if (it != layers_.end()) return it->second;
    // New layers are numbered from 8 or from one above the highest in use: with the built-in
    // layers ending at 5, the first unknown name gets 8 and the second 9.
    int next = 8;
    for (const auto& [n, v] : layers_) next = std::max(next, v + 1);
    layers_[std::string(name)] = next;
    return next;
}

std::string App::layerName(int layer) const
{
    for (const auto& [n, v] : layers_)
        if (v == layer) return n;
    return std::to_string(layer);
}

// ---- The frame -------------------------------------------------------------------------------

template <class F>
void App::dispatch(F&& hook)
{
    for (ObjectSet* set : sets()) {
        auto& comps = set->components_;
        // The count is fixed before the walk, so components appended by a hook wait for the next
        // dispatch. Each one is fetched by index, since appending may move the vector's storage.
        const std::size_t n = comps.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = comps[i];
            if (c->runnable_) hook(c);
        }
    }
}

void App::runStarts(ObjectSet& set)
{
    auto& pending = set.pendingStart_;
    if (pending.empty()) return;
    // Sorted by the objects' sequence, not by when they woke; the stable sort keeps components of
    // one object in the order they were queued.
    std::stable_sort(pending.begin(), pending.end(),
                     [](Component* a, Component* b) { return a->object_->sequence() < b->object_->sequence(); });
    // A start may queue more components; the size is read anew, so those run in this same pass,
    // after the sorted ones.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i];
        if (c->started_ || c->marked_ || !c->enabled_ || !c->object_->activeInHierarchy()) continue;
        c->started_ = true;
        c->refreshRunnable();
        c->start();
    }
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](Component* c) { return c->started_ || c->marked_ || !c->enabled_ || !c->object_->activeInHierarchy(); }),
                  pending.end());
}

void App::frame()
{
    if (failure_ || quitDone_) return;
    if (onFrameStart) onFrameStart();
    // Asked again because onFrameStart may itself have quit or failed.
    if (failure_ || quitDone_) return;
    time_.beginFrame();
    spawnedThisFrame_ = 0;

    for (ObjectSet* set : sets()) runStarts(*set);

    double& acc = time_.fixedAccumulator();
    acc += time_.frameDelta();
    // Runs as many fixed steps as the frame's time covers, possibly none, and carries the
    // remainder over. The tolerance lets a sum that rounding left just short of a step still count
    // as one.
    while (acc >= Time::kFixedDeltaTime - Time::kTolerance) {
        acc -= Time::kFixedDeltaTime;
        time_.setInFixedStep(true);
        dispatch([](Component* c) { c->fixedUpdate(); });
        if (scene_)
            for (std::size_t i = 0; i < scene_->systems.size(); ++i) scene_->systems[i]->fixedStep(Time::kFixedDeltaTime);
        time_.setInFixedStep(false);
    }

    updateAll();
    scheduler_.runDueCalls();
    scheduler_.runDueRoutines();
    animationStep();
    dispatch([](Component* c) { c->lateUpdate(); });
    dispatch([](Component* c) { c->onGUI(); });

    endOfFrame();
    input_.endFrame();
    time_.endFrame();
}

// Every animator in the order of the other hooks, after the routines and before lateUpdate, so that
// what follows a joint (a camera on a head) sees this frame's pose.
void App::animationStep()
{
    // The type is looked up once and kept; comparing it is enough for components with type info,
    // and the slower cast is left to those without.
    if (!animatorType_) animatorType_ = registry_->find(std::type_index(typeid(Animator)));
    dispatch([this](Component* c) {
        if (c->typeInfo() == animatorType_ || (!c->typeInfo() && dynamic_cast<Animator*>(c))) static_cast<Animator*>(c)->step();
    });
}

void App::updateAll()
{
    dispatch([](Component* c) { c->update(); });
}

// The order matters: overdue destroys are marked first so that the sweep removes them in this same
// frame, and a scene load comes last, when no hook is walking the sets.
void App::endOfFrame()
{
    if (!delayedDestroys_.empty()) {
        // Entries still waiting move to the front. One whose object is already gone counts as due,
        // which drops it from the list, and destroy ignores its null.
        auto due = std::stable_partition(delayedDestroys_.begin(), delayedDestroys_.end(), [this](const DelayedDestroy& d) {
            return d.object && time_.time() < d.due - Time::kTolerance;
        });
        std::vector<DelayedDestroy> now(due, delayedDestroys_.end());
        delayedDestroys_.erase(due, delayedDestroys_.end());
        for (auto& d : now) destroy(d.object.get());
    }
    for (ObjectSet* set : sets())
        if (set->hasMarked()) set->sweep();
    if (pendingLoad_) {
        int index = *pendingLoad_;
        // Cleared before loading, so that a loadScene called while the new scene wakes is kept for
        // the end of the next frame.
        pendingLoad_.reset();
        performLoad(index);
    }
}

void App::runFrames(int n)
{
    for (int i = 0; i < n && !failure_ && !quitDone_; ++i) frame();
}

void App::quit()
{
    if (quitDone_) return;
    quitRequested_ = true;
    // Set before the hooks run, so a quit called from one of them returns at once. Disabled
    // components are told too, as long as they have been woken.
    quitDone_ = true;
    for (ObjectSet* set : sets()) {
        auto& comps = set->components_;
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (comps[i]->awoken_ && !comps[i]->marked_) comps[i]->onApplicationQuit();
    }
}

void App::fail(const std::string& message, int status)
{
    // The first failure's status and message stand; later ones are dropped, as they are often just
    // its consequences.
    if (failure_) return;
    failure_ = status;
    trace_.error(message);
}

} // namespace dt
