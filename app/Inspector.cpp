/*
 * Presents the running game's objects as rows of text and carries edits back into them. tree()
 * lists the objects, sections() turns one object's state into rows that each hold a path and the
 * value in words, and edit() takes such a path and words and applies them, so a value can be typed
 * back as it is shown. Accepted changes are passed on to the recorder, if there is one. The
 * selection, the pause with its waiting steps and the recent log lines are kept between calls.
 */
#include "app/Inspector.h"

#include "app/InputRecorder.h"
#include "app/SceneWatcher.h"
#include "app/Targets.h"
#include "app/Words.h"
#include "engine/App.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

#include <fmt/format.h>

#include <cmath>

namespace dt {

namespace {

// A number as the scripts write it: a float's own shortest form when the value came from one.
std::string numberWords(double v)
{
    // A float widened to a double shows its rounding: 0.1f would print as 0.10000000149 and more.
    // If v survives the trip to float and back, the shorter float form is used.
    const float f = static_cast<float>(v);
    return std::isfinite(v) && static_cast<double>(f) == v ? formatNumber(f) : formatNumber(v);
}

std::string jsonWords(const Json& j)
{
    if (j.is_number()) return numberWords(j.get<double>());
    if (j.is_array()) {
        std::string s = "[";
        for (std::size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + jsonWords(j[i]);
        return s + "]";
    }
    if (j.is_object()) {
        std::string s = "{";
        for (auto it = j.begin(); it != j.end(); ++it) s += (it == j.begin() ? "" : ", ") + Json(it.key()).dump() + ": " + jsonWords(*it);
        return s + "}";
    }
    return j.dump();
}

// A value in the words `set` reads back to the same value.
std::string setWords(const Json& j, bool text)
{
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (!text) return s;
        // Text is taken as written, apart from quotes round it and the spaces at its ends.
        const bool plain = !s.empty() && s.front() != ' ' && s.back() != ' ' && !isQuoted(s);
        return plain ? s : "\"" + s + "\"";
    }
    // Three numbers are written bare, [1, 2, 3] as 1 2 3; number arrays of other lengths keep
    // their brackets.
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
        return numberWords(j[0].get<double>()) + " " + numberWords(j[1].get<double>()) + " " + numberWords(j[2].get<double>());
    if (j.is_boolean() || j.is_null()) return j.dump();
    return jsonWords(j);
}

std::string vectorWords(const Vec3& v) { return setWords(Json::array({v.x, v.y, v.z}), false); }

// Depth first, each parent before its children, which come one level deeper. A destroyed object is
// left out with everything under it.
void addNodes(GameObject& o, int depth, std::vector<Inspector::Node>& out)
{
    if (o.isDestroyed()) return;
    const auto& children = o.transform().children();
    out.push_back({&o, depth, o.id().empty() ? o.name() : o.name() + "  [" + o.id() + "]", !children.empty()});
    for (GameObject* c : children) addNodes(*c, depth + 1, out);
}

} // namespace

std::vector<Inspector::Node> Inspector::tree(App& app)
{
    std::vector<Node> out;
    auto roots = [&out](const ObjectSet& set) {
        for (const auto& o : set.objects())
            if (!o->parent()) addNodes(*o, 0, out);
    };
    if (app.scene()) roots(app.scene()->objects);
    roots(app.persistentObjects());
    return out;
}

// Builds the rows afresh from the object's present state: the object, its transform, then its
// components. Two components of one type get the same paths, so a section also carries the
// component's pointer for edit() to tell them apart.
std::vector<Inspector::Section> Inspector::sections(GameObject& o)
{
    std::vector<Section> out;
    out.push_back({"Object", nullptr,
                   {{"active", "active", "bool", o.activeSelf() ? "true" : "false", true},
                    {"name", "name", "string", setWords(o.name(), true), true},
                    {"tag", "tag", "string", setWords(o.tag(), true), true},
                    {"layer", "layer", "int", std::to_string(o.layer()), true}}});
    const Transform& t = o.transform();
    out.push_back({"Transform", nullptr,
                   {{"position", "Transform.position", "vec3, world", vectorWords(t.position()), true},
                    {"localPosition", "Transform.localPosition", "vec3", vectorWords(t.localPosition), true},
                    {"rotation", "Transform.rotation", "vec3, world degrees", vectorWords(t.eulerAngles()), true},
                    {"localScale", "Transform.localScale", "vec3", vectorWords(t.localScale), true}}});
    for (const auto& c : o.components()) {
        const TypeInfo* type = c->typeInfo();
        if (!type) continue;
        Section s{type->name, c.get(), {{"enabled", type->name + ".enabled", "bool", c->enabled() ? "true" : "false", true}}};
        for (const FieldInfo& f : type->fields)
            s.fields.push_back({f.name, type->name + "." + f.name, f.typeName, setWords(f.dump(type->selfConst(c.get())), f.typeName == "string"),
                                !f.readOnly && !f.typeName.ends_with(", read-only")});
        out.push_back(std::move(s));
    }
    return out;
}

void Inspector::select(GameObject* object)
{
    selected_ = Ref<GameObject>(object);
    selectedId_ = object ? object->id() : std::string();
}

GameObject* Inspector::selected(App& app)
{
    // Once the reference is empty, the id is used to look for an object to take its place. An
    // object without an id is not found again, and select(nullptr) clears the id so that nothing
    // comes back.
    if (!selected_ && !selectedId_.empty())
        if (GameObject* o = app.findById(selectedId_); o && !o->isDestroyed()) selected_ = Ref<GameObject>(o);
    return selected_.get();
}

// Returns the reason for a refusal, or nothing when the edit took. The recorder hears of it only
// after applySet succeeds, so a refused edit leaves no line in the script.
std::optional<std::string> Inspector::edit(App& app, GameObject& object, Component* component, const std::string& path,
                                           const std::string& words)
{
    SetPath target;
    if (auto why = checkSetPath(app.registry(), path, target)) return why;
    Json value;
    if (auto why = setValueJson(target, words, value)) return why;
    LiveValues values(app);
    if (auto why = applySet(object, target, value, values, component)) return why;
    if (recorder) {
        // A script's `set` names the first component of a type.
        const bool first = !component || object.getComponent(target.type->name) == component;
        recorder->set(app, object, path, std::string(trim(words)), first);
    }
    return std::nullopt;
}

void Inspector::setTimeScale(App& app, double scale)
{
    app.time().setTimeScale(scale);
    if (recorder) recorder->unrecordable(app, fmt::format("the time scale {} set in the inspector, which no script action replays", formatNumber(scale)));
}

// Paused with two steps waiting, a call with 3 frames due plays 1 and leaves one step. A call with
// none due returns 0 and uses up no step.
int Inspector::framesToPlay(int due)
{
    if (!paused_ || due == 0) return due;
    if (steps_ == 0) return 0;
    --steps_;
    return 1;
}

void Inspector::heard(const nlohmann::ordered_json& record)
{
    std::string line = fmt::format("{:.3f} {}", record.value("t", 0.0), record.value("kind", std::string()));
    if (record.value("kind", std::string()) == "log") {
        line += ": " + record.value("text", std::string());
    } else {
        // A record of kind win with t 1.5 and score 3 becomes 1.500 win {"score":3}. The replace
        // handler is needed because dump by default throws on text that is not valid UTF-8.
        nlohmann::ordered_json rest = record;
        for (const char* k : {"t", "frame", "scene", "kind"}) rest.erase(k);
        if (!rest.empty()) line += " " + rest.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    lines_.push_back(std::move(line));
    while (lines_.size() > kLines) lines_.pop_front();
}

std::vector<std::string> Inspector::reloadProblems() const { return watcher ? watcher->problems() : std::vector<std::string>{}; }

} // namespace dt
