#include "engine/SceneLoader.h"

#include "engine/ClipFile.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/ObjectSet.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace dt {

std::string LoadProblem::text() const
{
    return where.empty() ? file + ": " + reason : file + ": " + where + ": " + reason;
}

namespace {

namespace fs = std::filesystem;

// Deeper files are refused before anything walks them, so no walk (nor a dump into a message)
// can run out of stack.
constexpr std::size_t kMaxJsonDepth = 256;

constexpr std::string_view kSceneKeys[] = {"scene", "settings", "assets", "templates", "objects"};
constexpr std::string_view kObjectKeys[] = {"id",    "name",     "tag",   "layer",      "active",
                                            "position", "rotation", "scale", "components", "children"};

template <std::size_t N>
bool isOneOf(std::string_view key, const std::string_view (&names)[N])
{
    return std::find(std::begin(names), std::end(names), key) != std::end(names);
}

template <std::size_t N>
std::string listOf(const std::string_view (&names)[N])
{
    std::string s;
    for (std::string_view n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

// A JSON pointer token: "~" and "/" are escaped.
std::string token(std::string_view key)
{
    std::string s;
    for (char c : key) {
        if (c == '~') s += "~0";
        else if (c == '/') s += "~1";
        else s += c;
    }
    return s;
}

std::string child(const std::string& where, std::string_view key) { return where + "/" + token(key); }
std::string child(const std::string& where, std::size_t index) { return where + "/" + std::to_string(index); }


// Where problems go; a sink without a list drops them (run-time copies of checked templates).
class ProblemSink {
public:
    ProblemSink(std::string file, std::vector<LoadProblem>* out) : file_(std::move(file)), out_(out) {}
    void add(std::string where, std::string reason)
    {
        if (out_) out_->push_back({file_, std::move(where), std::move(reason)});
    }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<LoadProblem>* out_;
};

// ---- JSON ------------------------------------------------------------------------------------

std::string lineColumn(std::string_view text, std::size_t position)
{
    // The parser counts the character it stopped at; one past the end stands for the end.
    std::size_t at = std::min(position > 0 ? position - 1 : 0, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return fmt::format("line {}, column {}", line, at - lineStart + 1);
}

std::string reasonOf(const Json::exception& ex)
{
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error …"
    std::string w = ex.what();
    if (auto b = w.find("] "); b != std::string::npos) w.erase(0, b + 2);
    if (w.rfind("parse error", 0) == 0)
        if (auto c = w.find(": "); c != std::string::npos) w.erase(0, c + 2);
    return w;
}

// Builds the document while it reads, to report keys written twice (the plain parser keeps the
// last one silently) and to refuse absurd nesting.
class JsonReader {
public:
    JsonReader(std::string_view text, ProblemSink& sink) : text_(text), sink_(sink) {}

    Json root;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
    bool string(Json::string_t& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return put(Json(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k)
    {
        Frame& f = frames_.back();
        if (!f.keys.insert(k).second) sink_.add(child(f.pointer, k), "the key " + inQuotes(k) + " is written twice in one object");
        key_ = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const Json::exception& ex)
    {
        sink_.add(lineColumn(text_, position), reasonOf(ex));
        return false;
    }

private:
    struct Frame {
        Json* value;
        std::string pointer;
        std::set<std::string> keys;
    };

    // Containers on the stack are never elements of the innermost one, so adding to it moves none
    // of them.
    Json* place(Json v, std::string& pointer)
    {
        if (frames_.empty()) {
            root = std::move(v);
            return &root;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) {
            pointer = child(f.pointer, f.value->size());
            f.value->push_back(std::move(v));
            return &f.value->back();
        }
        pointer = child(f.pointer, key_);
        Json& slot = (*f.value)[key_];
        slot = std::move(v);
        return &slot;
    }
    bool put(Json v)
    {
        std::string pointer;
        place(std::move(v), pointer);
        return true;
    }
    bool open(Json v)
    {
        std::string pointer;
        Json* slot = place(std::move(v), pointer);
        if (frames_.size() >= kMaxJsonDepth) {
            sink_.add(pointer, fmt::format("nested deeper than {} levels", kMaxJsonDepth));
            return false;
        }
        frames_.push_back({slot, std::move(pointer), {}});
        return true;
    }
    bool close()
    {
        frames_.pop_back();
        return true;
    }

    std::string_view text_;
    ProblemSink& sink_;
    std::vector<Frame> frames_;
    std::string key_;
};

bool parseJson(std::string_view text, ProblemSink& sink, Json& out)
{
    JsonReader reader(text, sink);
    if (!Json::sax_parse(text, &reader, Json::input_format_t::json, true, false)) return false;
    out = std::move(reader.root);
    return true;
}

// ---- Problems in reading order ---------------------------------------------------------------

std::vector<std::string> tokensOf(const std::string& pointer)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = pointer.find('/', start);
        out.push_back(pointer.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

bool isNumber(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// List indices compare as numbers, so /objects/2 comes before /objects/10.
bool pointerBefore(const LoadProblem& a, const LoadProblem& b)
{
    auto ta = tokensOf(a.where), tb = tokensOf(b.where);
    for (std::size_t i = 0; i < ta.size() && i < tb.size(); ++i) {
        if (ta[i] == tb[i]) continue;
        if (isNumber(ta[i]) && isNumber(tb[i]))
            return ta[i].size() != tb[i].size() ? ta[i].size() < tb[i].size() : ta[i] < tb[i];
        return ta[i] < tb[i];
    }
    return ta.size() < tb.size();
}

void sortProblems(std::vector<LoadProblem>& problems) { std::stable_sort(problems.begin(), problems.end(), pointerBefore); }

// ---- Objects and components from descriptions ------------------------------------------------

class ActivationHold {
public:
    explicit ActivationHold(App& app) : app_(app) { app_.suspendActivation(); }
    ~ActivationHold() { app_.resumeActivation(); }
    ActivationHold(const ActivationHold&) = delete;
    ActivationHold& operator=(const ActivationHold&) = delete;

private:
    App& app_;
};

using ObjectsById = std::map<std::string, GameObject*, std::less<>>;

// Makes objects and their components (with the registered defaults) in a first pass, then loads
// the fields in a second, once every object a field may name exists. Scene files and run-time
// copies of templates go through the same code.
class ObjectBuilder {
public:
    ObjectBuilder(App& app, ObjectSet& set, ProblemSink& sink) : app_(app), set_(set), sink_(sink) {}

    // The object and its subtree, in scene order; null when the description is not an object.
    GameObject* build(const Json& desc, const std::string& where, GameObject* parent);

    // Loads every field through its codec; then, when asked, runs the types' own checks on each
    // component whose fields all loaded.
    void loadFields(FieldContext& ctx, bool validate);

    // The ids of the built objects, in file order (duplicates are the caller's to refuse).
    const std::vector<std::pair<std::string, GameObject*>>& ids() const { return ids_; }

private:
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const Json* desc;
        std::string where;
    };

    void addComponent(GameObject& o, const Json& desc, const std::string& where);
    bool readVec3(const Json& desc, const char* key, const std::string& where, Vec3& out);

    App& app_;
    ObjectSet& set_;
    ProblemSink& sink_;
    std::vector<Pending> pending_;
    std::vector<std::pair<std::string, GameObject*>> ids_;
};

bool ObjectBuilder::readVec3(const Json& desc, const char* key, const std::string& where, Vec3& out)
{
    auto it = desc.find(key);
    if (it == desc.end()) return false;
    if (codec::readVec3(out, *it)) return true;
    sink_.add(child(where, key), "expected three finite numbers [x, y, z], got " + it->dump());
    return false;
}

GameObject* ObjectBuilder::build(const Json& desc, const std::string& where, GameObject* parent)
{
    if (!desc.is_object()) {
        sink_.add(where, "expected an object description {…}, got " + codec::jsonTypeName(desc));
        return nullptr;
    }
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (!isOneOf(it.key(), kObjectKeys))
            sink_.add(child(where, it.key()), "unknown key " + inQuotes(it.key()) + " of an object (known: " + listOf(kObjectKeys) + ")");

    // The id itself was checked before any object was made.
    auto idAt = desc.find("id");
    const Json* id = idAt != desc.end() && idAt->is_string() ? &*idAt : nullptr;
    std::string name = id ? id->get<std::string>() : "GameObject";
    if (auto it = desc.find("name"); it != desc.end()) {
        if (it->is_string()) name = it->get<std::string>();
        else sink_.add(child(where, "name"), "expected a name string, got " + codec::jsonTypeName(*it));
    }

    GameObject* o = set_.create(name, parent);
    if (id) {
        o->setId(id->get<std::string>());
        ids_.emplace_back(id->get<std::string>(), o);
    }
    if (auto it = desc.find("tag"); it != desc.end()) {
        if (it->is_string()) o->setTag(it->get<std::string>());
        else sink_.add(child(where, "tag"), "expected a tag string, got " + codec::jsonTypeName(*it));
    }
    if (auto it = desc.find("layer"); it != desc.end()) {
        if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 31) {
            o->setLayer(it->get<int>());
        } else if (it->is_string()) {
            int layer = app_.layerNamed(it->get<std::string>());
            if (layer <= 31) o->setLayer(layer);
            else sink_.add(child(where, "layer"), "too many layer names: there are 32 layers, 0 to 31");
        } else {
            sink_.add(child(where, "layer"), "expected a layer number 0 to 31 or a layer name, got " +
                                                 (it->is_number() ? it->dump() : codec::jsonTypeName(*it)));
        }
    }
    if (auto it = desc.find("active"); it != desc.end()) {
        if (it->is_boolean()) o->setActive(it->get<bool>());
        else sink_.add(child(where, "active"), "expected a bool, got " + codec::jsonTypeName(*it));
    }
    Vec3 v;
    if (readVec3(desc, "position", where, v)) o->transform().localPosition = v;
    if (readVec3(desc, "rotation", where, v)) o->transform().localRotation = quatFromEuler(v);
    if (readVec3(desc, "scale", where, v)) o->transform().localScale = v;

    // Components before children: the frame visits components in scene order.
    if (auto it = desc.find("components"); it != desc.end()) {
        if (!it->is_array()) sink_.add(child(where, "components"), "expected a list of components, got " + codec::jsonTypeName(*it));
        else
            for (std::size_t i = 0; i < it->size(); ++i) addComponent(*o, (*it)[i], child(child(where, "components"), i));
    }
    if (auto it = desc.find("children"); it != desc.end()) {
        if (!it->is_array()) sink_.add(child(where, "children"), "expected a list of objects, got " + codec::jsonTypeName(*it));
        else
            for (std::size_t i = 0; i < it->size(); ++i) build((*it)[i], child(child(where, "children"), i), o);
    }
    return o;
}

void ObjectBuilder::addComponent(GameObject& o, const Json& desc, const std::string& where)
{
    if (!desc.is_object()) {
        sink_.add(where, "expected a component {\"type\": …}, got " + codec::jsonTypeName(desc));
        return;
    }
    auto type = desc.find("type");
    if (type == desc.end()) {
        sink_.add(where, "a component needs a \"type\"");
        return;
    }
    if (!type->is_string()) {
        sink_.add(child(where, "type"), "expected a component type name, got " + codec::jsonTypeName(*type));
        return;
    }
    const TypeInfo* info = app_.registry().find(type->get<std::string>());
    if (!info) {
        sink_.add(child(where, "type"), "unknown component type " + inQuotes(type->get<std::string>()));
        return;
    }
    Component* c = o.addComponent(info->create());
    if (auto it = desc.find("enabled"); it != desc.end()) {
        if (it->is_boolean()) c->setEnabled(it->get<bool>());
        else sink_.add(child(where, "enabled"), "expected a bool, got " + codec::jsonTypeName(*it));
    }
    pending_.push_back({c, info, &desc, where});
}

void ObjectBuilder::loadFields(FieldContext& ctx, bool validate)
{
    for (const Pending& p : pending_) {
        void* self = p.type->self(p.component);
        bool ok = true;
        for (auto it = p.desc->begin(); it != p.desc->end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            const std::string where = child(p.where, it.key());
            const FieldInfo* f = p.type->field(it.key());
            if (!f) {
                ctx.error(where, "unknown field " + inQuotes(it.key()) + " of " + p.type->name);
                ok = false;
                continue;
            }
            ok = f->load(self, it.value(), ctx, where) && ok;
        }
        if (validate && ok && p.type->validate)
            for (const auto& [field, reason] : p.type->validate(*p.component))
                ctx.error(field.empty() ? p.where : child(p.where, field), reason);
    }
}

// ---- Field contexts --------------------------------------------------------------------------

// What the ids of a file name, for the hints of its messages.
struct IdEntry {
    std::string where;
    std::string inTemplate;   // the template it belongs to, "" for a scene object
};
using IdTable = std::map<std::string, IdEntry, std::less<>>;

// Fields of a scene file: ids name the file's scene objects (and, while a template is checked,
// that template's own objects); templates and assets are the file's.
class FileContext : public FieldContext {
public:
    FileContext(App& app, Scene& scene, ProblemSink& sink, const IdTable& ids, const ObjectsById& objects)
        : app_(app), scene_(scene), sink_(sink), ids_(ids), objects_(objects)
    {
    }

    void setInner(const ObjectsById* inner) { inner_ = inner; }

    GameObject* findObject(std::string_view id) override
    {
        if (inner_)
            if (auto it = inner_->find(id); it != inner_->end()) return it->second;
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : it->second;
    }
    TemplateRef findTemplate(std::string_view id) override { return scene_.findTemplate(id); }
    ClipRef findClip(std::string_view name) override { return scene_.findClip(name); }
    SpriteRef findSprite(std::string_view name) override { return scene_.findSprite(name); }
    const Registry& registry() override { return app_.registry(); }
    void error(const std::string& where, const std::string& reason) override { sink_.add(where, reason + hint(reason)); }

private:
    // An id that exists but cannot be named from here deserves a word on why.
    std::string hint(const std::string& reason) const
    {
        static const std::string lead = "no object with id \"";
        if (reason.rfind(lead, 0) != 0) return "";
        std::string id = reason.substr(lead.size(), reason.find('"', lead.size()) - lead.size());
        auto it = ids_.find(id);
        if (it == ids_.end() || it->second.inTemplate.empty()) return "";
        if (it->second.inTemplate == id) return " (that is a template; only a template field takes it)";
        return " (it is inside template " + inQuotes(it->second.inTemplate) + ", and only that template's own objects can name it)";
    }

    App& app_;
    Scene& scene_;
    ProblemSink& sink_;
    const IdTable& ids_;
    const ObjectsById& objects_;
    const ObjectsById* inner_ = nullptr;
};

// Fields of a run-time copy: ids inside the template name the new copies, other ids whatever the
// app finds now. The template was checked at load, so what fails here is a game-rule miss: an
// object gone meanwhile reads as null, and nothing is reported.
class CopyContext : public FieldContext {
public:
    CopyContext(App& app, const Template& t, ObjectsById inner) : app_(app), template_(t), inner_(std::move(inner)), placeholders_(app) {}

    GameObject* findObject(std::string_view id) override
    {
        if (auto it = inner_.find(id); it != inner_.end()) return it->second;
        if (GameObject* o = app_.findById(id)) return o;
        // A stand-in that dies with this context, so the reference (and a list's entry) is null.
        return placeholders_.create(std::string(id));
    }
    TemplateRef findTemplate(std::string_view id) override { return app_.scene() ? app_.scene()->findTemplate(id) : nullptr; }
    ClipRef findClip(std::string_view name) override { return findNamed(template_.clips, name); }
    SpriteRef findSprite(std::string_view name) override { return findNamed(template_.sprites, name); }
    const Registry& registry() override { return app_.registry(); }
    void error(const std::string&, const std::string&) override {}

private:
    App& app_;
    const Template& template_;
    ObjectsById inner_;
    ObjectSet placeholders_;
};

// ---- The scene file --------------------------------------------------------------------------

class SceneReader {
public:
    SceneReader(App& app, Scene& scene, ProblemSink& sink) : app_(app), scene_(scene), sink_(sink) {}

    void read(const Json& doc);
    void readClips(const Json& j, const std::string& where);
    ClipRef readClip(const std::string& name, const Json& v, const std::string& at);
    void readSprites(const Json& j, const std::string& where);

private:
    void readSettings(const Json& j);
    void readAssets(const Json& j);
    const Json* listAt(const Json& doc, const char* key, const char* what);
    void collectIds(const Json& desc, const std::string& where, const std::string& inTemplate);

    App& app_;
    Scene& scene_;
    ProblemSink& sink_;
    IdTable ids_;
};

struct AssetKind {
    std::string_view key;
    void (SceneReader::*read)(const Json&, const std::string& where);
};

// One line per kind of asset a scene can declare.
const AssetKind kAssetKinds[] = {
    {"clips", &SceneReader::readClips},
    {"sprites", &SceneReader::readSprites},
};

void SceneReader::readSettings(const Json& j)
{
    if (!j.is_object()) {
        sink_.add("/settings", "expected an object of settings, got " + codec::jsonTypeName(j));
        return;
    }
    // Other keys belong to the scene's systems (physics, navigation), which read their own.
    scene_.settings = j;
    if (auto it = j.find("ambientLight"); it != j.end()) {
        ObjectsById none;
        FileContext ctx(app_, scene_, sink_, ids_, none);
        codec::Codec<Color>::load(scene_.ambientLight, *it, ctx, "/settings/ambientLight");
    }
    for (const auto& check : app_.registry().settingsChecks())
        check(j, [this](const std::string& where, const std::string& reason) { sink_.add(where, reason); });
}

void SceneReader::readAssets(const Json& j)
{
    if (!j.is_object()) {
        sink_.add("/assets", "expected an object of asset lists, got " + codec::jsonTypeName(j));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto kind = std::find_if(std::begin(kAssetKinds), std::end(kAssetKinds), [&](const AssetKind& k) { return k.key == it.key(); });
        if (kind == std::end(kAssetKinds)) {
            std::string known;
            for (const auto& k : kAssetKinds) known += (known.empty() ? "" : ", ") + std::string(k.key);
            sink_.add(child("/assets", it.key()), "unknown asset kind " + inQuotes(it.key()) + " (known: " + known + ")");
            continue;
        }
        (this->*kind->read)(it.value(), child("/assets", it.key()));
    }
}

void SceneReader::readClips(const Json& j, const std::string& where)
{
    if (!j.is_object()) {
        sink_.add(where, "expected an object of clips (a sound file, or a length in seconds), got " + codec::jsonTypeName(j));
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string at = child(where, it.key());
        // A broken entry still declares its name, so that the fields naming it add no second report.
        ClipRef clip = readClip(it.key(), it.value(), at);
        scene_.clips[it.key()] = clip ? std::move(clip) : std::make_shared<const AudioClip>(it.key());
    }
}

// A clip is a sound file named from the scene file's folder ("…/punch.wav", or {"file": …,
// "music": true}), whose length is the file's; or a number, the length of a silent clip.
ClipRef SceneReader::readClip(const std::string& name, const Json& v, const std::string& at)
{
    if (v.is_number()) {
        const double length = v.get<double>();
        if (!std::isfinite(length) || length <= 0 || length > 3.4e38) {
            sink_.add(at, "a clip's length is a number of seconds greater than 0, got " + v.dump());
            return nullptr;
        }
        return std::make_shared<const AudioClip>(AudioClip{name, static_cast<float>(length), "", false});
    }
    const Json* file = &v;
    bool music = false;
    if (v.is_object()) {
        for (auto k = v.begin(); k != v.end(); ++k)
            if (k.key() != "file" && k.key() != "music")
                sink_.add(child(at, k.key()), "unknown key " + inQuotes(k.key()) + " (known: file, music)");
        auto f = v.find("file");
        if (f == v.end()) {
            sink_.add(at, "a clip needs its sound file under \"file\"");
            return nullptr;
        }
        file = &*f;
        if (auto m = v.find("music"); m != v.end()) {
            if (!m->is_boolean()) sink_.add(child(at, "music"), "expected true or false, got " + codec::jsonTypeName(*m));
            else music = m->get<bool>();
        }
    }
    if (!file->is_string() || file->get<std::string>().empty()) {
        sink_.add(at, "expected a sound file, {\"file\": …, \"music\": true} or a length in seconds, got " +
                          codec::jsonTypeName(*file));
        return nullptr;
    }
    const std::string path = (fs::path(sink_.file()).parent_path() / file->get<std::string>()).lexically_normal().string();
    ClipFileInfo info;
    std::string reason;
    if (!readClipFile(path, info, reason)) {
        sink_.add(at, reason + ": " + path);
        return nullptr;
    }
    return std::make_shared<const AudioClip>(AudioClip{name, static_cast<float>(info.seconds()), path, music});
}

void SceneReader::readSprites(const Json& j, const std::string& where)
{
    if (!j.is_array()) {
        sink_.add(where, "expected a list of sprite names, got " + codec::jsonTypeName(j));
        return;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) {
            sink_.add(child(where, i), "expected a sprite name, got " + codec::jsonTypeName(j[i]));
            continue;
        }
        const std::string name = j[i].get<std::string>();
        if (!scene_.sprites.emplace(name, std::make_shared<const Sprite>(Sprite{name})).second)
            sink_.add(child(where, i), "the sprite " + inQuotes(name) + " is listed twice");
    }
}

const Json* SceneReader::listAt(const Json& doc, const char* key, const char* what)
{
    auto it = doc.find(key);
    if (it == doc.end()) return nullptr;
    if (!it->is_array()) {
        sink_.add(child("", key), std::string("expected a list of ") + what + ", got " + codec::jsonTypeName(*it));
        return nullptr;
    }
    return &*it;
}

// Ids are checked before any object is made, so that every reference, in any direction, meets
// the whole table.
void SceneReader::collectIds(const Json& desc, const std::string& where, const std::string& inTemplate)
{
    if (!desc.is_object()) return;   // reported when it is built
    if (auto it = desc.find("id"); it != desc.end()) {
        const std::string at = child(where, "id");
        if (!it->is_string()) {
            sink_.add(at, "expected an id string, got " + codec::jsonTypeName(*it));
        } else if (it->get<std::string>().empty()) {
            sink_.add(at, "an id cannot be empty");
        } else if (it->get<std::string>().find('#') != std::string::npos) {
            sink_.add(at, "an id cannot hold \"#\": copies made at run time are named with it");
        } else {
            auto [entry, fresh] = ids_.emplace(it->get<std::string>(), IdEntry{where, inTemplate});
            if (!fresh) sink_.add(at, "duplicate id " + inQuotes(it->get<std::string>()) + " (first at " + entry->second.where + ")");
        }
    }
    if (auto it = desc.find("children"); it != desc.end() && it->is_array())
        for (std::size_t i = 0; i < it->size(); ++i) collectIds((*it)[i], child(child(where, "children"), i), inTemplate);
}

void SceneReader::read(const Json& doc)
{
    if (!doc.is_object()) {
        sink_.add("", "expected the scene as an object {\"scene\": …, \"objects\": […]}, got " + codec::jsonTypeName(doc));
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!isOneOf(it.key(), kSceneKeys))
            sink_.add(child("", it.key()), "unknown key " + inQuotes(it.key()) + " (known: " + listOf(kSceneKeys) + ")");

    scene_.name = fs::path(sink_.file()).stem().string();
    if (auto it = doc.find("scene"); it != doc.end()) {
        if (it->is_string()) scene_.name = it->get<std::string>();
        else sink_.add("/scene", "expected the scene's name, got " + codec::jsonTypeName(*it));
    }
    if (auto it = doc.find("settings"); it != doc.end()) readSettings(*it);
    if (auto it = doc.find("assets"); it != doc.end()) readAssets(*it);

    const Json* templates = listAt(doc, "templates", "templates");
    const Json* objects = listAt(doc, "objects", "objects");

    // Ids first: templates, then scene objects.
    std::vector<std::pair<std::shared_ptr<Template>, std::size_t>> usable;
    if (templates)
        for (std::size_t i = 0; i < templates->size(); ++i) {
            const Json& t = (*templates)[i];
            const std::string where = child("/templates", i);
            if (!t.is_object()) {
                sink_.add(where, "expected a template description {\"id\": …}, got " + codec::jsonTypeName(t));
                continue;
            }
            auto id = t.find("id");
            if (id == t.end()) {
                sink_.add(where, "a template needs an \"id\"");
                continue;
            }
            collectIds(t, where, id->is_string() ? id->get<std::string>() : "");
            if (!id->is_string() || ids_.find(id->get<std::string>()) == ids_.end() ||
                ids_.find(id->get<std::string>())->second.where != where)
                continue;   // refused above
            auto made = std::make_shared<Template>(Template{id->get<std::string>(), t, sink_.file(), where, scene_.clips, scene_.sprites});
            scene_.templates[made->id] = made;
            usable.emplace_back(made, i);
        }
    if (objects)
        for (std::size_t i = 0; i < objects->size(); ++i) collectIds((*objects)[i], child("/objects", i), "");

    ActivationHold hold(app_);

    ObjectBuilder builder(app_, scene_.objects, sink_);
    if (objects)
        for (std::size_t i = 0; i < objects->size(); ++i) builder.build((*objects)[i], child("/objects", i), nullptr);
    ObjectsById byId;
    for (const auto& [id, o] : builder.ids())
        if (byId.emplace(id, o).second) scene_.registerId(id, o);

    FileContext ctx(app_, scene_, sink_, ids_, byId);
    builder.loadFields(ctx, true);

    // A template is checked by building a throwaway copy the way a run-time copy is built.
    for (const auto& [t, index] : usable) {
        ObjectSet scratch(app_);
        ObjectBuilder tb(app_, scratch, sink_);
        tb.build(t->data, t->where, nullptr);
        ObjectsById inner;
        for (const auto& [id, o] : tb.ids()) inner.emplace(id, o);
        ctx.setInner(&inner);
        tb.loadFields(ctx, true);
        ctx.setInner(nullptr);
    }
}

} // namespace

// ---- Entry points ----------------------------------------------------------------------------

bool readTextFile(const std::string& path, std::string& out, std::string& reason)
{
    std::error_code ec;
    if (!fs::exists(path, ec)) return reason = "no such file", false;
    if (fs::is_directory(path, ec)) return reason = "is a folder, not a file", false;
    if (!fs::is_regular_file(path, ec)) return reason = "is not a regular file", false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return reason = "cannot open the file", false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return reason = "cannot read the file", false;
    out = ss.str();
    return true;
}

bool parseJsonText(std::string_view text, const std::string& fileLabel, Json& out, std::vector<LoadProblem>& problems)
{
    ProblemSink sink(fileLabel, &problems);
    return parseJson(text, sink, out);
}

SceneLoadResult loadSceneText(App& app, std::string_view text, const std::string& fileLabel, int buildIndex)
{
    SceneLoadResult result;
    ProblemSink sink(fileLabel, &result.problems);
    Json doc;
    if (!parseJson(text, sink, doc)) return result;

    auto scene = std::make_unique<Scene>(app);
    scene->file = fileLabel;
    scene->buildIndex = buildIndex;
    SceneReader(app, *scene, sink).read(doc);
    // What only the whole scene can tell, once each part of it is sound.
    if (result.problems.empty())
        for (const auto& check : app.registry().sceneChecks())
            check(*scene, [&sink](const std::string& where, const std::string& reason) { sink.add(where, reason); });
    if (!result.problems.empty()) {
        // Nothing of the file stays: no object was woken, so they go without callbacks.
        scene.reset();
        sortProblems(result.problems);
        return result;
    }
    result.scene = std::move(scene);
    return result;
}

SceneLoadResult loadSceneFile(App& app, const std::string& path, int buildIndex)
{
    std::string text, reason;
    if (!readTextFile(path, text, reason)) {
        SceneLoadResult result;
        result.problems.push_back({path, "", reason});
        return result;
    }
    return loadSceneText(app, text, path, buildIndex);
}

std::vector<std::string> loadBuildList(const std::string& path, std::vector<LoadProblem>& problems)
{
    const std::size_t before = problems.size();
    std::string text, reason;
    if (!readTextFile(path, text, reason)) {
        problems.push_back({path, "", reason});
        return {};
    }
    Json doc;
    if (!parseJsonText(text, path, doc, problems)) return {};
    if (!doc.is_array()) {
        problems.push_back({path, "", "expected a list of scene file names, got " + codec::jsonTypeName(doc)});
        return {};
    }
    if (doc.empty()) problems.push_back({path, "", "the build list names no scene"});
    const fs::path folder = fs::path(path).parent_path();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const std::string where = child("", i);
        if (!doc[i].is_string()) {
            problems.push_back({path, where, "expected a scene file name, got " + codec::jsonTypeName(doc[i])});
            continue;
        }
        const std::string name = doc[i].get<std::string>();
        const std::string resolved = (folder / name).string();
        std::error_code ec;
        if (name.empty() || !fs::is_regular_file(resolved, ec)) {
            problems.push_back({path, where, "no such scene file " + inQuotes(name)});
            continue;
        }
        out.push_back(resolved);
    }
    // Indices must mean what the list says, so a list with a hole gives nothing.
    if (problems.size() != before) return {};
    return out;
}

GameObject* buildTemplate(App& app, const Template& t, GameObject* parent, const Vec3* position, const Quat* rotation)
{
    GameObject* root = nullptr;
    {
        ActivationHold hold(app);
        ProblemSink silent(t.file, nullptr);
        ObjectSet& set = parent ? parent->objectSet() : (app.scene() ? app.scene()->objects : app.persistentObjects());
        ObjectBuilder builder(app, set, silent);
        root = builder.build(t.data, t.where, parent);
        if (!root) return nullptr;
        {
            ObjectsById inner;
            for (const auto& [id, o] : builder.ids()) inner.emplace(id, o);
            CopyContext ctx(app, t, std::move(inner));
            builder.loadFields(ctx, false);
        }
        // "<template id>#<n>" for the copy, and the same "#<n>" for each of its children's ids.
        Scene* scene = app.scene();
        const std::string rootId = scene ? scene->nextInstanceId(t.id) : std::string();
        const std::string suffix = scene ? rootId.substr(t.id.size()) : std::string();
        for (const auto& [id, o] : builder.ids()) {
            if (!scene) {
                o->setId("");
                continue;
            }
            o->setId(o == root ? rootId : id + suffix);
            scene->registerId(o->id(), o);
        }
        if (position) root->transform().setPosition(*position);
        if (rotation) root->transform().setRotation(*rotation);
    }
    if (!app.activationSuspended()) app.activate(*root);
    return root;
}

void installSceneLoader(App& app)
{
    app.sceneLoader = [](App& a, const std::string& file, int buildIndex, std::string& error) -> std::unique_ptr<Scene> {
        SceneLoadResult r = loadSceneFile(a, file, buildIndex);
        if (!r.scene) {
            error.clear();
            for (const auto& p : r.problems) error += (error.empty() ? "" : "\n") + p.text();
        }
        return std::move(r.scene);
    };
    app.templateBuilder = buildTemplate;
}

std::vector<LoadProblem> checkSceneFile(const std::shared_ptr<const Registry>& registry, const std::string& path)
{
    App scratch(registry);
    return loadSceneFile(scratch, path, 0).problems;
}

} // namespace dt
