#pragma once

#include "engine/Ref.h"
#include "engine/Registry.h"
#include "engine/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

class Component;
class GameObject;

// A call that a UI control makes when it is used, set in the scene:
// { "target": "ui", "call": "UIController.LoadSpecificLevel", "arg": 3 }.
// It runs the operation (or starts the routine) on the target's first component of that type.
struct Binding {
    Ref<GameObject> target;
    std::string call;   // "Component.Operation"
    Arg arg;
    // Set for a value event's binding that names a float operation and no "arg": the operation
    // then gets the event's value (a slider's new value).
    bool takesEventValue = false;

    std::string_view componentName() const;
    std::string_view operationName() const;
};

// A binding of an event that carries a float (a slider's onValueChanged).
struct ValueBinding : Binding {};

// Runs a binding. A destroyed target, or one that no longer carries the component, is skipped
// silently. Returns whether the call ran.
bool invoke(const Binding& b, const Arg& eventValue = {});

// Runs every binding of a list in order, each once, even if an earlier one changes the list.
template <class B>
void invokeAll(const std::vector<B>& bindings, const Arg& eventValue = {})
{
    const std::vector<B> copy = bindings;
    for (const B& b : copy) invoke(b, eventValue);
}

namespace codec {

bool loadBinding(Binding& out, const Json& j, FieldContext& ctx, const std::string& where, bool valueEvent);
Value readBinding(const Binding& b);
Json dumpBinding(const Binding& b);
Json dumpArg(const Arg& a);
Json bindingSchema();

template <>
struct Codec<Binding> {
    static std::string typeName() { return "binding {target, call, arg}"; }
    static Json schema() { return bindingSchema(); }
    static bool load(Binding& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        return loadBinding(v, j, ctx, where, false);
    }
    static Value read(const Binding& v) { return readBinding(v); }
    static Json dump(const Binding& v) { return dumpBinding(v); }
};

template <>
struct Codec<ValueBinding> {
    static std::string typeName() { return "value binding {target, call, arg}"; }
    static Json schema() { return bindingSchema(); }
    static bool load(ValueBinding& v, const Json& j, FieldContext& ctx, const std::string& where)
    {
        return loadBinding(v, j, ctx, where, true);
    }
    static Value read(const ValueBinding& v) { return readBinding(v); }
    static Json dump(const ValueBinding& v) { return dumpBinding(v); }
};

// A literal argument of a message (an animation event's): none (null), a number, a bool or text.
template <>
struct Codec<Arg> {
    static std::string typeName() { return "argument (null, number, bool or text)"; }
    static Json schema() { return {{"type", Json::array({"null", "number", "boolean", "string"})}}; }
    static bool load(Arg& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const Arg& v);
    static Json dump(const Arg& v) { return dumpArg(v); }
};

} // namespace codec
} // namespace dt
