/*
 * Turns a JSON object with a target, a call and an optional argument into a Binding, and runs it
 * later. Loading checks the call against the registered types and reports faults through the field
 * context, so a wrong name or argument shows up before any event fires. Running looks the
 * component and operation up again by name, since the target may be gone by then. The remaining
 * functions give bindings and arguments back as display values or JSON.
 */
#include "engine/Binding.h"

#include "engine/Component.h"
#include "engine/GameObject.h"


namespace dt {

// Splits at the first dot and gives an empty name when there is none. The view points into call,
// so it must not outlive the binding or a change to that string.
std::string_view Binding::componentName() const
{
    std::string_view c = call;
    auto dot = c.find('.');
    return dot == std::string_view::npos ? std::string_view() : c.substr(0, dot);
}

std::string_view Binding::operationName() const
{
    std::string_view c = call;
    auto dot = c.find('.');
    return dot == std::string_view::npos ? std::string_view() : c.substr(dot + 1);
}

// Returns false when the target is gone or destroyed, or no longer carries the component;
// otherwise the result is whatever the component's call reports. The event's value is used only if
// the binding was loaded without an argument of its own.
bool invoke(const Binding& b, const Arg& eventValue)
{
    GameObject* o = b.target.get();
    if (!o || o->isDestroyed()) return false;
    // The first component of that type, enabled or not, as a UI event reaches it.
    Component* c = o->getComponent(b.componentName());
    if (!c) return false;
    return c->call(b.operationName(), b.takesEventValue ? eventValue : b.arg);
}

namespace codec {
namespace {

// The kind an operation or routine takes; false when the type has neither of that name.
bool argKindOf(const TypeInfo& type, std::string_view name, ArgKind& kind)
{
    // The comma sets kind before returning true. Operations are looked up first, so one hides a
    // routine of the same name.
    if (const OpInfo* op = type.op(name)) return kind = op->arg, true;
    if (const RoutineInfo* r = type.routine(name)) return kind = r->arg, true;
    return false;
}

std::string argWant(ArgKind k)
{
    switch (k) {
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::Bool: return "a bool";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object id";
    case ArgKind::None: break;
    }
    return "no argument";
}

// Here the operation's kind decides the stored type, not the look of the JSON: a 3 given to a
// Float operation is stored as a float, where Codec<Arg>::load would make it an int. On failure
// out keeps its old value.
bool loadTypedArg(Arg& out, ArgKind kind, const Json& j, FieldContext& ctx, const std::string& where, const std::string& call)
{
    auto wrong = [&] {
        ctx.error(where, call + " takes " + argWant(kind) + ", got " + jsonTypeName(j));
        return false;
    };
    switch (kind) {
    case ArgKind::None:
        // An explicit null passes as no argument.
        if (!j.is_null()) return ctx.error(where, call + " takes no argument"), false;
        out = std::monostate{};
        return true;
    case ArgKind::Int: {
        int v = 0;
        // The type is tested before the codec runs so that the message can name the call. A 2.5
        // gets past this test and is left to the int codec to judge.
        if (!j.is_number()) return wrong();
        if (!Codec<int>::load(v, j, ctx, where)) return false;
        out = v;
        return true;
    }
    case ArgKind::Float: {
        float v = 0;
        if (!j.is_number()) return wrong();
        if (!Codec<float>::load(v, j, ctx, where)) return false;
        out = v;
        return true;
    }
    case ArgKind::Bool:
        if (!j.is_boolean()) return wrong();
        out = j.get<bool>();
        return true;
    case ArgKind::String:
        if (!j.is_string()) return wrong();
        out = j.get<std::string>();
        return true;
    case ArgKind::Object: {
        if (!j.is_string() && !j.is_null()) return wrong();
        Ref<GameObject> o;
        if (!loadObjectRef(o, j, ctx, where)) return false;
        out = o;
        return true;
    }
    }
    return wrong();
}

} // namespace

// The pattern asks for exactly one dot with text on both sides, as loadBinding does. Whether the
// argument suits the operation cannot be told from this schema, so loadBinding checks that against
// the registry.
Json bindingSchema()
{
    return {{"type", "object"},
            {"properties",
             {{"target", {{"type", "string"}, {"description", "the id of the object that carries the component"}}},
              {"call", {{"type", "string"}, {"pattern", "^[^.]+\\.[^.]+$"}, {"description", "Component.Operation"}}},
              {"arg", {{"type", Json::array({"null", "number", "boolean", "string"})}}}}},
            {"required", Json::array({"target", "call"})},
            {"additionalProperties", false}};
}

bool loadBinding(Binding& out, const Json& j, FieldContext& ctx, const std::string& where, bool valueEvent)
{
    if (!j.is_object())
        return ctx.error(where, "expected a binding {\"target\", \"call\", \"arg\"}, got " + jsonTypeName(j)), false;
    // Faults that leave the rest readable only clear ok, so one pass can report several of them. A
    // bad call returns at once, because the later checks need its type and kind.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
            ctx.error(where + "/" + it.key(), "unknown field \"" + it.key() + "\" of a binding");
            ok = false;
        }

    Binding b;
    auto target = j.find("target");
    if (target == j.end() || target->is_null()) {
        ctx.error(where, "a binding needs a \"target\" (an object id)");
        ok = false;
    } else if (!loadObjectRef(b.target, *target, ctx, where + "/target")) {
        ok = false;
    }

    auto call = j.find("call");
    if (call == j.end()) {
        ctx.error(where, "a binding needs a \"call\" (\"Component.Operation\")");
        return false;
    }
    const std::string callWhere = where + "/call";
    if (!call->is_string())
        return ctx.error(callWhere, "expected \"Component.Operation\", got " + jsonTypeName(*call)), false;
    b.call = call->get<std::string>();
    const auto dot = b.call.find('.');
    // "Door.Open" passes; "Door", ".Open", "Door." and "Door.Open.Now" are refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == b.call.size() || b.call.find('.', dot + 1) != std::string::npos)
        return ctx.error(callWhere, "expected \"Component.Operation\", got \"" + b.call + "\""), false;
    const std::string typeName(b.componentName());
    const TypeInfo* type = ctx.registry().find(typeName);
    if (!type) return ctx.error(callWhere, "unknown component type \"" + typeName + "\""), false;
    ArgKind kind = ArgKind::None;
    if (!argKindOf(*type, b.operationName(), kind))
        return ctx.error(callWhere, typeName + " has no operation or routine \"" + std::string(b.operationName()) + "\""), false;
    // Skipped when the reference holds no object, as after a failed target. An object in b.target
    // also proves that the target entry was found, so its text can be read for the message.
    if (GameObject* o = b.target.get(); o && !o->getComponent(typeName)) {
        ctx.error(where + "/target", "object \"" + target->get<std::string>() + "\" has no " + typeName);
        ok = false;
    }

    auto arg = j.find("arg");
    if (arg == j.end() && kind != ArgKind::None) {
        // Only a Float operation may leave out its argument, and only on an event that carries a
        // value; invoke then passes that value on. An "arg" that is written out wins and stays
        // fixed for each call.
        if (valueEvent && kind == ArgKind::Float) {
            b.takesEventValue = true;
        } else {
            ctx.error(where, b.call + " takes " + argWant(kind) + " as \"arg\"");
            ok = false;
        }
    } else if (arg != j.end()) {
        // The load stands before && so that its errors are reported even when ok is already false.
        ok = loadTypedArg(b.arg, kind, *arg, ctx, where + "/arg", b.call) && ok;
    }

    // Written only on full success, so after an error the caller's binding is unchanged.
    if (ok) static_cast<Binding&>(out) = std::move(b);
    return ok;
}

Value readBinding(const Binding& b)
{
    std::string s = displayId(b.target.get()) + " " + b.call;
    // A binding that waits for the event's value also holds no argument, so it reads the same as
    // one whose operation takes none.
    if (!std::holds_alternative<std::monostate>(b.arg)) s += " " + Codec<Arg>::read(b.arg).text;
    return Value::ofText(s);
}

Json dumpArg(const Arg& a)
{
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    // An object argument is written as its id, or as null once the reference holds no object,
    // which then looks like no argument.
    if (auto* r = std::get_if<Ref<GameObject>>(&a)) return r->get() ? Json(displayId(r->get())) : Json(nullptr);
    return nullptr;
}

Json dumpBinding(const Binding& b)
{
    Json j = Json::object();
    j["target"] = b.target ? Json(displayId(b.target.get())) : Json(nullptr);
    j["call"] = b.call;
    if (!std::holds_alternative<std::monostate>(b.arg)) j["arg"] = dumpArg(b.arg);
    return j;
}

// With no operation at hand, the JSON type alone picks the stored type. Text stays a string even
// if it matches an object id; references come from loadTypedArg.
bool Codec<Arg>::load(Arg& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (j.is_null()) {
        v = std::monostate{};
        return true;
    }
    if (j.is_boolean()) {
        v = j.get<bool>();
        return true;
    }
    // Must come before the is_number test, which is true for integers too: 3 becomes an int and
    // 3.0 a float.
    if (j.is_number_integer()) {
        int i = 0;
        if (!Codec<int>::load(i, j, ctx, where)) return false;
        v = i;
        return true;
    }
    if (j.is_number()) {
        float f = 0;
        if (!Codec<float>::load(f, j, ctx, where)) return false;
        v = f;
        return true;
    }
    if (j.is_string()) {
        v = j.get<std::string>();
        return true;
    }
    return ctx.error(where, "expected null, a number, a bool or text, got " + jsonTypeName(j)), false;
}

Value Codec<Arg>::read(const Arg& v)
{
    if (auto* i = std::get_if<int>(&v)) return Value::ofNumber(*i);
    if (auto* f = std::get_if<float>(&v)) return Value::ofFloat(*f);
    if (auto* b = std::get_if<bool>(&v)) return Value::ofBool(*b);
    if (auto* s = std::get_if<std::string>(&v)) return Value::ofText(*s);
    if (auto* r = std::get_if<Ref<GameObject>>(&v)) return Value::ofReference(displayId(r->get()));
    // Reached for the empty argument, which is shown as a null reference.
    return Value::ofReference("null");
}

} // namespace codec
} // namespace dt
