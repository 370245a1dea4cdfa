#pragma once

#include "engine/Assets.h"
#include "engine/JsonText.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Value.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace dt {

using Json = nlohmann::json;

class Component;
class GameObject;
template <class C>
constexpr std::uint8_t hooksOf();
class Registry;
class Scene;
struct Template;
using TemplateRef = std::shared_ptr<const Template>;

// What a field codec needs from its surroundings: the scene's ids, templates and assets, and a
// place to report problems. `where` is a JSON pointer into the file being read.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual GameObject* findObject(std::string_view id) = 0;
    virtual TemplateRef findTemplate(std::string_view id) = 0;
    virtual ClipRef findClip(std::string_view name) = 0;
    virtual SpriteRef findSprite(std::string_view name) = 0;
    virtual const Registry& registry() = 0;
    virtual void error(const std::string& where, const std::string& reason) = 0;
};

// How other code names an object in prints: its id, or its name when it has none.
std::string displayId(const GameObject* o);

// ---------------------------------------------------------------------------------------------
// Enumerations: a type opts in with a free function `enumNames(E)` returning the value names.
// A number that names no value still loads as it is.
template <class E>
struct EnumName {
    E value;
    const char* name;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) };
};

// Records: plain data with `static void describeRecord(RecordBuilder<R>&)`.
template <class R>
class RecordBuilder;
template <class R>
concept Record = requires(RecordBuilder<R>& b) { R::describeRecord(b); };

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    Json defaultValue;
    Json schema;             // what a scene file may write for it (JSON Schema)
    bool readOnly = false;   // read by print and expect, never set by a scene
    // `owner` is the concrete object: the component's own class, or the record.
    std::function<bool(void* owner, const Json&, FieldContext&, const std::string& where)> load;
    std::function<Value(const void* owner)> read;
    std::function<Json(const void* owner)> dump;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
};

struct RoutineInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<Routine(Component&, const Arg&)> make;
};

struct TypeInfo {
    std::string name;
    std::string summary;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> self;
    std::function<const void*(const Component*)> selfConst;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<RoutineInfo> routines;
    // The frame phases whose hooks this type overrides (a HookSet of Component.h).
    std::uint8_t hooks = 0;
    // A script of the game or of a platform package it drives, as opposed to an engine part
    // (bodies, colliders, renderers, audio, animators, widgets).
    bool script = false;
    // Checks a component once its fields are loaded (sizes that must be positive …); returns the
    // reasons it cannot be used, each with the field it concerns ("" for the whole component).
    std::function<std::vector<std::pair<std::string, std::string>>(const Component&)> validate;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    const RoutineInfo* routine(std::string_view n) const;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view n) const;
};

// ---------------------------------------------------------------------------------------------
// Field codecs: read a value from scene JSON, show it for print and expect, dump it as JSON.
namespace codec {

std::string jsonTypeName(const Json& j);
bool readVec3(Vec3& out, const Json& j);
bool finite(double v);

// JSON Schema pieces shared by the codecs: a list of min to max numbers; a name or null.
Json numbers(int min, int max);
Json nameOrNull(const std::string& description);
Json recordSchema(const RecordInfo& info);

template <class T>
struct Codec;

template <>
struct Codec<bool> {
    static std::string typeName() { return "bool"; }
    static Json schema() { return {{"type", "boolean"}}; }
    static bool load(bool& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        if (!j.is_boolean()) return ctx.error(where, "expected a bool, got " + jsonTypeName(j)), false;
        v = j.get<bool>();
        return true;
    }
    static Value read(const bool& v) { return Value::ofBool(v); }
    static Json dump(const bool& v) { return v; }
};

template <>
struct Codec<int> {
    static std::string typeName() { return "int"; }
    static Json schema() { return {{"type", "integer"}}; }
    static bool load(int& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const int& v) { return Value::ofNumber(v); }
    static Json dump(const int& v) { return v; }
};

template <>
struct Codec<float> {
    static std::string typeName() { return "float"; }
    static Json schema() { return {{"type", "number"}}; }
    static bool load(float& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const float& v) { return Value::ofFloat(v); }
    static Json dump(const float& v) { return v; }
};

template <>
struct Codec<double> {
    static std::string typeName() { return "float"; }
    static Json schema() { return {{"type", "number"}}; }
    static bool load(double& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        float f = 0;
        if (!Codec<float>::load(f, j, ctx, where)) return false;
        v = j.get<double>();
        return true;
    }
    static Value read(const double& v) { return Value::ofNumber(v); }
    static Json dump(const double& v) { return v; }
};

template <>
struct Codec<std::string> {
    static std::string typeName() { return "string"; }
    static Json schema() { return {{"type", "string"}}; }
    static bool load(std::string& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        if (!j.is_string()) return ctx.error(where, "expected a string, got " + jsonTypeName(j)), false;
        v = j.get<std::string>();
        return true;
    }
    static Value read(const std::string& v) { return Value::ofText(v); }
    static Json dump(const std::string& v) { return v; }
};

template <>
struct Codec<Vec3> {
    static std::string typeName() { return "vec3"; }
    static Json schema() { return numbers(3, 3); }
    static bool load(Vec3& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const Vec3& v) { return Value::ofVector(v); }
    static Json dump(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct Codec<Vec2> {
    static std::string typeName() { return "vec2"; }
    static Json schema() { return numbers(2, 2); }
    static bool load(Vec2& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const Vec2& v) { return Value::ofText(formatNumber(v.x) + " " + formatNumber(v.y)); }
    static Json dump(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Color> {
    static std::string typeName() { return "color"; }
    static Json schema() { return numbers(3, 4); }
    static bool load(Color& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const Color& v);
    static Json dump(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct Codec<ClipRef> {
    static std::string typeName() { return "clip"; }
    static Json schema() { return nameOrNull("a clip of the scene's assets"); }
    static bool load(ClipRef& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const ClipRef& v) { return v ? Value::ofText(v->name) : Value::ofReference("null"); }
    static Json dump(const ClipRef& v) { return v ? Json(v->name) : Json(nullptr); }
};

template <>
struct Codec<SpriteRef> {
    static std::string typeName() { return "sprite"; }
    static Json schema() { return nameOrNull("a sprite of the scene's assets"); }
    static bool load(SpriteRef& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const SpriteRef& v) { return v ? Value::ofText(v->name) : Value::ofReference("null"); }
    static Json dump(const SpriteRef& v) { return v ? Json(v->name) : Json(nullptr); }
};

template <>
struct Codec<TemplateRef> {
    static std::string typeName() { return "template"; }
    static Json schema() { return nameOrNull("a template's id"); }
    static bool load(TemplateRef& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const TemplateRef& v);
    static Json dump(const TemplateRef& v);
};

// Object references and component references (the component of that type on the object).
bool loadObjectRef(Ref<GameObject>& out, const Json& j, FieldContext& ctx, const std::string& where);
Component* componentOn(GameObject* o, bool (*matches)(Component*));

template <class T>
struct Codec<Ref<T>> {
    static std::string typeName()
    {
        if constexpr (std::is_same_v<T, GameObject>) return "object";
        else return std::string(T::kTypeName) + " (object id)";
    }
    static Json schema()
    {
        if constexpr (std::is_same_v<T, GameObject>) return nameOrNull("an object's id");
        else return nameOrNull("the id of an object with a " + std::string(T::kTypeName));
    }
    static bool load(Ref<T>& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        Ref<GameObject> o;
        if (!loadObjectRef(o, j, ctx, where)) return false;
        if constexpr (std::is_same_v<T, GameObject>) {
            v = o;
        } else {
            if (!o) {
                v = nullptr;
                return true;
            }
            auto* c = dynamic_cast<T*>(componentOn(o.get(), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }));
            if (!c) return ctx.error(where, "object \"" + j.get<std::string>() + "\" has no " + std::string(T::kTypeName)), false;
            v = c;
        }
        return true;
    }
    static Value read(const Ref<T>& v)
    {
        if constexpr (std::is_same_v<T, GameObject>) return Value::ofReference(v ? displayId(v.get()) : "null");
        else return Value::ofReference(v ? displayId(&v->gameObject()) : "null");
    }
    static Json dump(const Ref<T>& v) { return v ? Json(read(v).text) : Json(nullptr); }
};

template <NamedEnum E>
struct Codec<E> {
    static std::string typeName()
    {
        std::string s = "enum (";
        bool first = true;
        for (const auto& n : enumNames(E{})) {
            s += (first ? "" : ", ") + std::string(n.name) + " = " + std::to_string(static_cast<int>(n.value));
            first = false;
        }
        return s + ")";
    }
    static Json schema()
    {
        Json names = Json::array();
        for (const auto& n : enumNames(E{})) names.push_back(n.name);
        return {{"anyOf", Json::array({Json{{"enum", names}}, Json{{"type", "integer"}}})}, {"description", typeName()}};
    }
    static bool load(E& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        if (j.is_number_integer()) {
            auto n = j.get<long long>();
            if (n < -2147483648LL || n > 2147483647LL) return ctx.error(where, "enumeration number out of range"), false;
            v = static_cast<E>(static_cast<int>(n));
            return true;
        }
        if (j.is_string()) {
            for (const auto& n : enumNames(E{}))
                if (j.get<std::string>() == n.name) {
                    v = n.value;
                    return true;
                }
            return ctx.error(where, "\"" + j.get<std::string>() + "\" names no value of " + typeName()), false;
        }
        return ctx.error(where, "expected an enumeration name or number, got " + jsonTypeName(j)), false;
    }
    static Value read(const E& v)
    {
        for (const auto& n : enumNames(E{}))
            if (n.value == v) return Value::ofText(n.name);
        return Value::ofNumber(static_cast<int>(v));
    }
    static Json dump(const E& v)
    {
        for (const auto& n : enumNames(E{}))
            if (n.value == v) return n.name;
        return static_cast<int>(v);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string typeName() { return "list of " + Codec<T>::typeName(); }
    static Json schema() { return {{"type", "array"}, {"items", Codec<T>::schema()}}; }
    static bool load(std::vector<T>& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        if (!j.is_array()) return ctx.error(where, "expected a list, got " + jsonTypeName(j)), false;
        std::vector<T> out(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i)
            ok = Codec<T>::load(out[i], j[i], ctx, where + "/" + std::to_string(i)) && ok;
        if (ok) v = std::move(out);
        return ok;
    }
    static Value read(const std::vector<T>& v)
    {
        std::string s = "[";
        for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Codec<T>::read(v[i]).text;
        return Value::ofText(s + "]");
    }
    static Json dump(const std::vector<T>& v)
    {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Codec<T>::dump(e));
        return a;
    }
};

bool loadRecordFields(const RecordInfo& info, void* owner, const Json& j, FieldContext& ctx, const std::string& where);
Value readRecord(const RecordInfo& info, const void* owner);
Json dumpRecord(const RecordInfo& info, const void* owner);

template <Record R>
const RecordInfo& recordInfo();

template <Record R>
struct Codec<R> {
    static std::string typeName() { return recordInfo<R>().name; }
    static Json schema() { return recordSchema(recordInfo<R>()); }
    static bool load(R& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        R tmp{};
        if (!loadRecordFields(recordInfo<R>(), &tmp, j, ctx, where)) return false;
        v = std::move(tmp);
        return true;
    }
    static Value read(const R& v) { return readRecord(recordInfo<R>(), &v); }
    static Json dump(const R& v) { return dumpRecord(recordInfo<R>(), &v); }
};

template <class Owner, class T>
FieldInfo makeField(std::string name, T Owner::*member, const Owner& defaults)
{
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = Codec<T>::typeName();
    f.defaultValue = Codec<T>::dump(defaults.*member);
    f.schema = Codec<T>::schema();
    f.load = [member](void* owner, const Json& j, FieldContext& ctx, const std::string& where) {
        return Codec<T>::load(static_cast<Owner*>(owner)->*member, j, ctx, where);
    };
    f.read = [member](const void* owner) { return Codec<T>::read(static_cast<const Owner*>(owner)->*member); };
    f.dump = [member](const void* owner) { return Codec<T>::dump(static_cast<const Owner*>(owner)->*member); };
    return f;
}

} // namespace codec

template <class R>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}
    template <class T>
    RecordBuilder& field(std::string name, T R::*member)
    {
        info_.fields.push_back(codec::makeField(std::move(name), member, defaults_));
        return *this;
    }

private:
    RecordInfo& info_;
    R defaults_{};
};

namespace codec {
// Record metadata is immutable and built once per type.
template <Record R>
const RecordInfo& recordInfo()
{
    static const RecordInfo info = [] {
        RecordInfo i;
        i.name = R::kRecordName;
        RecordBuilder<R> b(i);
        R::describeRecord(b);
        return i;
    }();
    return info;
}
} // namespace codec

// ---------------------------------------------------------------------------------------------
// Operation arguments.
template <class A>
struct ArgTraits;
template <>
struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int get(const Arg& a);
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const Arg& a);
};
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool get(const Arg& a);
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string get(const Arg& a);
};
template <>
struct ArgTraits<GameObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static GameObject* get(const Arg& a);
};

// Converts an argument to the kind an operation takes; false when it cannot (a word for an int).
bool convertArg(const Arg& in, ArgKind want, Arg& out);

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class T>
    TypeBuilder& field(std::string name, T C::*member)
    {
        info_.fields.push_back(codec::makeField(std::move(name), member, defaults_));
        return *this;
    }

    // A read-only field computed by a getter: print and expect read it, a scene or script cannot
    // set it. Its listed default is its type's zero, since the getter may need a live object.
    template <class R>
    TypeBuilder& property(std::string name, R (C::*getter)() const)
    {
        using T = std::remove_cvref_t<R>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = codec::Codec<T>::typeName() + ", read-only";
        f.readOnly = true;
        f.defaultValue = codec::Codec<T>::dump(T{});
        f.load = [](void*, const Json&, FieldContext& ctx, const std::string& where) {
            ctx.error(where, "read-only");
            return false;
        };
        f.read = [getter](const void* owner) { return codec::Codec<T>::read((static_cast<const C*>(owner)->*getter)()); };
        f.dump = [getter](const void* owner) { return codec::Codec<T>::dump((static_cast<const C*>(owner)->*getter)()); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A field behind a getter and a setter, for a value the component keeps in range.
    template <class R, class A>
    TypeBuilder& property(std::string name, R (C::*getter)() const, void (C::*setter)(A))
    {
        using T = std::remove_cvref_t<R>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = codec::Codec<T>::typeName();
        f.defaultValue = codec::Codec<T>::dump((defaults_.*getter)());
        f.schema = codec::Codec<T>::schema();
        f.load = [getter, setter](void* owner, const Json& j, FieldContext& ctx, const std::string& where) {
            C& c = *static_cast<C*>(owner);
            T v = (c.*getter)();
            if (!codec::Codec<T>::load(v, j, ctx, where)) return false;
            (c.*setter)(v);
            return true;
        };
        f.read = [getter](const void* owner) { return codec::Codec<T>::read((static_cast<const C*>(owner)->*getter)()); };
        f.dump = [getter](const void* owner) { return codec::Codec<T>::dump((static_cast<const C*>(owner)->*getter)()); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& op(std::string name, void (C::*fn)())
    {
        info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& op(std::string name, void (C::*fn)(A))
    {
        using Plain = std::remove_cvref_t<A>;
        info_.ops.push_back({std::move(name), ArgTraits<Plain>::kind,
                             [fn](Component& c, const Arg& a) { (static_cast<C&>(c).*fn)(ArgTraits<Plain>::get(a)); }});
        return *this;
    }

    TypeBuilder& routine(std::string name, Routine (C::*fn)())
    {
        info_.routines.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Arg&) { return (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& routine(std::string name, Routine (C::*fn)(A))
    {
        using Plain = std::remove_cvref_t<A>;
        info_.routines.push_back({std::move(name), ArgTraits<Plain>::kind,
                                  [fn](Component& c, const Arg& a) { return (static_cast<C&>(c).*fn)(ArgTraits<Plain>::get(a)); }});
        return *this;
    }

    // fn(const C&) returns a list of {field, reason} for a component that cannot be used.
    template <class F>
    TypeBuilder& validate(F fn)
    {
        info_.validate = [fn](const Component& c) { return fn(static_cast<const C&>(c)); };
        return *this;
    }

    TypeBuilder& summary(std::string text)
    {
        info_.summary = std::move(text);
        return *this;
    }

private:
    TypeInfo& info_;
    C defaults_{};
};

// Every component type the game knows, by name. Built once at start-up from one visible list and
// then only read; many apps may share one.
class Registry {
public:
    // C names itself with `static constexpr std::string_view kTypeName` and describes its
    // fields, operations and routines in `static void describe(TypeBuilder<C>&)`.
    template <class C>
    TypeInfo& add()
    {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::string(C::kTypeName);
        info->type = typeid(C);
        info->create = [] { return std::unique_ptr<Component>(new C()); };
        info->hooks = hooksOf<C>();
        info->self = [](Component* c) -> void* { return static_cast<C*>(c); };
        info->selfConst = [](const Component* c) -> const void* { return static_cast<const C*>(c); };
        TypeBuilder<C> b(*info);
        C::describe(b);
        return insert(std::move(info));
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

    // A scene's "settings" section belongs to its systems (physics, navigation): each registers a
    // check of its own part, run by the loader (and so by `check`). It reports problems with a JSON
    // pointer below "/settings".
    using SettingsCheck = std::function<void(const Json& settings, const std::function<void(const std::string& where, const std::string& reason)>& report)>;
    void addSettingsCheck(SettingsCheck check) { settingsChecks_.push_back(std::move(check)); }
    const std::vector<SettingsCheck>& settingsChecks() const { return settingsChecks_; }

    // A check of a whole scene, run by the loader once every object and field of a file has loaded
    // without a problem, before anything wakes: for what only the scene as a whole can tell (a
    // navigation agent's radius against the level's extent).
    using SceneCheck = std::function<void(const Scene& scene, const std::function<void(const std::string& where, const std::string& reason)>& report)>;
    void addSceneCheck(SceneCheck check) { sceneChecks_.push_back(std::move(check)); }
    const std::vector<SceneCheck>& sceneChecks() const { return sceneChecks_; }

private:
    TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<SettingsCheck> settingsChecks_;
    std::vector<SceneCheck> sceneChecks_;
};

} // namespace dt
