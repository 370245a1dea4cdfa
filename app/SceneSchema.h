#pragma once

#include "engine/Registry.h"

namespace dt {

// The JSON Schema of scene files (scenes/scene.schema.json), from the registry: every component
// with its fields, so that an editor completes them and marks a wrong one while a designer types.
// The loader stays the judge; the schema refuses what it can see without the scene's ids.
Json sceneSchema(const Registry& registry);
// The schema as its file holds it: indented, one newline at the end.
std::string sceneSchemaText(const Registry& registry);

} // namespace dt
