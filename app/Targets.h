#pragma once

#include "engine/Registry.h"
#include "engine/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace dt {

class App;
class GameObject;

// A field context that keeps the problems it hears, for a message of its caller's.
class CollectingContext : public FieldContext {
public:
    void error(const std::string& where, const std::string& reason) override;
    // The problems heard since the last call, joined with "; ", and cleared.
    std::string takeErrors();

private:
    std::string errors_;
};

// A field context for values written while running (`set`, the inspector): ids, templates and
// assets of the scene loaded now.
class LiveValues : public CollectingContext {
public:
    explicit LiveValues(App& app) : app_(app) {}
    GameObject* findObject(std::string_view id) override;
    TemplateRef findTemplate(std::string_view id) override;
    ClipRef findClip(std::string_view name) override;
    SpriteRef findSprite(std::string_view name) override;
    const Registry& registry() override;

private:
    App& app_;
};

// What `print`, `expect` and `set` name: an object id with a path, the target "app" with
// timeScale, scene or time, or the target "prefs" with a settings key.
inline constexpr std::string_view kAppTarget = "app";
inline constexpr std::string_view kPrefsTarget = "prefs";

// The form a path's value takes, so that an expected value can be checked before the run.
enum class ValueShape { Any, Number, Vector, Bool };

// Checks a path that print and expect read; the reason it cannot be read, or nothing.
std::optional<std::string> checkReadPath(const Registry& registry, std::string_view target, std::string_view path,
                                         ValueShape& shape);
// Reads a path now; nothing when its target or component is missing.
std::optional<Value> readTarget(App& app, std::string_view target, std::string_view path);

// What `set` writes on an object. The field, for a path that names a component's field.
struct SetPath {
    enum class Kind { Position, LocalPosition, Rotation, LocalScale, Active, Name, Tag, Layer, Enabled, Field };
    Kind kind = Kind::Field;
    const TypeInfo* type = nullptr;
    const FieldInfo* field = nullptr;
};
// Checks a path that set writes; the reason it cannot be set, or nothing.
std::optional<std::string> checkSetPath(const Registry& registry, std::string_view path, SetPath& out);
// The value words as the path takes them (text paths take the words as they are).
std::optional<std::string> setValueJson(const SetPath& path, std::string_view words, Json& out);
// Checks the value against the path's type; ids, templates and assets resolve through `ctx`.
// `scratch` is a fresh component of the path's type (for a field), loaded to see that it fits.
std::optional<std::string> checkSetValue(const SetPath& path, const Json& value, CollectingContext& ctx, Component* scratch);
// Writes the value on the object; the reason when it does not fit now. A component's path writes
// on `component` when given (one of the object's, of the path's type), else on the first of its type.
std::optional<std::string> applySet(GameObject& object, const SetPath& path, const Json& value, CollectingContext& ctx,
                                    Component* component = nullptr);

} // namespace dt
