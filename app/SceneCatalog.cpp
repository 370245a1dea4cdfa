#include "app/SceneCatalog.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"

#include <algorithm>

namespace dt {

void SceneCatalog::addSceneFile(const std::string& path)
{
    readSceneLaidOut(path, [this](const Json& doc, const Json* objects) { addScene(doc, objects); });
}

void SceneCatalog::addScene(const Json& doc, const Json* objects)
{
    if (!doc.is_object()) return;
    if (objects)
        for (const Json& o : *objects) addObject(o, objects_);
    if (auto it = doc.find("templates"); it != doc.end() && it->is_array())
        for (const Json& t : *it) {
            // A template's own id goes into both templates_ and, through addObject, inTemplates_:
            // the first answers for the template, the second for run-time copies of its root
            // object.
            if (!t.is_object()) continue;
            if (auto id = t.find("id"); id != t.end() && id->is_string()) templates_.insert(id->get<std::string>());
            addObject(t, inTemplates_);
        }
    if (auto assets = doc.find("assets"); assets != doc.end() && assets->is_object()) {
        if (auto c = assets->find("clips"); c != assets->end() && c->is_object())
            for (auto it = c->begin(); it != c->end(); ++it) clips_.insert(it.key());
        if (auto s = assets->find("sprites"); s != assets->end() && s->is_array())
            for (const Json& name : *s)
                if (name.is_string()) sprites_.insert(name.get<std::string>());
    }
}

void SceneCatalog::addObject(const Json& desc, Objects& into)
{
    if (!desc.is_object()) return;
    if (auto id = desc.find("id"); id != desc.end() && id->is_string()) {
        // The entry is made even when no components follow, since knowsObject only asks whether
        // the id is there. An id met again, in another scene say, adds its types to the same set.
        auto& types = into[id->get<std::string>()];
        if (auto comps = desc.find("components"); comps != desc.end() && comps->is_array())
            for (const Json& c : *comps)
                if (c.is_object())
                    if (auto type = c.find("type"); type != c.end() && type->is_string()) types.insert(type->get<std::string>());
    }
    // Outside the id check, so children of an object without an id are still recorded.
    if (auto children = desc.find("children"); children != desc.end() && children->is_array())
        for (const Json& c : *children) addObject(c, into);
}

std::string SceneCatalog::copyBase(std::string_view id) const
{
    // Splits at the last '#': "crate#12" gives "crate", while "crate", "#3", "crate#", "crate#07"
    // and "crate#1a" give "". The number is never converted, so its length can't overflow
    // anything.
    const auto hash = id.rfind('#');
    if (hash == std::string_view::npos || hash == 0 || hash + 1 == id.size()) return {};
    const std::string_view n = id.substr(hash + 1);
    // Copies count from 1.
    if (n[0] == '0' || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    return std::string(id.substr(0, hash));
}

bool SceneCatalog::knowsObject(std::string_view id) const
{
    if (objects_.count(id)) return true;
    const std::string base = copyBase(id);
    return !base.empty() && inTemplates_.count(base) > 0;
}

std::set<std::string> SceneCatalog::componentsOf(std::string_view id) const
{
    std::set<std::string> out;
    // An id may be both a scene object and a template copy; the result is then the union of both
    // sets.
    if (auto it = objects_.find(id); it != objects_.end()) out = it->second;
    const std::string base = copyBase(id);
    if (auto it = inTemplates_.find(base); !base.empty() && it != inTemplates_.end()) out.insert(it->second.begin(), it->second.end());
    return out;
}

// ---- Checking values against the catalog ----------------------------------------------------

CatalogContext::CatalogContext(std::shared_ptr<const Registry> registry, const SceneCatalog& catalog)
    : app_(std::make_unique<App>(std::move(registry))), catalog_(catalog)
{
    // Stand-ins are never woken: nothing of them runs.
    app_->suspendActivation();
}

// Defined here because the header only declares App, and unique_ptr needs the complete type to
// delete it.
CatalogContext::~CatalogContext() = default;

GameObject* CatalogContext::findObject(std::string_view id)
{
    if (!catalog_.knowsObject(id)) return nullptr;
    if (auto it = standIns_.find(id); it != standIns_.end()) return it->second;
    GameObject* o = app_->createObject(std::string(id));
    for (const std::string& type : catalog_.componentsOf(id))
        if (const TypeInfo* info = app_->registry().find(type)) o->addComponent(info->create());
    standIns_.emplace(std::string(id), o);
    return o;
}

TemplateRef CatalogContext::findTemplate(std::string_view id)
{
    if (!catalog_.knowsTemplate(id)) return nullptr;
    auto t = std::make_shared<Template>();
    // Only the id is filled in, and each call makes a new Template, so pointers from two lookups
    // of one id differ.
    t->id = std::string(id);
    return t;
}

ClipRef CatalogContext::findClip(std::string_view name)
{
    if (!catalog_.knowsClip(name)) return nullptr;
    return std::make_shared<const AudioClip>(AudioClip{std::string(name), 1.0f});
}

SpriteRef CatalogContext::findSprite(std::string_view name)
{
    if (!catalog_.knowsSprite(name)) return nullptr;
    return std::make_shared<const Sprite>(Sprite{std::string(name)});
}

const Registry& CatalogContext::registry() { return app_->registry(); }

Component* CatalogContext::scratchComponent(const TypeInfo& type)
{
    // One object, made on first use, holds the scratch components. It stays out of standIns_, so
    // findObject can't return it for a scene id "scratch".
    if (!scratch_) scratch_ = app_->createObject("scratch");
    return scratch_->addComponent(type.create());
}

} // namespace dt
