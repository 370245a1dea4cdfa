#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

#include <string>
#include <string_view>
#include <variant>

namespace dt {

class GameObject;

// The argument of an operation called by name: none, or one int, float, bool, string or object.
using Arg = std::variant<std::monostate, int, float, bool, std::string, Ref<GameObject>>;

enum class ArgKind { None, Int, Float, Bool, String, Object };
const char* argKindName(ArgKind k);

// A value read from a field for print and expect: a number, a vector, a bool, a reference or text.
struct Value {
    enum class Kind { Number, Vector, Bool, Text, Reference };
    Kind kind = Kind::Text;
    double number = 0;
    Vec3 vector{0};
    bool boolean = false;
    std::string text;   // display form; for a reference the id of its object or "null"

    static Value ofNumber(double v);
    // Shown in the float's own shortest form ("57.6", not "57.599998474121094").
    static Value ofFloat(float v);
    static Value ofVector(const Vec3& v);
    static Value ofBool(bool v);
    static Value ofText(std::string v);
    static Value ofReference(std::string id);
};

// A name as messages quote it: "name".
std::string inQuotes(std::string_view s);
// A key as a token of a JSON pointer (a place in a file): "~" and "/" are escaped.
std::string jsonPointerToken(std::string_view key);

// The display form of numbers in prints and traces.
std::string formatNumber(double v);
std::string formatNumber(float v);

} // namespace dt
