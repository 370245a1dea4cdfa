#pragma once

#include "engine/Input.h"
#include "engine/ObjectSet.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"
#include "engine/Trace.h"

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace dt {

class SettingsStore;
class Analytics;
class Browser;
class Vibration;
class Camera;

struct AppOptions {
    double fps = 60.0;
    std::uint64_t seed = 0;
    // Empty: the settings live in memory only.
    std::string prefsPath;
    bool openUrls = false;
    int screenWidth = 1920;
    int screenHeight = 1080;
    // Where the trace goes; null streams print nothing.
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    Trace::Mode traceMode = Trace::Mode::Plain;
    bool keepTrace = false;   // tests read the records back
};

// One running game: its services, its build list, the current scene and the objects that survive
// scene loads. Nothing of a game lives outside its App, so many can share a process.
class App {
public:
    App(std::shared_ptr<const Registry> registry, AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const Registry& registry() const { return *registry_; }
    const AppOptions& options() const { return options_; }

    // Services.
    Time& time() { return time_; }
    Input& input() { return input_; }
    Trace& trace() { return trace_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    SettingsStore& prefs() { return *prefs_; }
    Analytics& analytics() { return *analytics_; }
    Browser& browser() { return *browser_; }
    Vibration& vibration() { return *vibration_; }
    void log(std::string_view text) { trace_.log(text); }
    int screenWidth() const { return options_.screenWidth; }
    int screenHeight() const { return options_.screenHeight; }

    // Values the game shares across all its objects (its "static" state), one per type.
    template <class T>
    T& shared()
    {
        auto& slot = shared_[typeid(T)];
        if (!slot) slot = std::make_shared<T>();
        return *std::static_pointer_cast<T>(slot);
    }

    // Scenes.
    std::vector<std::string>& buildList() { return buildList_; }
    Scene* scene() { return scene_.get(); }
    int sceneIndex() const { return scene_ ? scene_->buildIndex : 0; }
    // Loads at the end of the current frame. An index outside the build list is refused with an
    // error and the run stops.
    void loadScene(int buildIndex);
    bool sceneLoadPending() const { return pendingLoad_.has_value(); }
    // Installs a scene at once (the first one, or tests). Runs awake and onEnable.
    void setScene(std::unique_ptr<Scene> scene);
    ObjectSet& persistentObjects() { return persistent_; }
    void dontDestroyOnLoad(GameObject& root);

    // Objects.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // A copy of a template. A frame that has already spawned kMaxSpawnsPerFrame objects gets none:
    // the run stops with an error (status 1), for a template that spawns itself would otherwise
    // grow without end.
    GameObject* instantiate(const Template& t, GameObject* parent = nullptr);
    GameObject* instantiate(const Template& t, const Vec3& position, const Quat& rotation, GameObject* parent = nullptr);
    static constexpr std::size_t kMaxSpawnsPerFrame = 10000;
    void destroy(GameObject* o, double delay = 0);
    void destroy(Component* c);

    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // By scene id, then among the objects that survive scene loads; a destroyed one reads as null.
    GameObject* findById(std::string_view id) const;
    template <class T>
    T* findObjectOfType() const
    {
        for (const ObjectSet* set : sets())
            for (const auto& o : set->objects())
                if (o->activeInHierarchy() && !o->isDestroyed())
                    if (auto* c = o->template getComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const
    {
        std::vector<T*> out;
        for (const ObjectSet* set : sets())
            for (const auto& o : set->objects())
                if (o->activeInHierarchy() && !o->isDestroyed())
                    for (auto* c : o->template getComponents<T>()) out.push_back(c);
        return out;
    }
    // The first active, enabled camera tagged "MainCamera".
    Camera* mainCamera() const;

    // Rendering layers by name; a name gets the next free number the first time it is used.
    int layerNamed(std::string_view name);
    std::string layerName(int layer) const;

    // The frame.
    void frame();
    void runFrames(int n);
    // Step 4 of the frame alone: update() of every runnable component (benchmarks measure it).
    void updateAll();
    // Called at the start of every frame, before anything else (scenario actions).
    std::function<void()> onFrameStart;

    // The application-quit hook: every component hears onApplicationQuit once.
    void quit();
    bool quitRequested() const { return quitRequested_; }

    // A failure of outside input found while running (a broken scene file in the build list).
    void fail(const std::string& message, int status = 2);
    std::optional<int> failure() const { return failure_; }

    // Activation is held back while a scene is being built, then run in scene order.
    void suspendActivation() { ++suspended_; }
    void resumeActivation() { --suspended_; }
    bool activationSuspended() const { return suspended_ > 0; }
    void activate(GameObject& root);

    // Loads a scene file for a build index; the seam the scene loader fills.
    std::function<std::unique_ptr<Scene>(App&, const std::string& file, int buildIndex, std::string& error)> sceneLoader;
    // Builds a template's copy; the seam the scene loader fills.
    std::function<GameObject*(App&, const Template&, GameObject* parent, const Vec3* position, const Quat* rotation)>
        templateBuilder;
    // Makes the per-scene systems (physics, navigation) of a newly loaded scene.
    std::vector<std::function<void(App&, Scene&)>> systemFactories;

private:
    friend class GameObject;
    friend class Component;
    friend class ObjectSet;

    // The scene's objects (when a scene is loaded), then those that survive scene loads. Walked
    // several times a frame, so no allocation.
    struct Sets {
        std::array<ObjectSet*, 2> items{};
        std::size_t count = 0;
        ObjectSet* const* begin() const { return items.data(); }
        ObjectSet* const* end() const { return items.data() + count; }
    };
    Sets sets() const;
    template <class F>
    void dispatch(F&& hook);
    void runStarts(ObjectSet& set);
    void animationStep();
    void endOfFrame();
    void performLoad(int index);
    // Awake and onEnable, in this order, for the active components that have not woken yet.
    void wake(const std::vector<GameObject*>& objects);
    GameObject* spawn(const Template& t, GameObject* parent, const Vec3* position, const Quat* rotation);

    std::shared_ptr<const Registry> registry_;
    const TypeInfo* animatorType_ = nullptr;
    AppOptions options_;
    Time time_;
    Input input_;
    Trace trace_;
    Random random_;
    Scheduler scheduler_;
    std::unique_ptr<SettingsStore> prefs_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<Vibration> vibration_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> shared_;

    std::vector<std::string> buildList_;
    std::unique_ptr<Scene> scene_;
    ObjectSet persistent_;
    StringMap<Ref<GameObject>> persistentIds_;
    std::optional<int> pendingLoad_;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::map<std::string, int, std::less<>> layers_;
    std::uint64_t nextSeq_ = 1;
    int suspended_ = 0;
    std::size_t spawnedThisFrame_ = 0;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    std::optional<int> failure_;
};

} // namespace dt
