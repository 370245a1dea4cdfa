/*
 * Finds component types and their fields, ops and routines by name, converts scene JSON to typed
 * values and back, and fits loosely typed arguments to the kind a call wants. The loaders share
 * one contract: they return true on success, or report the place and reason through the context
 * and return false. Records are handled by walking their field table and passing each field to its
 * own load, read or dump, so nested values build up their place as a path. Arguments have two
 * routes, a strict conversion that can refuse and lenient getters that fall back to a default.
 */
#include "engine/Registry.h"

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

#include <cassert>
#include <climits>
#include <cmath>

namespace dt {

// For messages: an object without an id goes by its name, and a null pointer gives "null".
std::string displayId(const GameObject* o)
{
    if (!o) return "null";
    return o->id().empty() ? o->name() : o->id();
}

// A linear search that gives null for an unknown name. The result points into fields, so don't
// hold it across a change to that list; the same goes for the other lookups by name below.
const FieldInfo* TypeInfo::field(std::string_view n) const
{
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const
{
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

const RoutineInfo* TypeInfo::routine(std::string_view n) const
{
    for (const auto& r : routines)
        if (r.name == n) return &r;
    return nullptr;
}

const FieldInfo* RecordInfo::field(std::string_view n) const
{
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const TypeInfo* Registry::find(std::string_view name) const
{
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// Goes by the C++ type instead of the registered name, for callers that have a type and no text.
const TypeInfo* Registry::find(std::type_index type) const
{
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

TypeInfo& Registry::insert(std::unique_ptr<TypeInfo> info)
{
    // Both checks are asserts and disappear in a build with NDEBUG. A second type of the same name
    // would then be stored but not found by name, as find() stops at the first.
    assert(!find(info->name) && "component type registered twice");
    // These keys name the component itself in a scene file.
    assert(!info->field("type") && !info->field("enabled") && "a field may not be called type or enabled");
    types_.push_back(std::move(info));
    // The info lives on the heap behind its pointer, so this reference stays good when types_
    // grows.
    return *types_.back();
}

namespace codec {

// Worded with its article to fit after "got " in the loaders' messages.
std::string jsonTypeName(const Json& j)
{
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "a value";
    }
}

bool finite(double v) { return std::isfinite(v); }

// The schema of a list with min to max numbers: numbers(3, 4) accepts three or four. The JSON
// library reads a braced list of pairs that start with a string as an object, hence the doubled
// braces around the item type.
Json numbers(int min, int max)
{
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", min}, {"maxItems", max}};
}

Json nameOrNull(const std::string& description)
{
    return {{"type", Json::array({"string", "null"})}, {"description", description}};
}

Json recordSchema(const RecordInfo& info)
{
    Json properties = Json::object();
    // Read-only fields are left out, and since additional properties are forbidden, the schema
    // rejects a description that sets one.
    for (const auto& f : info.fields)
        if (!f.readOnly) properties[f.name] = f.schema;
    return {{"type", "object"}, {"title", info.name}, {"properties", properties}, {"additionalProperties", false}};
}

bool Codec<int>::load(int& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (j.is_number_integer()) {
        auto n = j.get<long long>();
        // The comma operator reports the error and then yields false, which keeps each failure to
        // one statement; the other loaders do the same.
        if (n < INT_MIN || n > INT_MAX) return ctx.error(where, "integer out of range"), false;
        v = static_cast<int>(n);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // A float without a fraction counts as an integer: 3.0 loads as 3, while 3.5 is refused.
        // The range is tested before the cast, because casting a double that doesn't fit an int is
        // undefined.
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) {
            v = static_cast<int>(d);
            return true;
        }
        return ctx.error(where, "expected an integer, got " + jsonExcerpt(j)), false;
    }
    return ctx.error(where, "expected an integer, got " + jsonTypeName(j)), false;
}

bool Codec<float>::load(float& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (!j.is_number()) return ctx.error(where, "expected a number, got " + jsonTypeName(j)), false;
    double d = j.get<double>();
    // The limit lies just below the largest float and is tested on the double, so 1e39 is reported
    // instead of turning into infinity.
    if (!std::isfinite(d) || std::abs(d) > 3.4e38) return ctx.error(where, "number out of range"), false;
    v = static_cast<float>(d);
    return true;
}

// Writes each component as soon as it passes, so [1, 2, "x"] returns false with the first two
// already stored. Don't rely on out after a failure.
bool readVec3(Vec3& out, const Json& j)
{
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        double d = j[i].get<double>();
        if (!std::isfinite(d) || std::abs(d) > 3.4e38) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool Codec<Vec3>::load(Vec3& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (!readVec3(v, j)) return ctx.error(where, "expected three finite numbers [x, y, z], got " + jsonExcerpt(j)), false;
    return true;
}

bool Codec<Vec2>::load(Vec2& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    // Both numbers are tested before v is written, so a failure leaves v as it was.
    auto inRange = [](const Json& x) { return x.is_number() && std::isfinite(x.get<double>()) && std::abs(x.get<double>()) <= 3.4e38; };
    if (!j.is_array() || j.size() != 2 || !inRange(j[0]) || !inRange(j[1]))
        return ctx.error(where, "expected two finite numbers [x, y], got " + jsonExcerpt(j)), false;
    v = Vec2(j[0].get<float>(), j[1].get<float>());
    return true;
}

bool Codec<Color>::load(Color& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return ctx.error(where, "expected a colour [r, g, b] or [r, g, b, a], got " + jsonExcerpt(j)), false;
    // Alpha starts at 1 and stays so when only three numbers are given: [1, 0, 0] loads as 1, 0,
    // 0, 1. Components aren't clamped, so values above 1 or below 0 pass through. v is set only
    // once all are read.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number() || !std::isfinite(j[i].get<double>()) || std::abs(j[i].get<double>()) > 3.4e38)
            return ctx.error(where, "colour components must be numbers"), false;
        c[i] = j[i].get<float>();
    }
    v = Color{c[0], c[1], c[2], c[3]};
    return true;
}

Value Codec<Color>::read(const Color& v)
{
    // Alpha is included even when the scene gave only three components.
    return Value::ofText(formatNumber(v.r) + " " + formatNumber(v.g) + " " + formatNumber(v.b) + " " + formatNumber(v.a));
}

bool Codec<ClipRef>::load(ClipRef& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    // JSON null is a valid value that clears the reference, as it does for sprites, templates and
    // objects.
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.error(where, "expected a clip name, got " + jsonTypeName(j)), false;
    // The lookup's result is stored before it is tested, so an unknown name leaves v empty as well
    // as returning false.
    v = ctx.findClip(j.get<std::string>());
    if (!v) return ctx.error(where, "no clip \"" + j.get<std::string>() + "\" in the scene's assets"), false;
    return true;
}

bool Codec<SpriteRef>::load(SpriteRef& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.error(where, "expected a sprite name, got " + jsonTypeName(j)), false;
    v = ctx.findSprite(j.get<std::string>());
    if (!v) return ctx.error(where, "no sprite \"" + j.get<std::string>() + "\" in the scene's assets"), false;
    return true;
}

bool Codec<TemplateRef>::load(TemplateRef& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.error(where, "expected a template id, got " + jsonTypeName(j)), false;
    // Finds the template through the context, so its id must be known there by the time this field
    // loads.
    v = ctx.findTemplate(j.get<std::string>());
    if (!v) return ctx.error(where, "no template with id \"" + j.get<std::string>() + "\""), false;
    return true;
}

Value Codec<TemplateRef>::read(const TemplateRef& v) { return Value::ofReference(v ? v->id : "null"); }
// The inverse of load: an id is written as a string and an empty reference as null, and both load
// back to the same thing.
Json Codec<TemplateRef>::dump(const TemplateRef& v) { return v ? Json(v->id) : Json(nullptr); }

bool loadObjectRef(Ref<GameObject>& out, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.error(where, "expected an object id, got " + jsonTypeName(j)), false;
    // The lookup goes to a local first, so an unknown id leaves out with its old value.
    GameObject* o = ctx.findObject(j.get<std::string>());
    if (!o) return ctx.error(where, "no object with id \"" + j.get<std::string>() + "\""), false;
    out = o;
    return true;
}

// Gives the first component, in the object's own order, that matches accepts. Destroyed ones are
// skipped because they stay on the object until the next sweep, and a null object gives null.
Component* componentOn(GameObject* o, bool (*matches)(Component*))
{
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (!c->isDestroyed() && matches(c.get())) return c.get();
    return nullptr;
}

// owner must point to a record of the type that info describes, since its type is lost in the void
// pointer. Fields that j doesn't mention keep their values, and those that load well are stored
// even if another fails and the result is false.
bool loadRecordFields(const RecordInfo& info, void* owner, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (!j.is_object()) return ctx.error(where, "expected an object for " + info.name + ", got " + jsonTypeName(j)), false;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info.field(it.key());
        if (!f) {
            // The place grows by the key: "speed" inside "a/b" is reported at "a/b/speed". The
            // loop goes on afterwards, so one load reports every bad key.
            ctx.error(where + "/" + it.key(), "unknown field \"" + it.key() + "\" of " + info.name);
            ok = false;
            continue;
        }
        // The load stands before "&& ok" on purpose: the other way round, short-circuiting would
        // skip the remaining fields after the first failure.
        ok = f->load(owner, it.value(), ctx, where + "/" + it.key()) && ok;
    }
    return ok;
}

// With fields a and b that read as 1 and 2 this gives "{a: 1, b: 2}"; a record without fields
// gives "{}".
Value readRecord(const RecordInfo& info, const void* owner)
{
    std::string s = "{";
    bool first = true;
    for (const auto& f : info.fields) {
        s += (first ? "" : ", ") + f.name + ": " + f.read(owner).text;
        first = false;
    }
    return Value::ofText(s + "}");
}

Json dumpRecord(const RecordInfo& info, const void* owner)
{
    Json j = Json::object();
    // Read-only fields are dumped too, although recordSchema() leaves them out.
    for (const auto& f : info.fields) j[f.name] = f.dump(owner);
    return j;
}

} // namespace codec

// ---- Arguments ---------------------------------------------------------------------------

int ArgTraits<int>::get(const Arg& a)
{
    if (auto* i = std::get_if<int>(&a)) return *i;
    // Cuts the fraction off towards zero, so 2.7 gives 2 and -2.7 gives -2, where convertArg()
    // would refuse both.
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    return 0;
}

float ArgTraits<float>::get(const Arg& a)
{
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    // A bool ends up here as well and gives 0, unlike in the int version.
    return 0.0f;
}

bool ArgTraits<bool>::get(const Arg& a)
{
    if (auto* b = std::get_if<bool>(&a)) return *b;
    // Any int but 0 counts as true here; convertArg() accepts only 0 and 1.
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    return false;
}

std::string ArgTraits<std::string>::get(const Arg& a)
{
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
}

GameObject* ArgTraits<GameObject*>::get(const Arg& a)
{
    // The argument holds a Ref, so an object destroyed since the argument was made comes out as
    // null.
    if (auto* r = std::get_if<Ref<GameObject>>(&a)) return r->get();
    return nullptr;
}

// Converts only where nothing is lost and returns false otherwise, leaving out untouched. An empty
// argument becomes the zero value of the wanted kind: 0, false, an empty string or an empty
// reference.
bool convertArg(const Arg& in, ArgKind want, Arg& out)
{
    switch (want) {
    case ArgKind::None:
        out = std::monostate{};
        return true;   // extra arguments are ignored, as a message would
    case ArgKind::Int:
        if (auto* i = std::get_if<int>(&in)) return out = *i, true;
        // Only a whole float passes: 2.0 becomes 2, and 2.5 is refused.
        if (auto* f = std::get_if<float>(&in); f && *f == std::floor(*f)) return out = static_cast<int>(*f), true;
        if (std::holds_alternative<std::monostate>(in)) return out = 0, true;
        return false;
    case ArgKind::Float:
        if (auto* f = std::get_if<float>(&in)) return out = *f, true;
        if (auto* i = std::get_if<int>(&in)) return out = static_cast<float>(*i), true;
        if (std::holds_alternative<std::monostate>(in)) return out = 0.0f, true;
        return false;
    case ArgKind::Bool:
        if (auto* b = std::get_if<bool>(&in)) return out = *b, true;
        // An int stands for a bool only as 0 or 1, so 2 is refused.
        if (auto* i = std::get_if<int>(&in); i && (*i == 0 || *i == 1)) return out = (*i == 1), true;
        if (std::holds_alternative<std::monostate>(in)) return out = false, true;
        return false;
    case ArgKind::String:
        if (auto* s = std::get_if<std::string>(&in)) return out = *s, true;
        if (std::holds_alternative<std::monostate>(in)) return out = std::string(), true;
        return false;
    case ArgKind::Object:
        // The reference is passed on even if its object is gone; the getter then gives null.
        if (auto* r = std::get_if<Ref<GameObject>>(&in)) return out = *r, true;
        if (std::holds_alternative<std::monostate>(in)) return out = Ref<GameObject>(), true;
        return false;
    }
    // Reached only by a kind that has no case above.
    return false;
}

} // namespace dt
