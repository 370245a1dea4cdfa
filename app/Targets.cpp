/*
 * Reads and writes values of a running game by target and dotted path, such as an object id with
 * "Transform.position". The check functions need only the registry, so a path can be refused
 * before there is a scene; readTarget and applySet then work on the live app. Setting goes in
 * order: checkSetPath resolves the path into a SetPath, setValueJson turns the words into JSON in
 * the form that path wants, checkSetValue tests it, and applySet writes it. The check, convert and
 * apply functions return the reason for a failure, or nothing on success. Field loads report
 * through a CollectingContext, whose text is taken and cleared for that reason.
 */
#include "app/Targets.h"

#include "app/Words.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dt {

// Only stores the problem; nothing is printed or thrown. "bad" with no place, then "unknown id" at
// "target", reads "bad; target: unknown id".
void CollectingContext::error(const std::string& where, const std::string& reason)
{
    if (!errors_.empty()) errors_ += "; ";
    errors_ += where.empty() ? reason : where + ": " + reason;
}

// The exchange leaves an empty string behind, so the next value's message does not repeat this
// one's problems.
std::string CollectingContext::takeErrors() { return std::exchange(errors_, {}); }

GameObject* LiveValues::findObject(std::string_view id)
{
    // An object marked destroyed counts as missing, so a value written now cannot point at one
    // that is on its way out. readTarget treats such objects the same way.
    GameObject* o = app_.findById(id);
    return o && !o->isDestroyed() ? o : nullptr;
}
// Without a loaded scene these three lookups find nothing, where calling into the scene would
// follow a null pointer.
TemplateRef LiveValues::findTemplate(std::string_view id) { return app_.scene() ? app_.scene()->findTemplate(id) : nullptr; }
ClipRef LiveValues::findClip(std::string_view name) { return app_.scene() ? app_.scene()->findClip(name) : nullptr; }
SpriteRef LiveValues::findSprite(std::string_view name) { return app_.scene() ? app_.scene()->findSprite(name) : nullptr; }
const Registry& LiveValues::registry() { return app_.registry(); }

namespace {

// A path with the form of its value, so that one table serves both the lookup and the list of
// known names in an error.
struct NamedShape {
    std::string_view name;
    ValueShape shape;
};

// What every object can be asked, besides its components.
constexpr NamedShape kObjectPaths[] = {
    {"active", ValueShape::Bool}, {"activeInHierarchy", ValueShape::Bool}, {"exists", ValueShape::Bool},
    {"name", ValueShape::Any},    {"tag", ValueShape::Any},                {"layer", ValueShape::Number},
};
// Without shapes, since checkReadPath gives each of these Vector. A name added here needs its
// branch in readTarget and its entry in checkSetPath's table.
constexpr std::string_view kTransformPaths[] = {"position", "localPosition", "rotation", "localScale"};
constexpr NamedShape kAppPaths[] = {{"timeScale", ValueShape::Number}, {"scene", ValueShape::Number}, {"time", ValueShape::Number}};

// Joins the names for an error message, as "timeScale, scene, time". It takes both kinds of table:
// shaped entries give their name, plain ones are the name.
template <class List>
std::string namesOf(const List& list)
{
    std::string s;
    for (const auto& e : list) {
        std::string_view n;
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, NamedShape>) n = e.name;
        else n = e;
        s += (s.empty() ? "" : ", ") + std::string(n);
    }
    return s;
}


// "Component.member" → {"Component", "member"}; empty halves when there is no dot.
std::pair<std::string_view, std::string_view> splitPath(std::string_view path)
{
    // Only the first dot splits, so "Animator.a.b" gives the member "a.b". A path such as ".x" or
    // "X." leaves one half empty, which both check functions refuse.
    const auto dot = path.find('.');
    if (dot == std::string_view::npos) return {{}, {}};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

// Maps the registry's type name to the form a reader can expect. "float, read-only" is cut at the
// comma to "float" and gives Number; a type not named here gives Any, which promises nothing about
// the value.
ValueShape shapeOf(const FieldInfo& f)
{
    std::string_view t = f.typeName;
    if (auto comma = t.find(','); comma != std::string_view::npos) t = t.substr(0, comma);   // ", read-only"
    if (t == "int" || t == "float") return ValueShape::Number;
    if (t == "bool") return ValueShape::Bool;
    if (t == "vec3") return ValueShape::Vector;
    return ValueShape::Any;
}

// The registry marks read-only fields by this suffix on the type name. Reading ignores it through
// shapeOf's cut, while checkSetPath refuses the field.
bool readOnly(const FieldInfo& f) { return f.typeName.ends_with(", read-only"); }

} // namespace

// Tries prefs, then app, then the paths of an object, in the same order as readTarget; the two
// must agree, or a path accepted here would read as nothing. An object id is not looked up, since
// no scene is given. The shape starts as Any and is narrowed only where the path settles it.
std::optional<std::string> checkReadPath(const Registry& registry, std::string_view target, std::string_view path,
                                         ValueShape& shape)
{
    shape = ValueShape::Any;
    if (target == kPrefsTarget) {
        if (path.empty()) return "prefs needs a key";
        // Any key that is not empty passes, as a setting may first be written during the run.
        // readTarget reads settings as whole numbers, hence Number.
        shape = ValueShape::Number;
        return std::nullopt;
    }
    if (target == kAppTarget) {
        for (const auto& p : kAppPaths)
            if (p.name == path) {
                shape = p.shape;
                return std::nullopt;
            }
        return "unknown path " + inQuotes(path) + " of app (known: " + namesOf(kAppPaths) + ")";
    }
    // These names have no dot, so they must be matched before the split, which would refuse them.
    for (const auto& p : kObjectPaths)
        if (p.name == path) {
            shape = p.shape;
            return std::nullopt;
        }
    auto [component, member] = splitPath(path);
    if (component.empty() || member.empty())
        return "unknown path " + inQuotes(path) + " (known: " + namesOf(kObjectPaths) + ", Transform.…, <Component>.enabled, <Component>.<field>)";
    // Transform is answered from its own table and never reaches the registry lookup below.
    if (component == "Transform") {
        if (std::find(std::begin(kTransformPaths), std::end(kTransformPaths), member) == std::end(kTransformPaths))
            return "unknown path " + inQuotes(path) + " (Transform has " + namesOf(kTransformPaths) + ")";
        shape = ValueShape::Vector;
        return std::nullopt;
    }
    const TypeInfo* type = registry.find(component);
    if (!type) return "unknown component " + inQuotes(component);
    // Tested before the type's fields, so "enabled" means the component's switch whatever fields
    // the type has. readTarget and checkSetPath keep this order.
    if (member == "enabled") {
        shape = ValueShape::Bool;
        return std::nullopt;
    }
    if (const FieldInfo* f = type->field(member)) {
        shape = shapeOf(*f);
        return std::nullopt;
    }
    // An animator's parameters are the scene's own data, read by name.
    if (component == Animator::kTypeName) return std::nullopt;
    return "unknown field " + inQuotes(member) + " of " + std::string(component);
}

// Nothing means there is no value to read now, which is different from a value of zero or false.
// The answer depends on the moment of the call: the same path may read as nothing before an object
// exists and give a value later.
std::optional<Value> readTarget(App& app, std::string_view target, std::string_view path)
{
    if (target == kPrefsTarget) {
        // Asked first, because getInt's fallback of 0 would make a missing key look like a stored
        // 0.
        if (!app.prefs().hasKey(path)) return std::nullopt;
        return Value::ofNumber(app.prefs().getInt(path, 0));
    }
    if (target == kAppTarget) {
        if (path == "timeScale") return Value::ofNumber(app.time().timeScale());
        if (path == "scene") return Value::ofNumber(app.sceneIndex());
        // To the microsecond, as the trace's times: the clock is a sum of frame lengths.
        if (path == "time") return Value::ofNumber(std::round(app.time().time() * 1e6) / 1e6);
        return std::nullopt;
    }
    GameObject* o = app.findById(target);
    if (o && o->isDestroyed()) o = nullptr;
    // Answered before the test for a missing object: this is the one object path for which a
    // missing object has a value, false.
    if (path == "exists") return Value::ofBool(o != nullptr);
    if (!o) return std::nullopt;
    if (path == "active") return Value::ofBool(o->activeSelf());
    if (path == "activeInHierarchy") return Value::ofBool(o->activeInHierarchy());
    if (path == "name") return Value::ofText(o->name());
    if (path == "tag") return Value::ofText(o->tag());
    if (path == "layer") return Value::ofNumber(o->layer());
    auto [component, member] = splitPath(path);
    if (component == "Transform") {
        const Transform& t = o->transform();
        if (member == "position") return Value::ofVector(t.position());
        if (member == "localPosition") return Value::ofVector(t.localPosition);
        // Given as angles, three numbers like the other Transform paths, and written back through
        // setEulerAngles in applySet.
        if (member == "rotation") return Value::ofVector(t.eulerAngles());
        if (member == "localScale") return Value::ofVector(t.localScale);
        return std::nullopt;
    }
    Component* c = o->getComponent(component);
    // Without type info there is no table of fields to search, so the component reads as missing,
    // its "enabled" included.
    if (!c || !c->typeInfo()) return std::nullopt;
    if (member == "enabled") return Value::ofBool(c->enabled());
    const TypeInfo& type = *c->typeInfo();
    // A declared field wins over an animator parameter of the same name. The type info turns the
    // component pointer into the pointer that the field's reader expects.
    if (const FieldInfo* f = type.field(member)) return f->read(type.selfConst(c));
    if (auto* animator = dynamic_cast<Animator*>(c)) return animator->readParameter(member);
    return std::nullopt;
}

// ---- set -------------------------------------------------------------------------------------

std::optional<std::string> checkSetPath(const Registry& registry, std::string_view path, SetPath& out)
{
    using K = SetPath::Kind;
    // Whole paths are compared here, the Transform ones included. A Transform path that gets past
    // this table therefore has an unknown member, and the branch further down only has to word the
    // error.
    static constexpr std::pair<std::string_view, K> kPlain[] = {
        {"active", K::Active}, {"name", K::Name}, {"tag", K::Tag}, {"layer", K::Layer},
        {"Transform.position", K::Position}, {"Transform.localPosition", K::LocalPosition},
        {"Transform.rotation", K::Rotation}, {"Transform.localScale", K::LocalScale},
    };
    // Clears what an earlier path left, so that no old type or field lingers. The result is meant
    // for use only when the function returns nothing.
    out = SetPath{};
    for (const auto& [name, kind] : kPlain)
        if (name == path) {
            out.kind = kind;
            return std::nullopt;
        }
    if (path == "exists" || path == "activeInHierarchy") return inQuotes(path) + " cannot be set (set \"active\" instead)";
    auto [component, member] = splitPath(path);
    if (component.empty() || member.empty())
        return "unknown path " + inQuotes(path) + " for set (known: active, name, tag, layer, Transform.…, <Component>.enabled, <Component>.<field>)";
    if (component == "Transform")
        return "unknown path " + inQuotes(path) + " (Transform has " + namesOf(kTransformPaths) + ")";
    // Kept for "enabled" as well as for fields, because applySet finds the component by this
    // type's name.
    out.type = registry.find(component);
    if (!out.type) return "unknown component " + inQuotes(component);
    if (member == "enabled") {
        out.kind = K::Enabled;
        return std::nullopt;
    }
    out.field = out.type->field(member);
    if (!out.field) return "unknown field " + inQuotes(member) + " of " + std::string(component);
    // Refused here, once, since neither checkSetValue nor applySet asks again whether a field may
    // be written.
    if (readOnly(*out.field)) return std::string(component) + "." + std::string(member) + " is read-only";
    out.kind = K::Field;
    return std::nullopt;
}

// Needs a path that checkSetPath accepted, as it looks at the kind and, for a field, at its type.
// The same words can give different JSON: 007 stays the text "007" for a name, but becomes the
// number 7 for an int field.
std::optional<std::string> setValueJson(const SetPath& path, std::string_view words, Json& out)
{
    using K = SetPath::Kind;
    words = trim(words);
    // Tested before the quotes come off, so an empty text can still be set by writing two quotes.
    if (words.empty()) return "set needs a value";
    const bool text = path.kind == K::Name || path.kind == K::Tag || (path.kind == K::Field && path.field->typeName == "string");
    if (text) {
        out = unquote(words);
        return std::nullopt;
    }
    return wordsToJson(words, out);
}

// Tests the value without touching a live object. Only a field path uses scratch and ctx, and it
// needs both.
std::optional<std::string> checkSetValue(const SetPath& path, const Json& value, CollectingContext& ctx, Component* scratch)
{
    using K = SetPath::Kind;
    switch (path.kind) {
    case K::Position:
    case K::LocalPosition:
    case K::Rotation:
    case K::LocalScale: {
        Vec3 v;
        if (!codec::readVec3(v, value)) return "expected three numbers x y z, got " + jsonExcerpt(value);
        return std::nullopt;
    }
    case K::Active:
    case K::Enabled:
        if (!value.is_boolean()) return "expected true or false, got " + jsonExcerpt(value);
        return std::nullopt;
    // Nothing to test: setValueJson turns the words of these paths into a JSON string whatever
    // they are.
    case K::Name:
    case K::Tag: return std::nullopt;
    case K::Layer:
        // The number must be a JSON integer: 31 passes, while 32 and 3.0 are refused. A name
        // passes as it is, because only applySet has the app that resolves it.
        if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= 31) return std::nullopt;
        if (value.is_string()) return std::nullopt;
        return "expected a layer number 0 to 31 or a layer name, got " + jsonExcerpt(value);
    case K::Field:
        // The field's own loader is the test: it writes into the scratch component and reports
        // through ctx, whose text becomes the reason.
        if (!path.field->load(path.type->self(scratch), value, ctx, "")) return ctx.takeErrors();
        return std::nullopt;
    }
    return std::nullopt;
}

// Tests most values again, as this call may come with a value that did not go through
// checkSetValue. The kind picks the branch, and only Enabled and Field look for a component.
std::optional<std::string> applySet(GameObject& object, const SetPath& path, const Json& value, CollectingContext& ctx,
                                    Component* component)
{
    using K = SetPath::Kind;
    Transform& t = object.transform();
    Vec3 v(0);
    switch (path.kind) {
    case K::Position:
    case K::LocalPosition:
    case K::Rotation:
    case K::LocalScale:
        // Read into a local first, so a value that does not fit leaves the transform as it was.
        if (!codec::readVec3(v, value)) return "expected three numbers x y z, got " + jsonExcerpt(value);
        if (path.kind == K::Position) t.setPosition(v);
        else if (path.kind == K::LocalPosition) t.localPosition = v;
        else if (path.kind == K::Rotation) t.setEulerAngles(v);
        else t.localScale = v;
        return std::nullopt;
    case K::Active:
        if (!value.is_boolean()) return "expected true or false, got " + jsonExcerpt(value);
        object.setActive(value.get<bool>());
        return std::nullopt;
    case K::Name:
        // Name and tag rely on the JSON string that setValueJson makes for them, as get throws on
        // another type.
        object.setName(value.get<std::string>());
        return std::nullopt;
    case K::Tag:
        object.setTag(value.get<std::string>());
        return std::nullopt;
    case K::Layer: {
        // A layer name becomes a number only here, where the object leads to its app. The range
        // test covers both forms and comes before the object is changed.
        int layer = value.is_string() ? object.app().layerNamed(value.get<std::string>()) : value.get<int>();
        if (layer < 0 || layer > 31) return "too many layer names: there are 32 layers, 0 to 31";
        object.setLayer(layer);
        return std::nullopt;
    }
    case K::Enabled:
    case K::Field: {
        // A given component matters when an object has several of one type: the lookup by name
        // would not tell them apart.
        Component* c = component ? component : object.getComponent(path.type->name);
        if (!c) return "object " + inQuotes(displayId(&object)) + " has no " + path.type->name;
        if (path.kind == K::Enabled) {
            if (!value.is_boolean()) return "expected true or false, got " + jsonExcerpt(value);
            c->setEnabled(value.get<bool>());
            return std::nullopt;
        }
        if (!path.field->load(path.type->self(c), value, ctx, "")) return ctx.takeErrors();
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace dt
