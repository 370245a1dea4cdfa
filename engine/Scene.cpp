/*
 * Resolves ids through the scene's table; an id never registered gives null.
 */
#include "engine/Scene.h"

#include "engine/App.h"

namespace dt {

Scene::~Scene() = default;

GameObject* Scene::findById(std::string_view id) const
{
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second.get();
}

} // namespace dt
