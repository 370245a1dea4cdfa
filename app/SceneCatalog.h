#pragma once

#include "app/Targets.h"
#include "engine/Registry.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace dt {

class App;
class GameObject;

// What the scenes of a run name, read straight from their JSON: object ids with the component
// types they carry, the ids inside templates (whose copies are "<id>#<n>"), template ids and
// asset names. A script is checked against it before anything is built; a file that cannot be
// read adds nothing (loading it reports why).
class SceneCatalog {
public:
    void addSceneFile(const std::string& path);
    // `objects`: the scene's objects laid out, null when it has no list of them.
    void addScene(const Json& doc, const Json* objects);

    // A scene object's id, or a run-time copy's "<id>#<n>" of an object inside a template.
    bool knowsObject(std::string_view id) const;
    // The component types an object of that id carries in any scene (empty if unknown).
    std::set<std::string> componentsOf(std::string_view id) const;
    bool knowsTemplate(std::string_view id) const { return templates_.count(id) > 0; }
    bool knowsClip(std::string_view name) const { return clips_.count(name) > 0; }
    bool knowsSprite(std::string_view name) const { return sprites_.count(name) > 0; }

private:
    using Objects = std::map<std::string, std::set<std::string>, std::less<>>;
    void addObject(const Json& desc, Objects& into);
    // The template-object id behind a copy id, or "" when `id` is not of that form.
    std::string copyBase(std::string_view id) const;

    Objects objects_;
    Objects inTemplates_;
    std::set<std::string, std::less<>> templates_, clips_, sprites_;
};

// A field context for checking a script before the run: ids resolve to stand-in objects that
// carry the components the catalog lists for them, assets and templates to stand-ins of the
// names the catalog knows.
class CatalogContext : public CollectingContext {
public:
    CatalogContext(std::shared_ptr<const Registry> registry, const SceneCatalog& catalog);
    ~CatalogContext() override;

    GameObject* findObject(std::string_view id) override;
    TemplateRef findTemplate(std::string_view id) override;
    ClipRef findClip(std::string_view name) override;
    SpriteRef findSprite(std::string_view name) override;
    const Registry& registry() override;

    // A fresh component of that type with its registered defaults, to load values into.
    Component* scratchComponent(const TypeInfo& type);

private:
    std::unique_ptr<App> app_;
    const SceneCatalog& catalog_;
    std::map<std::string, GameObject*, std::less<>> standIns_;
    GameObject* scratch_ = nullptr;
};

} // namespace dt
