/*
 * Builds tagged Values from plain C++ values and fills in their display text at once, so printing
 * never has to look at the kind. Each factory sets the kind, the text and the member that kind
 * uses, if it has one, and leaves the others at their defaults. The helpers quote names, format
 * numbers and escape JSON pointer keys.
 */
#include "engine/Value.h"

#include <fmt/format.h>

#include <cmath>

namespace dt {

const char* argKindName(ArgKind k)
{
    switch (k) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Bool: return "bool";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
    }
    return "?";
}

std::string inQuotes(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

std::string formatNumber(double v)
{
    if (v == 0) return "0";   // no "-0"
    return fmt::format("{}", v);
}

std::string formatNumber(float v)
{
    if (v == 0) return "0";
    return fmt::format("{}", v);
}

Value Value::ofNumber(double v)
{
    Value r;
    r.kind = Kind::Number;
    r.number = v;
    r.text = formatNumber(v);
    return r;
}

Value Value::ofFloat(float v)
{
    // Widening is exact, so number holds the float's true value; only the double's long text is
    // replaced.
    Value r = ofNumber(v);
    r.text = formatNumber(v);
    return r;
}

Value Value::ofVector(const Vec3& v)
{
    Value r;
    r.kind = Kind::Vector;
    r.vector = v;
    r.text = formatNumber(v.x) + " " + formatNumber(v.y) + " " + formatNumber(v.z);
    return r;
}

Value Value::ofBool(bool v)
{
    Value r;
    r.kind = Kind::Bool;
    r.boolean = v;
    r.text = v ? "true" : "false";
    return r;
}

Value Value::ofText(std::string v)
{
    Value r;
    r.kind = Kind::Text;
    r.text = std::move(v);
    return r;
}

Value Value::ofReference(std::string id)
{
    Value r;
    r.kind = Kind::Reference;
    r.text = std::move(id);
    return r;
}

std::string jsonPointerToken(std::string_view key)
{
    // One pass over the key, so an escape just written is not escaped again: "a/b~c" gives
    // "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

} // namespace dt
