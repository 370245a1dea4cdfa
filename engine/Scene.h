#pragma once

#include "engine/Assets.h"
#include "engine/Math.h"
#include "engine/ModelFile.h"
#include "engine/ObjectSet.h"
#include "engine/Registry.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace dt {

class App;
class Scene;

// The entry of a name in a map keyed by name, or null.
template <class Map>
typename Map::mapped_type findNamed(const Map& map, std::string_view name)
{
    auto it = map.find(name);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

// A template of a scene file: an object description that copies are made of at run time. The
// description was checked when the scene loaded.
struct Template {
    std::string id;
    Json data;
    std::string file;    // for messages
    std::string where;   // JSON pointer of the template in its file
    // The assets of its own scene, so that a copy made after a scene load still finds them.
    std::map<std::string, ClipRef, std::less<>> clips;
    std::map<std::string, SpriteRef, std::less<>> sprites;
    // The ids of the templates its fields name, itself among them if it does: what a copy may spawn.
    std::set<std::string, std::less<>> templatesNamed;
    // The loaded file of each Model in it, by the component's place.
    std::map<std::string, ModelRef, std::less<>> models;
};

// A per-scene system the frame steps, such as the physics world. Kept behind this seam so that the
// object model knows nothing of what runs inside.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // One fixed step of the given length, then its contact callbacks.
    virtual void fixedStep(double dt) { (void)dt; }
    // Called once the scene's objects exist and are awake, before the first frame.
    virtual void sceneLoaded() {}
};

class Scene {
public:
    explicit Scene(App& app) : objects(app) {}
    ~Scene();

    std::string name;
    std::string file;
    int buildIndex = 0;
    Json settings = Json::object();
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

    ObjectSet objects;
    std::map<std::string, TemplateRef, std::less<>> templates;
    std::map<std::string, ClipRef, std::less<>> clips;
    std::map<std::string, SpriteRef, std::less<>> sprites;
    std::vector<std::unique_ptr<SceneSystem>> systems;

    GameObject* findById(std::string_view id) const;
    TemplateRef findTemplate(std::string_view id) const { return findNamed(templates, id); }
    ClipRef findClip(std::string_view name) const { return findNamed(clips, name); }
    SpriteRef findSprite(std::string_view name) const { return findNamed(sprites, name); }
    void registerId(const std::string& id, GameObject* o) { ids_[id] = o; }
    // The id of the next copy of a template: "<template id>#<n>", n counting from 1.
    std::string nextInstanceId(const std::string& templateId) { return templateId + "#" + std::to_string(++instances_[templateId]); }

    template <class T>
    T* system() const
    {
        for (const auto& s : systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

private:
    friend class App;
    StringMap<Ref<GameObject>> ids_;
    std::unordered_map<std::string, int> instances_;
};

} // namespace dt
