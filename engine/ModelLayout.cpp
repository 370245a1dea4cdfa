/*
 * Turns each object description that has a Model component into one whose children include the
 * model's joints, nested as in the file, before anything is built from it. layOut walks the
 * scene's JSON, loads the model, takes the "joints" entries out of the description and has
 * jointDesc turn each joint and its entry into a child object. checkAnimator compares the clip
 * names, loops and event times of Animator states with the loaded clips. Problems go to report_
 * with the JSON pointer of the place, and the work goes on with what is usable. models_ and
 * joints_ keep, by pointer, the loaded models and the entry each generated joint came from.
 */
#include "engine/ModelLayout.h"

#include "engine/Registry.h"

#include <fmt/format.h>

namespace dt {

namespace {

// What an entry under "joints" may set. A joint's name and id come from the model and its owner,
// so jointDesc reports other keys and drops them.
constexpr std::string_view kJointKeys[] = {"tag", "layer", "active", "components", "children"};
// giveBodies knows colliders by this list alone: a collider type missing here would get no body of
// its own.
constexpr std::string_view kColliderTypes[] = {"BoxCollider", "SphereCollider", "CapsuleCollider"};

// These build the pointers used in reports and as map keys: at(at("/objects/3", "components"), 0)
// is "/objects/3/components/0". Only keys go through jsonPointerToken, as an index is plain
// digits.
std::string at(const std::string& where, std::string_view key) { return where + "/" + jsonPointerToken(key); }
std::string at(const std::string& where, std::size_t index) { return where + "/" + std::to_string(index); }

// A component description's type, or "" when it names none (the builder reports that).
std::string typeOf(const Json& c)
{
    if (!c.is_object()) return {};
    auto t = c.find("type");
    return t != c.end() && t->is_string() ? t->get<std::string>() : std::string();
}

bool hasComponent(const Json& desc, std::string_view type)
{
    auto comps = desc.find("components");
    if (comps == desc.end() || !comps->is_array()) return false;
    for (const Json& c : *comps)
        if (typeOf(c) == type) return true;
    return false;
}

// What lookups by name will call the object built from `desc`.
std::string nameOf(const Json& desc)
{
    if (!desc.is_object()) return {};
    if (auto n = desc.find("name"); n != desc.end() && n->is_string()) return n->get<std::string>();
    if (auto n = desc.find("id"); n != desc.end() && n->is_string()) return n->get<std::string>();
    // Two unnamed children both answer to this, so a joint called "GameObject" would clash with
    // either.
    return "GameObject";
}

// A collider on a joint, or on what hangs from one, moves with a body of its own: the nearest on
// its object or above it within the joint's entry, else a kinematic one made here.
void giveBodies(Json& desc, bool bodyAbove)
{
    if (!desc.is_object()) return;
    bool body = bodyAbove || hasComponent(desc, "Body");
    bool collider = false;
    for (std::string_view t : kColliderTypes) collider = collider || hasComponent(desc, t);
    if (collider && !body) {
        // "components" is sure to be an array here, since hasComponent found a collider in it.
        // Setting body afterwards lets colliders further down share this body: a joint and its
        // child with a collider each get one Body, on the joint.
        desc["components"].push_back(Json{{"type", "Body"}, {"kinematic", true}, {"useGravity", false}});
        body = true;
    }
    // body is passed by value, so a body made for one child doesn't count for its siblings; two
    // sibling colliders with none above get one each.
    if (auto kids = desc.find("children"); kids != desc.end() && kids->is_array())
        for (Json& k : *kids) giveBodies(k, body);
}

// A layer isn't inherited: a child without one gets kJointLayer even where its parent names
// another.
void defaultLayer(Json& desc)
{
    if (!desc.is_object()) return;
    if (!desc.contains("layer")) desc["layer"] = ModelLayout::kJointLayer;
    if (auto kids = desc.find("children"); kids != desc.end() && kids->is_array())
        for (Json& k : *kids) defaultLayer(k);
}

} // namespace

// Rewrites desc in place. `where` is the pointer to desc itself, and the pointers of all that is
// found below are built on it.
void ModelLayout::layOut(Json& desc, const std::string& where)
{
    if (!desc.is_object()) return;   // reported when it is built
    auto comps = desc.find("components");
    // The first Model found ends the search; a second one on the same object is not looked at.
    const Json* modelDesc = nullptr;
    std::string modelAt;
    if (comps != desc.end() && comps->is_array())
        for (std::size_t i = 0; i < comps->size() && !modelDesc; ++i)
            if (typeOf((*comps)[i]) == "Model") {
                modelDesc = &(*comps)[i];
                modelAt = at(at(where, "components"), i);
            }
    // Stays null when the file is missing from the description, isn't a string, is empty or fails
    // to load. The steps up to the animator check still run, so one pass reports as much as it
    // can.
    ModelRef model;
    std::string file;
    if (modelDesc) {
        auto f = modelDesc->find("file");
        if (f == modelDesc->end()) {
            report_(modelAt, "a Model needs its \"file\", a glTF file under assets/ (\"models/humanoid.glb\")");
        } else if (f->is_string()) {   // another type is the field's to report
            file = f->get<std::string>();
            std::string reason;
            if (file.empty()) report_(at(modelAt, "file"), "a Model needs its \"file\", a glTF file under assets/ (\"models/humanoid.glb\")");
            else if (!(model = load_(file, reason))) report_(at(modelAt, "file"), reason);
            else models_[modelAt] = model;
        }
    }
    // Runs before this object's joints are appended, so only the children written in the scene are
    // visited. Joints go in after them, which keeps the indices in these pointers right.
    if (auto kids = desc.find("children"); kids != desc.end() && kids->is_array())
        for (std::size_t i = 0; i < kids->size(); ++i) layOut((*kids)[i], at(at(where, "children"), i));

    Json entries = Json::object();
    const std::string entriesAt = at(where, "joints");
    if (auto j = desc.find("joints"); j != desc.end()) {
        if (!modelDesc) report_(entriesAt, "joints need a Model component on this object");
        else if (!j->is_object()) report_(entriesAt, "expected an object of joints by name {\"mixamorig:RightHand\": {…}}, got " + codec::jsonTypeName(*j));
        else entries = *j;
        // Removed even when it was reported, after the copy into entries, so the result has no
        // "joints" key.
        desc.erase(j);
    }
    checkAnimator(desc, where, modelDesc ? model.get() : nullptr, modelDesc ? file : std::string());
    if (!model) return;

    for (auto e = entries.begin(); e != entries.end(); ++e)
        if (model->findJoint(e.key()) < 0) report_(at(entriesAt, e.key()), fmt::format("the model \"{}\" has no joint \"{}\"", file, e.key()));
    // Turns the parent indices into child lists in one pass: parents -1, 0, 0, 1 give roots {0},
    // kidsOf[0] = {1, 2} and kidsOf[1] = {3}.
    std::vector<std::vector<int>> kidsOf(model->joints.size());
    std::vector<int> roots;
    for (std::size_t j = 0; j < model->joints.size(); ++j) {
        const int p = model->joints[j].parent;
        (p < 0 ? roots : kidsOf[p]).push_back(static_cast<int>(j));
    }
    Json& children = desc["children"];
    if (children.is_null()) children = Json::array();
    if (!children.is_array()) return;   // reported when it is built
    // Has to come before the joints are added, or each root would clash with itself.
    for (std::size_t i = 0; i < children.size(); ++i)
        for (int r : roots)
            if (nameOf(children[i]) == model->joints[r].name)
                report_(at(at(where, "children"), i), fmt::format("a child named \"{}\" clashes with the model's joint of that name", model->joints[r].name));
    const auto ownerId = desc.find("id");
    const std::string id = ownerId != desc.end() && ownerId->is_string() ? ownerId->get<std::string>() : std::string();
    for (int r : roots) {
        // The index the joint is about to get, so it is taken before push_back: after two written
        // children the first root is at children/2.
        const std::string out = at(at(where, "children"), children.size());
        children.push_back(jointDesc(*model, r, kidsOf, id, entries, entriesAt, out));
    }
}

// Builds the description of one joint and, by recursion, of all joints below it. `out` is where
// the caller will put the result; jointDesc must know it beforehand to record the joint and its
// descendants.
Json ModelLayout::jointDesc(const ModelAsset& m, int joint, const std::vector<std::vector<int>>& kids, const std::string& ownerId,
                            Json& entries, const std::string& entriesAt, const std::string& out)
{
    const std::string& name = m.joints[joint].name;
    const std::string entryAt = at(entriesAt, name);
    // Leads from a place in the laid-out description back to the one the scene's writer knows, and
    // is recorded even for a joint without an entry.
    joints_[out] = entryAt;
    Json d = Json::object();
    // The id is flat, whatever the joint's depth: "Hand" three levels down under owner "hero" is
    // "hero/Hand". An owner without an id gives its joints none.
    if (!ownerId.empty()) d["id"] = ownerId + "/" + name;
    d["name"] = name;
    if (auto e = entries.find(name); e != entries.end()) {
        if (!e->is_object()) {
            report_(entryAt, "expected a joint's description {\"components\": […], …}, got " + codec::jsonTypeName(*e));
        } else {
            for (auto k = e->begin(); k != e->end(); ++k) {
                if (std::find(std::begin(kJointKeys), std::end(kJointKeys), k.key()) == std::end(kJointKeys)) {
                    report_(at(entryAt, k.key()), "unknown key \"" + k.key() +
                                                      "\" of a joint (known: tag, layer, active, components, children); the model gives its name, id and pose");
                    continue;
                }
                d[k.key()] = k.value();
            }
        }
    }
    // After the entry's keys are copied, so a layer set there wins.
    if (!d.contains("layer")) d["layer"] = kJointLayer;
    Json& children = d["children"];
    if (children.is_null()) children = Json::array();
    // Every joint with a collider moves it with a body of its own, animated or ragdolled: a body
    // of the joint above would keep it at its rest pose.
    giveBodies(d, false);
    // So far children holds only what the entry wrote. The model's own child joints come last,
    // since each settles its body and layer in its own call; had they been here for giveBodies, a
    // body on this joint would have counted for them too.
    if (children.is_array()) {
        for (Json& c : children) defaultLayer(c);
        for (std::size_t i = 0; i < children.size(); ++i)
            for (int k : kids[joint])
                if (nameOf(children[i]) == m.joints[k].name)
                    report_(at(at(entryAt, "children"), i), fmt::format("a child named \"{}\" clashes with the model's joint of that name", m.joints[k].name));
        for (int k : kids[joint]) {
            const std::string kidOut = at(at(out, "children"), children.size());
            children.push_back(jointDesc(m, k, kids, ownerId, entries, entriesAt, kidOut));
        }
    }
    return d;
}

void ModelLayout::checkAnimator(const Json& desc, const std::string& where, const ModelAsset* model, const std::string& file)
{
    auto comps = desc.find("components");
    if (comps == desc.end() || !comps->is_array()) return;
    // Kept apart from `model`, which is null both when there is no Model and when it failed to
    // load. Only the first case is reported here.
    const bool hasModel = hasComponent(desc, "Model");
    for (std::size_t i = 0; i < comps->size(); ++i) {
        const Json& c = (*comps)[i];
        if (typeOf(c) != "Animator") continue;
        auto states = c.find("states");
        if (states == c.end() || !states->is_array()) continue;
        for (std::size_t k = 0; k < states->size(); ++k) {
            const Json& st = (*states)[k];
            if (!st.is_object()) continue;
            const std::string stAt = at(at(at(at(where, "components"), i), "states"), k);
            // The clips the state names, with their places; the first gives the state its length.
            std::vector<std::pair<std::string, std::string>> named;
            // The state's own clip goes in before those of the blend, so it sets the length when
            // both are given; otherwise the first blend entry does.
            if (auto cl = st.find("clip"); cl != st.end() && cl->is_string() && !cl->get<std::string>().empty())
                named.emplace_back(cl->get<std::string>(), at(stAt, "clip"));
            if (auto bl = st.find("blend"); bl != st.end() && bl->is_array())
                for (std::size_t b = 0; b < bl->size(); ++b)
                    if ((*bl)[b].is_object())
                        if (auto cl = (*bl)[b].find("clip"); cl != (*bl)[b].end() && cl->is_string())
                            named.emplace_back(cl->get<std::string>(), at(at(at(stAt, "blend"), b), "clip"));
            const ModelClip* first = nullptr;
            bool allFound = true;
            for (std::size_t n = 0; n < named.size(); ++n) {
                const auto& [clip, place] = named[n];
                if (!hasModel) {
                    report_(place, "there is no Model on this object to play the clip \"" + clip + "\" of");
                    allFound = false;
                    continue;
                }
                if (!model) {
                    allFound = false;   // the model itself was reported
                    continue;
                }
                const ModelClip* found = model->findClip(clip);
                if (!found) {
                    std::string known;
                    for (const auto& mc : model->clips) known += (known.empty() ? "" : ", ") + mc.name;
                    report_(place, fmt::format("the model \"{}\" has no clip \"{}\" (it has: {})", file, clip, known.empty() ? "none" : known));
                    allFound = false;
                } else if (n == 0) {
                    first = found;
                }
            }
            // Also leaves when the state names no clip. With one clip unknown, the length checks
            // are skipped and only the missing clip is reported.
            if (!first || !allFound) continue;
            if (auto lp = st.find("loop"); lp != st.end() && lp->is_boolean() && lp->get<bool>() && !(first->length > 0))
                report_(at(stAt, "loop"), "a looping state needs a clip longer than 0 s; \"" + first->name + "\" has a single pose");
            auto events = st.find("events");
            if (events == st.end() || !events->is_array()) continue;
            for (std::size_t e = 0; e < events->size(); ++e) {
                const Json& ev = (*events)[e];
                if (!ev.is_object()) continue;
                auto t = ev.find("time");
                // The margin absorbs the rounding of a float length: 0.9 s is stored as about
                // 0.89999998, so an event at exactly 0.9 would otherwise be refused. One at 0.9005
                // still is.
                if (t != ev.end() && t->is_number() && t->get<double>() > first->length + 1e-4)
                    report_(at(at(at(stAt, "events"), e), "time"),
                            fmt::format("time must lie within the clip's length ({} s of \"{}\")", formatNumber(first->length), first->name));
            }
        }
    }
}

} // namespace dt
