#include "engine/SceneLoader.h"

#include "engine/ClipFile.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Model.h"
#include "engine/ModelLayout.h"
#include "engine/ObjectSet.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <sstream>

namespace dt {

std::string LoadProblem::text() const
{
    std::string s = where.empty() ? file + ": " + reason : file + ": " + where + ": " + reason;
    return via.empty() ? s : s + " (used by " + via + ")";
}

namespace {

namespace fs = std::filesystem;

// "$schema" names the JSON Schema an editor checks the file against; the game reads nothing of it.
constexpr std::string_view kSceneKeys[] = {"$schema", "scene", "settings", "assets", "prefabs", "templates", "objects"};
constexpr std::string_view kPrefabFileKeys[] = {"$schema", "prefabs", "define"};
constexpr std::string_view kInstanceKeys[] = {"id",     "prefab",   "keepIds",  "name",  "tag",      "layer",
                                              "active", "position", "rotation", "scale", "overrides"};
// What an override may set on an object of an instance, besides its components' fields.
constexpr std::string_view kOverridableKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale"};
// The override that adds a child object to an object of an instance ("+child", "arm/+child").
constexpr std::string_view kAddChild = "+child";

// Joins an instance's id to the ids inside it; no id may hold it otherwise.
constexpr char kIdSeparator = '/';
// Prefabs inside prefabs, and the objects they lay out, stop somewhere short of the stack and the
// memory: ten prefabs of ten instances each would otherwise make ten billion objects. The largest
// level lays out well under a thousand.
constexpr std::size_t kMaxPrefabDepth = 32;
constexpr std::size_t kMaxLaidOutObjects = 20000;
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

std::string token(std::string_view key) { return jsonPointerToken(key); }

// The document's root is the empty string, so child("", "scene") gives "/scene", and index 0 under
// "/objects/2/components" gives "/objects/2/components/0".
std::string child(const std::string& where, std::string_view key) { return where + "/" + token(key); }
std::string child(const std::string& where, std::size_t index) { return where + "/" + std::to_string(index); }

// Reports each key of `desc` that is not one of `known`, "of" what (" of an object", or "").
template <std::size_t N, class Report>
void refuseUnknownKeys(const Json& desc, const std::string& where, const std::string_view (&known)[N], const char* of, Report report)
{
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (!isOneOf(it.key(), known))
            report(child(where, it.key()), "unknown key " + inQuotes(it.key()) + of + " (known: " + listOf(known) + ")");
}


// Where a part of a scene with its prefab instances laid out was written: the file, the place in
// it, and the instances that brought it in.
struct Origin {
    std::string file;
    std::string where;
    std::string via;
};
// By the place in the laid-out scene; a place not listed comes from its nearest listed ancestor.
using Origins = std::map<std::string, Origin, std::less<>>;

std::optional<Origin> originOf(const Origins& origins, const std::string& where)
{
    std::string at = where;
    for (;;) {
        if (auto it = origins.find(at); it != origins.end())
            return Origin{it->second.file, it->second.where + where.substr(at.size()), it->second.via};
        const auto slash = at.rfind('/');
        if (at.empty() || slash == std::string::npos) return std::nullopt;
        at.erase(slash);
    }
}

// Where problems go; a sink without a list drops them (run-time copies of checked templates).
// With origins, a place inside an instance is reported in the prefab file that wrote it.
class ProblemSink {
public:
    ProblemSink(std::string file, std::vector<LoadProblem>* out) : file_(std::move(file)), out_(out) {}
    void add(std::string where, std::string reason)
    {
        ++added_;
        if (!out_) return;
        if (origins_)
            if (auto o = originOf(*origins_, where)) {
                out_->push_back({std::move(o->file), std::move(o->where), std::move(reason), std::move(o->via)});
                return;
            }
        out_->push_back({file_, std::move(where), std::move(reason)});
    }
    // A place as a message names it: the pointer alone when it is in this file.
    std::string describe(const std::string& where) const
    {
        if (origins_)
            if (auto o = originOf(*origins_, where); o && (o->file != file_ || !o->via.empty())) return o->file + ": " + o->where;
        return where;
    }
    void setOrigins(const Origins* origins) { origins_ = origins; }
    const std::string& file() const { return file_; }
    std::vector<LoadProblem>* list() const { return out_; }
    // Problems added so far, kept or dropped.
    std::size_t added() const { return added_; }

private:
    std::string file_;
    std::vector<LoadProblem>* out_;
    std::size_t added_ = 0;
    const Origins* origins_ = nullptr;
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
    // The library quotes the token it stopped at, which may be a number 200 KB long.
    return textExcerpt(w, 2 * kExcerptLength);
}

// Builds the document while it reads, to report keys written twice (the plain parser keeps the
// last one silently) and to refuse absurd nesting.
class JsonReader {
public:
    JsonReader(std::string_view text, ProblemSink& sink) : text_(text), sink_(sink) {}

    Json root;

    // The parser calls these methods as it meets each piece of the text. Returning true lets it go
    // on; returning false ends the parse.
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
        // A repeated key is reported but doesn't stop the parse, so later problems still show up.
        // Its new value then overwrites the earlier one in place.
        if (!f.keys.insert(k).second) sink_.add(child(f.pointer, k), "the key " + inQuotes(k) + " is written twice in one object");
        // Kept for the value that follows. One string is enough for all levels, because a value is
        // placed under its key before any key nested inside it is read.
        key_ = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const Json::exception& ex)
    {
        // Broken syntax leaves nothing to continue from, so this ends the parse, unlike a repeated
        // key. The position is worked out again from the text, so that it can stand in the
        // problem's place field.
        sink_.add(lineColumn(text_, position), reasonOf(ex));
        return false;
    }

private:
    // One container still open. The value pointer leads into root or a container below it, the
    // pointer string is its place in the document, and keys holds the names already seen; for an
    // array it stays empty.
    struct Frame {
        Json* value;
        std::string pointer;
        std::set<std::string> keys;
    };

    // Containers on the stack are never elements of the innermost one, so adding to it moves none
    // of them.
    Json* place(Json v, std::string& pointer)
    {
        // With no container open, the value is the document itself, and its pointer stays empty.
        if (frames_.empty()) {
            root = std::move(v);
            return &root;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) {
            // The size is taken before the push, so it is the new element's index: the third
            // element gets "/2".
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
        // The test comes before the push, so container 256 is opened with 255 on the stack and
        // container 257 is refused. The refused one already sits in root, which does no harm
        // because parseJson drops root when the parse fails.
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

// The last clean parse of each file: a run reads its scenes and prefab files again at every load.
// The entry is used only when the text is the same, byte for byte, so an edited file is always
// parsed again; a text with problems is never kept, so they are reported every time. What only
// reads the document shares it rather than copying it.
struct ParsedText {
    std::string text;
    std::shared_ptr<const Json> doc;
};

std::mutex parsedMutex;
std::map<std::string, ParsedText, std::less<>> parsedByFile;

// Null when the text could not be read as JSON at all.
std::shared_ptr<const Json> parseShared(std::string_view text, ProblemSink& sink)
{
    {
        std::lock_guard lock(parsedMutex);
        if (auto it = parsedByFile.find(sink.file()); it != parsedByFile.end() && it->second.text == text) return it->second.doc;
    }
    const std::size_t before = sink.added();
    JsonReader reader(text, sink);
    if (!Json::sax_parse(text, &reader, Json::input_format_t::json, true, false)) return nullptr;
    auto doc = std::make_shared<const Json>(std::move(reader.root));
    if (sink.added() == before) {
        std::lock_guard lock(parsedMutex);
        ParsedText& entry = parsedByFile[sink.file()];
        entry.text.assign(text);
        entry.doc = doc;
    }
    return doc;
}

bool parseJson(std::string_view text, ProblemSink& sink, Json& out)
{
    std::shared_ptr<const Json> doc = parseShared(text, sink);
    if (!doc) return false;
    out = *doc;
    return true;
}

// ---- Problems in reading order ---------------------------------------------------------------

std::vector<std::string> tokensOf(const std::string& pointer)
{
    // "/objects/2" gives "", "objects" and "2", and an empty pointer gives a single empty token.
    // Slashes inside keys were escaped by token, so each slash found here separates two levels.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = pointer.find('/', start);
        // For the last token slash is npos, and substr cuts the oversized length at the end of the
        // string.
        out.push_back(pointer.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

bool isNumber(const std::string& s)
{
    // The empty test is needed because all_of is true for an empty range.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// List indices compare as numbers, so /objects/2 comes before /objects/10.
bool pointerBefore(const LoadProblem& a, const LoadProblem& b)
{
    auto ta = tokensOf(a.where), tb = tokensOf(b.where);
    for (std::size_t i = 0; i < ta.size() && i < tb.size(); ++i) {
        if (ta[i] == tb[i]) continue;
        // Indices carry no leading zeros, so fewer digits means a smaller number: "2" comes before
        // "10" by length. With equal lengths, text order is number order. Nothing is converted, so
        // a long run of digits used as a key cannot overflow.
        if (isNumber(ta[i]) && isNumber(tb[i]))
            return ta[i].size() != tb[i].size() ? ta[i].size() < tb[i].size() : ta[i] < tb[i];
        return ta[i] < tb[i];
    }
    // When one pointer is the start of the other, the shorter goes first, so a problem of an
    // object precedes those of its fields.
    return ta.size() < tb.size();
}

// The file's own problems first, then each prefab file's; a place inside a prefab used twice is
// reported once, for the first instance.
void sortProblems(std::vector<LoadProblem>& problems, const std::string& file)
{
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    std::vector<LoadProblem> unique;
    for (auto& p : problems)
        if (seen.emplace(p.file, p.where, p.reason).second) unique.push_back(std::move(p));
    problems = std::move(unique);
    std::stable_sort(problems.begin(), problems.end(), [&file](const LoadProblem& a, const LoadProblem& b) {
        if (a.file != b.file) return a.file == file || (b.file != file && a.file < b.file);
        return pointerBefore(a, b);
    });
}

// ---- Objects and components from descriptions ------------------------------------------------

class ActivationHold {
public:
    // Activation is suspended for as long as this lives, and the destructor resumes it on every
    // way out of the scope, early returns included. Copying is deleted because a copy would resume
    // a second time for one suspension.
    explicit ActivationHold(App& app) : app_(app) { app_.suspendActivation(); }
    ~ActivationHold() { app_.resumeActivation(); }
    ActivationHold(const ActivationHold&) = delete;
    ActivationHold& operator=(const ActivationHold&) = delete;

private:
    App& app_;
};

using ObjectsById = std::map<std::string, GameObject*, std::less<>>;

// The names an instance's fields see: its own objects first, then those of the instance around
// it, then the scene's.
struct Scope {
    std::string prefix;     // the ids of the instance's objects begin with it
    std::string rootLocal;  // the prefab's own id for its root…
    std::string rootId;     // …names the instance's root
    const Scope* outer;
};

// What laying out the instances leaves for the builder besides the descriptions themselves.
struct Expansion {
    Origins origins;
    // The scope each object, added component and overridden field names ids in (null: the scene).
    std::map<std::string, const Scope*, std::less<>> scopes;
    std::set<std::string, std::less<>> removed;   // components an instance takes away
    std::deque<Scope> store;
    std::vector<std::string> files;   // the prefab files read or tried, each once

    const Scope* scopeAt(const std::string& where, const Scope* otherwise) const
    {
        auto it = scopes.find(where);
        return it == scopes.end() ? otherwise : it->second;
    }
};

// A field context that knows which instance the field being loaded belongs to.
class ScopedContext : public FieldContext {
public:
    const Scope* scope = nullptr;

protected:
    GameObject* findScoped(std::string_view id, const ObjectsById& objects) const
    {
        auto find = [&objects](std::string_view key) -> GameObject* {
            auto it = objects.find(key);
            return it == objects.end() ? nullptr : it->second;
        };
        for (const Scope* s = scope; s; s = s->outer) {
            if (id == s->rootLocal) return find(s->rootId);
            if (!s->prefix.empty())
                if (GameObject* o = find(s->prefix + std::string(id))) return o;
        }
        return find(id);
    }
};

// Makes objects and their components (with the registered defaults) in a first pass, then loads
// the fields in a second, once every object a field may name exists. Scene files and run-time
// copies of templates go through the same code.
class ObjectBuilder {
public:
    ObjectBuilder(App& app, ObjectSet& set, ProblemSink& sink, const Expansion* expansion = nullptr)
        : app_(app), set_(set), sink_(sink), expansion_(expansion)
    {
    }

    // The object and its subtree, in scene order; null when the description is not an object.
    GameObject* build(const Json& desc, const std::string& where, GameObject* parent) { return build(desc, where, parent, nullptr); }

    // Loads every field through its codec; then, when asked, runs the types' own checks on each
    // component whose fields all loaded.
    void loadFields(ScopedContext& ctx, bool validate);

    // The ids of the built objects, in file order (duplicates are the caller's to refuse).
    const std::vector<std::pair<std::string, GameObject*>>& ids() const { return ids_; }

    // Gives each built Model the file the layout loaded for it, by the component's place.
    void attachModels(const std::map<std::string, ModelRef, std::less<>>& models)
    {
        for (const Pending& p : pending_)
            if (auto* m = dynamic_cast<Model*>(p.component))
                if (auto it = models.find(p.where); it != models.end()) m->setAsset(it->second);
    }

private:
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const Json* desc;
        std::string where;
        const Scope* scope;
    };

    GameObject* build(const Json& desc, const std::string& where, GameObject* parent, const Scope* scope);
    void addComponent(GameObject& o, const Json& desc, const std::string& where, const Scope* scope);
    const Scope* scopeAt(const std::string& where, const Scope* otherwise) const
    {
        return expansion_ ? expansion_->scopeAt(where, otherwise) : otherwise;
    }
    bool readVec3(const Json& desc, const char* key, const std::string& where, Vec3& out);

    App& app_;
    ObjectSet& set_;
    ProblemSink& sink_;
    const Expansion* expansion_;
    std::vector<Pending> pending_;
    std::vector<std::pair<std::string, GameObject*>> ids_;
};

bool ObjectBuilder::readVec3(const Json& desc, const char* key, const std::string& where, Vec3& out)
{
    auto it = desc.find(key);
    if (it == desc.end()) return false;
    if (codec::readVec3(out, *it)) return true;
    sink_.add(child(where, key), "expected three finite numbers [x, y, z], got " + jsonExcerpt(*it));
    return false;
}

GameObject* ObjectBuilder::build(const Json& desc, const std::string& where, GameObject* parent, const Scope* inherited)
{
    const Scope* scope = scopeAt(where, inherited);
    if (!desc.is_object()) {
        sink_.add(where, "expected an object description {…}, got " + codec::jsonTypeName(desc));
        return nullptr;
    }
    refuseUnknownKeys(desc, where, kObjectKeys, " of an object", [this](std::string at, std::string reason) { sink_.add(std::move(at), std::move(reason)); });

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
            for (std::size_t i = 0; i < it->size(); ++i) addComponent(*o, (*it)[i], child(child(where, "components"), i), scope);
    }
    if (auto it = desc.find("children"); it != desc.end()) {
        if (!it->is_array()) sink_.add(child(where, "children"), "expected a list of objects, got " + codec::jsonTypeName(*it));
        else
            for (std::size_t i = 0; i < it->size(); ++i) build((*it)[i], child(child(where, "children"), i), o, scope);
    }
    return o;
}

void ObjectBuilder::addComponent(GameObject& o, const Json& desc, const std::string& where, const Scope* scope)
{
    if (expansion_ && expansion_->removed.count(where)) return;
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
    pending_.push_back({c, info, &desc, where, scopeAt(where, scope)});
}

void ObjectBuilder::loadFields(ScopedContext& ctx, bool validate)
{
    for (const Pending& p : pending_) {
        void* self = p.type->self(p.component);
        bool ok = true;
        for (auto it = p.desc->begin(); it != p.desc->end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            const std::string where = child(p.where, it.key());
            // A value an instance's override wrote names ids as the instance's writer sees them.
            ctx.scope = scopeAt(where, p.scope);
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
    // Place of the object that first claimed the id, as in "/objects/0"; a duplicate's message
    // quotes it.
    std::string where;
    std::string inTemplate;   // the template it belongs to, "" for a scene object
};
using IdTable = std::map<std::string, IdEntry, std::less<>>;

// Fields of a scene file: ids name the file's scene objects (and, while a template is checked,
// that template's own objects); templates and assets are the file's.
class FileContext : public ScopedContext {
public:
    // The two tables are held by reference: they have to outlive the context, and read fills them
    // before fields are loaded.
    FileContext(App& app, Scene& scene, ProblemSink& sink, const IdTable& ids, const ObjectsById& objects)
        : app_(app), scene_(scene), sink_(sink), ids_(ids), objects_(objects)
    {
    }

    void setInner(const ObjectsById* inner) { inner_ = inner; }
    // Where the ids of the templates that fields name go, while a template is checked.
    void setTemplatesNamed(std::set<std::string, std::less<>>* named) { named_ = named; }

    GameObject* findObject(std::string_view id) override
    {
        if (inner_)
            if (auto it = inner_->find(id); it != inner_->end()) return it->second;
        return findScoped(id, objects_);
    }
    TemplateRef findTemplate(std::string_view id) override
    {
        TemplateRef t = scene_.findTemplate(id);
        if (t && named_) named_->insert(t->id);
        return t;
    }
    ClipRef findClip(std::string_view name) override { return scene_.findClip(name); }
    SpriteRef findSprite(std::string_view name) override { return scene_.findSprite(name); }
    const Registry& registry() override { return app_.registry(); }
    void error(const std::string& where, const std::string& reason) override { sink_.add(where, reason + hint(reason)); }

private:
    // An id that exists but cannot be named from here deserves a word on why.
    std::string hint(const std::string& reason) const
    {
        // The hint depends on the exact wording of the reason: if the message for a missing object
        // changes, this text has to change with it, or the hint disappears without an error.
        static const std::string lead = "no object with id \"";
        if (reason.rfind(lead, 0) != 0) return "";
        // Takes what stands between the quotes: from a reason that starts with no object with id
        // "lamp" it cuts lamp.
        std::string id = reason.substr(lead.size(), reason.find('"', lead.size()) - lead.size());
        auto it = ids_.find(id);
        if (it == ids_.end() || it->second.inTemplate.empty()) return "";
        // A template's root is entered under its own id, so equal strings mean that the id names
        // the template itself and not an object inside it.
        if (it->second.inTemplate == id) return " (that is a template; only a template field takes it)";
        return " (it is inside template " + inQuotes(it->second.inTemplate) + ", and only that template's own objects can name it)";
    }

    App& app_;
    Scene& scene_;
    ProblemSink& sink_;
    const IdTable& ids_;
    const ObjectsById& objects_;
    const ObjectsById* inner_ = nullptr;
    std::set<std::string, std::less<>>* named_ = nullptr;
};

// Fields of a run-time copy: ids inside the template name the new copies, other ids whatever the
// app finds now. The template was checked at load, so what fails here is a game-rule miss: an
// object gone meanwhile reads as null, and nothing is reported.
class CopyContext : public ScopedContext {
public:
    // The template is kept by reference and must outlive the context, while the id map is moved in
    // and owned.
    CopyContext(App& app, const Template& t, ObjectsById inner) : app_(app), template_(t), inner_(std::move(inner)), placeholders_(app) {}

    GameObject* findObject(std::string_view id) override
    {
        // The copy's own objects go first, so that a reference within the template leads to this
        // copy's object and not to another holder of the same id.
        if (auto it = inner_.find(id); it != inner_.end()) return it->second;
        if (GameObject* o = app_.findById(id)) return o;
        // A stand-in that dies with this context, so the reference (and a list's entry) is null.
        return placeholders_.create(std::string(id));
    }
    // Templates come from the scene current at the time of the copy, and without a scene the
    // answer is null. Clips and sprites come from the template itself, which carries its own.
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

// ---- Prefabs ---------------------------------------------------------------------------------

// A prefab file as read: the prefabs it defines and the prefab files it uses. A scene stands as
// one with no definitions of its own.
struct PrefabFile {
    std::string label;   // the file as messages name it
    std::map<std::string, std::pair<const Json*, std::string>, std::less<>> own;   // id: description, place
    std::vector<const PrefabFile*> uses;
    bool broken = false;   // it, or a file it uses, had problems: names it lacks are not reported again
    std::shared_ptr<const Json> doc;
};

struct PrefabDef {
    const PrefabFile* file;
    const Json* desc;
    std::string where;
};

// What a file can instance: its own prefabs, then those of the files it uses.
std::optional<PrefabDef> findPrefab(const PrefabFile& f, std::string_view name)
{
    if (auto it = f.own.find(name); it != f.own.end()) return PrefabDef{&f, it->second.first, it->second.second};
    for (const PrefabFile* u : f.uses)
        if (auto it = u->own.find(name); it != u->own.end()) return PrefabDef{u, it->second.first, it->second.second};
    return std::nullopt;
}

// Reads each prefab file once per load, wherever it is used from.
class PrefabLibrary {
public:
    explicit PrefabLibrary(std::vector<LoadProblem>& problems) : problems_(problems) {}

    // The files of a "prefabs" list, each relative to `folder`; problems with an entry are the
    // list's, problems inside a file that file's own.
    void use(PrefabFile& user, const Json& list, const std::string& where, const fs::path& folder, ProblemSink& sink);

    // A prefab file named on its own (for `check`): problems with reading it have no place.
    const PrefabFile* open(const std::string& path);

    // Every prefab file a list named, read or not (a missing one may appear later), each once.
    const std::vector<std::string>& named() const { return named_; }
    // Each file read and the text it held, to tell later whether a layout still holds.
    const std::vector<std::pair<std::string, std::string>>& texts() const { return texts_; }

private:
    PrefabFile* read(const std::string& label, const std::string& key, std::string& reason);

    std::vector<LoadProblem>& problems_;
    std::map<std::string, std::unique_ptr<PrefabFile>> files_;   // by full path
    std::vector<std::pair<std::string, std::string>> reading_;   // full path and label of each file being read
    std::vector<std::string> named_;
    std::vector<std::pair<std::string, std::string>> texts_;
};

std::string fileKey(const std::string& label)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(label, ec);
    return ec ? fs::path(label).lexically_normal().string() : p.string();
}

void PrefabLibrary::use(PrefabFile& user, const Json& list, const std::string& where, const fs::path& folder, ProblemSink& sink)
{
    if (!list.is_array()) {
        sink.add(where, "expected a list of prefab file names, got " + codec::jsonTypeName(list));
        user.broken = true;
        return;
    }
    std::map<std::string, std::string, std::less<>> given;   // prefab id: the file that gave it
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = child(where, i);
        if (!list[i].is_string() || list[i].get<std::string>().empty()) {
            sink.add(at, "expected a prefab file name, got " + (list[i].is_string() ? std::string("\"\"") : codec::jsonTypeName(list[i])));
            user.broken = true;
            continue;
        }
        const std::string name = list[i].get<std::string>();
        const std::string label = (folder / name).lexically_normal().generic_string();
        const std::string key = fileKey(label);
        if (std::find(named_.begin(), named_.end(), label) == named_.end()) named_.push_back(label);
        auto circle = std::find_if(reading_.begin(), reading_.end(), [&key](const auto& r) { return r.first == key; });
        if (circle != reading_.end()) {
            std::string chain;
            for (auto it = circle; it != reading_.end(); ++it) chain += it->second + " → ";
            sink.add(at, "the prefab files use each other in a circle: " + chain + label);
            user.broken = true;
            continue;
        }
        PrefabFile* f = nullptr;
        if (auto it = files_.find(key); it != files_.end()) {
            f = it->second.get();
        } else {
            std::string reason;
            f = read(label, key, reason);
            if (!f) {
                sink.add(at, "cannot use the prefab file " + inQuotes(name) + ": " + reason);
                user.broken = true;
                continue;
            }
        }
        if (std::find(user.uses.begin(), user.uses.end(), f) != user.uses.end()) {
            sink.add(at, "the prefab file " + inQuotes(name) + " is listed twice");
            continue;
        }
        user.broken = user.broken || f->broken;
        for (const auto& [id, def] : f->own)
            if (auto [first, fresh] = given.emplace(id, f->label); !fresh)
                sink.add(at, "prefab " + inQuotes(id) + " is defined both in " + first->second + " and in " + f->label);
        user.uses.push_back(f);
    }
}

const PrefabFile* PrefabLibrary::open(const std::string& path)
{
    std::string reason;
    const PrefabFile* f = read(path, fileKey(path), reason);
    if (!f) problems_.push_back({path, "", reason});
    return f;
}

PrefabFile* PrefabLibrary::read(const std::string& label, const std::string& key, std::string& reason)
{
    std::string text;
    if (!readTextFile(label, text, reason)) return nullptr;
    texts_.emplace_back(label, text);
    auto& slot = files_[key];
    slot = std::make_unique<PrefabFile>();
    PrefabFile& f = *slot;
    f.label = label;
    const std::size_t before = problems_.size();
    ProblemSink sink(label, &problems_);
    reading_.emplace_back(key, label);
    [&] {
        if (!(f.doc = parseShared(text, sink))) return;
        const Json& doc = *f.doc;
        if (!doc.is_object()) {
            sink.add("", "expected a prefab file {\"define\": […]}, got " + codec::jsonTypeName(doc));
            return;
        }
        refuseUnknownKeys(doc, "", kPrefabFileKeys, "", [&sink](std::string at, std::string reason) { sink.add(std::move(at), std::move(reason)); });
        if (auto it = doc.find("prefabs"); it != doc.end()) use(f, *it, "/prefabs", fs::path(label).parent_path(), sink);
        auto define = doc.find("define");
        if (define == doc.end()) return sink.add("", "a prefab file needs a \"define\" list of prefabs");
        if (!define->is_array()) return sink.add("/define", "expected a list of prefabs, got " + codec::jsonTypeName(*define));
        for (std::size_t i = 0; i < define->size(); ++i) {
            const Json& d = (*define)[i];
            const std::string where = child("/define", i);
            auto id = d.is_object() ? d.find("id") : d.end();
            if (!d.is_object()) sink.add(where, "expected a prefab description {\"id\": …}, got " + codec::jsonTypeName(d));
            else if (id == d.end()) sink.add(where, "a prefab needs an \"id\"");
            else if (d.contains("prefab"))
                sink.add(child(where, "prefab"), "a prefab cannot be an instance itself; an instance can be one of its children");
            else if (!id->is_string()) sink.add(child(where, "id"), "expected an id string, got " + codec::jsonTypeName(*id));
            else if (id->get<std::string>().empty()) sink.add(child(where, "id"), "an id cannot be empty");
            else if (id->get<std::string>().find_first_of("/#") != std::string::npos)
                sink.add(child(where, "id"), "an id cannot hold \"/\" or \"#\": they join the ids of instances and of copies");
            else if (auto [first, fresh] = f.own.emplace(id->get<std::string>(), std::make_pair(&d, where)); !fresh)
                sink.add(child(where, "id"), "prefab " + inQuotes(first->first) + " is defined twice (first at " + first->second.second + ")");
        }
    }();
    reading_.pop_back();
    f.broken = f.broken || problems_.size() != before;
    return &f;
}

// Lays out the instances of a scene (or a prefab file being checked): each becomes the object
// description of its prefab, with the instance's ids, keys and overrides, so that the builder sees
// plain objects; the expansion remembers where each part was written.
class Expander {
public:
    Expander(Expansion& x, std::vector<LoadProblem>& problems) : x_(x), problems_(problems) {}

    // `src` is the place of `desc` in `file`, `out` its place in the laid-out scene.
    Json expand(const Json& desc, const PrefabFile& file, const std::string& src, const std::string& out, const std::string& prefix,
                const Scope* scope, const std::string& via);

private:
    Json instance(const Json& desc, const PrefabFile& file, const std::string& src, const std::string& out, const std::string& prefix,
                  const Scope* scope, const std::string& via);
    struct Target {
        const PrefabFile& file;
        const std::string& at;
        const std::string& via;
        const Scope* scope;
    };
    // `own` is the instance's scope, which a child the override adds belongs to.
    void applyOverride(Json& root, const std::string& out, const std::string& prefix, const Scope* own, const std::string& prefab,
                       const std::string& key, const Json& value, const Target& t);
    void report(const PrefabFile& file, const std::string& where, std::string reason, const std::string& via)
    {
        problems_.push_back({file.label, where, std::move(reason), via});
    }

    Expansion& x_;
    std::vector<LoadProblem>& problems_;
    std::vector<std::string> chain_;   // "file (prefab)" of each instance being laid out
    std::size_t objects_ = 0;
    bool tooMany_ = false;
};

Json Expander::expand(const Json& desc, const PrefabFile& file, const std::string& src, const std::string& out, const std::string& prefix,
                      const Scope* scope, const std::string& via)
{
    x_.origins[out] = {file.label, src, via};
    x_.scopes[out] = scope;
    if (!desc.is_object()) return desc;   // reported when it is built
    if (static_cast<std::size_t>(std::count(out.begin(), out.end(), '/')) > 2 * kMaxJsonDepth) {
        report(file, src, fmt::format("the prefab instances nest objects deeper than {} levels", kMaxJsonDepth), via);
        return Json::object();
    }
    if (++objects_ > kMaxLaidOutObjects) {
        if (!tooMany_) report(file, src, fmt::format("the prefab instances lay out more than {} objects", kMaxLaidOutObjects), via);
        tooMany_ = true;
        return Json::object();
    }
    if (desc.contains("prefab")) return instance(desc, file, src, out, prefix, scope, via);

    // Everything but the children, which are laid out one by one below: copied with the rest, each
    // level would copy every level under it again.
    Json copy(Json::value_t::object);
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (it.key() != "children" || !it->is_array()) copy.emplace(it.key(), *it);
    if (auto id = copy.find("id"); id != copy.end() && id->is_string() && !id->get<std::string>().empty()) {
        if (id->get<std::string>().find(kIdSeparator) != std::string::npos)
            report(file, child(src, "id"), "an id cannot hold \"/\": it joins an instance's id to the ids inside it", via);
        // Named as the prefab writes it, the same in every instance.
        if (!prefix.empty() && !copy.contains("name")) copy["name"] = *id;
        *id = prefix + id->get<std::string>();
    }
    if (auto kids = desc.find("children"); kids != desc.end() && kids->is_array()) {
        Json& laid = copy["children"] = Json::array();
        for (std::size_t i = 0; i < kids->size(); ++i)
            laid.push_back(expand((*kids)[i], file, child(child(src, "children"), i), child(child(out, "children"), i), prefix, scope, via));
    }
    // What hangs from a model's joints is laid out like children (the joints themselves later).
    if (auto joints = copy.find("joints"); joints != copy.end() && joints->is_object())
        for (auto e = joints->begin(); e != joints->end(); ++e) {
            auto kids = e->is_object() ? e->find("children") : e->end();
            if (kids == e->end() || !kids->is_array()) continue;
            const Json& written = (*desc.find("joints"))[e.key()]["children"];
            const std::string eSrc = child(child(src, "joints"), e.key()), eOut = child(child(out, "joints"), e.key());
            for (std::size_t i = 0; i < kids->size(); ++i)
                (*kids)[i] = expand(written[i], file, child(child(eSrc, "children"), i), child(child(eOut, "children"), i), prefix, scope, via);
        }
    return copy;
}

Json Expander::instance(const Json& desc, const PrefabFile& file, const std::string& src, const std::string& out, const std::string& prefix,
                        const Scope* scope, const std::string& via)
{
    refuseUnknownKeys(desc, src, kInstanceKeys, " of a prefab instance",
                      [&](const std::string& at, std::string reason) { report(file, at, std::move(reason), via); });

    bool keepIds = false;
    if (auto it = desc.find("keepIds"); it != desc.end()) {
        if (it->is_boolean()) keepIds = it->get<bool>();
        else report(file, child(src, "keepIds"), "expected a bool, got " + codec::jsonTypeName(*it), via);
    }
    std::string id;
    bool idOk = true;
    if (auto it = desc.find("id"); it != desc.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) {
            report(file, child(src, "id"), it->is_string() ? "an id cannot be empty" : "expected an id string, got " + codec::jsonTypeName(*it), via);
            idOk = false;
        } else if (it->get<std::string>().find_first_of("/#") != std::string::npos) {
            report(file, child(src, "id"), "an id cannot hold \"/\" or \"#\": they join the ids of instances and of copies", via);
            idOk = false;
        } else {
            id = it->get<std::string>();
        }
    } else if (!keepIds) {
        report(file, src, "a prefab instance needs an \"id\" (its objects' ids begin with it), or \"keepIds\": true", via);
        idOk = false;
    }
    // What stands in for a broken instance: its id, so that references to it are not reported too.
    Json stand = Json::object();
    if (!id.empty()) stand["id"] = prefix + id;

    auto name = desc.find("prefab");
    if (!name->is_string()) {
        report(file, child(src, "prefab"), "expected a prefab's id, got " + codec::jsonTypeName(*name), via);
        return stand;
    }
    const std::string prefab = name->get<std::string>();
    auto def = findPrefab(file, prefab);
    if (!def) {
        if (!file.broken) {
            std::string known;
            for (const PrefabFile* u : file.uses) known += (known.empty() ? "" : ", ") + u->label;
            report(file, child(src, "prefab"),
                   "no prefab " + inQuotes(prefab) + (known.empty() ? " (this file uses no prefab files)" : " in " + known), via);
        }
        return stand;
    }
    const std::string link = def->file->label + " (" + prefab + ")";
    if (auto circle = std::find(chain_.begin(), chain_.end(), link); circle != chain_.end()) {
        std::string chain;
        for (auto it = circle; it != chain_.end(); ++it) chain += *it + " → ";
        report(file, child(src, "prefab"), "prefab " + inQuotes(prefab) + " contains itself: " + chain + link, via);
        return stand;
    }
    if (chain_.size() >= kMaxPrefabDepth) {
        report(file, child(src, "prefab"), fmt::format("prefabs nested deeper than {} instances", kMaxPrefabDepth), via);
        return stand;
    }
    if (!idOk && !keepIds) return stand;

    const std::string& ownId = (*def->desc)["id"].get_ref<const std::string&>();
    const std::string rootId = prefix + (id.empty() ? ownId : id);
    const std::string inner = keepIds ? prefix : rootId + kIdSeparator;
    const Scope* own = &x_.store.emplace_back(Scope{inner, ownId, rootId, scope});
    const std::string innerVia = inQuotes(rootId) + " at " + file.label + ": " + src + (via.empty() ? "" : ", " + via);

    chain_.push_back(link);
    Json root = expand(*def->desc, *def->file, def->where, out, inner, own, innerVia);
    chain_.pop_back();
    root["id"] = rootId;
    if (!id.empty()) x_.origins[child(out, "id")] = {file.label, child(src, "id"), via};
    if (!def->desc->contains("name")) root["name"] = id.empty() ? ownId : id;

    for (std::string_view key : kOverridableKeys)
        if (auto it = desc.find(key); it != desc.end()) {
            root[std::string(key)] = *it;
            x_.origins[child(out, key)] = {file.label, child(src, key), via};
        }
    if (auto it = desc.find("overrides"); it != desc.end()) {
        const std::string at = child(src, "overrides");
        if (!it->is_object()) {
            report(file, at, "expected an object of overrides {\"Type.field\": value, …}, got " + codec::jsonTypeName(*it), via);
        } else {
            for (auto o = it->begin(); o != it->end(); ++o) {
                const std::string where = child(at, o.key());
                applyOverride(root, out, inner, own, prefab, o.key(), o.value(), Target{file, where, via, scope});
            }
        }
    }
    return root;
}

// The object of a laid-out instance with the given id, and its place.
Json* findDescById(Json& desc, const std::string& out, const std::string& id, std::string& where)
{
    if (!desc.is_object()) return nullptr;
    if (auto it = desc.find("id"); it != desc.end() && it->is_string() && it->get_ref<const std::string&>() == id) {
        where = out;
        return &desc;
    }
    auto kids = desc.find("children");
    if (kids == desc.end() || !kids->is_array()) return nullptr;
    for (std::size_t i = 0; i < kids->size(); ++i)
        if (Json* found = findDescById((*kids)[i], child(child(out, "children"), i), id, where)) return found;
    return nullptr;
}

void Expander::applyOverride(Json& root, const std::string& out, const std::string& prefix, const Scope* own, const std::string& prefab,
                             const std::string& key, const Json& value, const Target& t)
{
    const auto slash = key.rfind(kIdSeparator);
    const std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
    const std::string what = slash == std::string::npos ? key : key.substr(slash + 1);
    Json* target = &root;
    std::string targetOut = out;
    if (!path.empty() && !(target = findDescById(root, out, prefix + path, targetOut))) {
        report(t.file, t.at, "prefab " + inQuotes(prefab) + " has no object " + inQuotes(path), t.via);
        return;
    }
    const Origin here{t.file.label, t.at, t.via};

    if (isOneOf(what, kOverridableKeys)) {
        (*target)[what] = value;
        x_.origins[child(targetOut, what)] = here;
        return;
    }
    if (what == kAddChild) {
        // One child, or a list of them: a key is written once for an object.
        const bool many = value.is_array();
        if (!value.is_object() && !many)
            return report(t.file, t.at, "expected the new child's description {…} or a list of them, got " + codec::jsonTypeName(value), t.via);
        Json& kids = (*target)["children"];
        if (kids.is_null()) kids = Json::array();
        if (!kids.is_array()) return;   // reported when it is built
        // Laid out as one of the prefab's own children: its ids begin as theirs do and its names
        // see the instance first; its problems are the writer's, at the override's place.
        for (std::size_t i = 0; i < (many ? value.size() : 1); ++i) {
            const Json& desc = many ? value[i] : value;
            const std::string src = many ? child(t.at, i) : t.at;
            if (!desc.is_object()) {
                report(t.file, src, "expected the new child's description {…}, got " + codec::jsonTypeName(desc), t.via);
                continue;
            }
            const std::string at = child(child(targetOut, "children"), kids.size());
            kids.push_back(expand(desc, t.file, src, at, prefix, own, t.via));
        }
        return;
    }
    const bool add = !what.empty() && what[0] == '+', remove = !what.empty() && what[0] == '-';
    const auto dot = what.find('.');
    const std::string type = add || remove ? what.substr(1) : what.substr(0, dot);
    if (type.empty() || (!add && !remove && (dot == std::string::npos || dot + 1 == what.size()))) {
        report(t.file, t.at,
               "unknown override " + inQuotes(key) + ": expected \"[child/]Type.field\", \"[child/]+Type\", \"[child/]-Type\", \"[child/]+child\" or \"[child/]" +
                   std::string(kOverridableKeys[0]) + "\" and the other object keys",
               t.via);
        return;
    }
    Json& list = (*target)["components"];
    if (list.is_null()) list = Json::array();
    if (!list.is_array()) return;   // reported when it is built
    const std::string listOut = child(targetOut, "components");
    if (add) {
        if (!value.is_object()) return report(t.file, t.at, "expected the new component's fields {…}, got " + codec::jsonTypeName(value), t.via);
        if (value.contains("type")) return report(t.file, child(t.at, "type"), "the component's type is named in the key", t.via);
        const std::string at = child(listOut, list.size());
        Json made = value;
        made["type"] = type;
        list.push_back(std::move(made));
        x_.origins[at] = here;
        x_.origins[child(at, "type")] = here;
        x_.scopes[at] = t.scope;
        return;
    }
    // The first component of the type that is still there.
    std::size_t index = 0;
    for (; index < list.size(); ++index) {
        const Json& c = list[index];
        if (c.is_object() && c.value("type", "") == type && !x_.removed.count(child(listOut, index))) break;
    }
    const std::string objectName = path.empty() ? "the root of prefab " + inQuotes(prefab) : "object " + inQuotes(path) + " of prefab " + inQuotes(prefab);
    if (index == list.size()) return report(t.file, t.at, objectName + " has no " + type, t.via);
    const std::string at = child(listOut, index);
    if (remove) {
        if (value != Json(true)) return report(t.file, t.at, "expected true to take the component away, got " + value.dump(), t.via);
        x_.removed.insert(at);
        return;
    }
    const std::string field = what.substr(dot + 1);
    if (field == "type") return report(t.file, t.at, "a component's type cannot be overridden; take it away and add another", t.via);
    list[index][field] = value;
    x_.origins[child(at, field)] = here;
    x_.scopes[child(at, field)] = t.scope;
}

// The scene's objects with their instances laid out; the scene's "prefabs" list is read here, its
// problems going to `sink`.
Json layOutScene(const Json& doc, const Json* objects, ProblemSink& sink, std::vector<LoadProblem>& problems, Expansion& x,
                 std::vector<std::pair<std::string, std::string>>& texts)
{
    PrefabLibrary library(problems);
    PrefabFile self;
    self.label = sink.file();
    if (auto it = doc.find("prefabs"); it != doc.end()) library.use(self, *it, "/prefabs", fs::path(sink.file()).parent_path(), sink);
    Expander expander(x, problems);
    Json laidOut = Json::array();
    if (objects)
        for (std::size_t i = 0; i < objects->size(); ++i) {
            const std::string where = child("/objects", i);
            laidOut.push_back(expander.expand((*objects)[i], self, where, where, "", nullptr, ""));
        }
    x.files = library.named();
    texts = library.texts();
    return laidOut;
}

// ---- Models ----------------------------------------------------------------------------------

// A Model names its file under the nearest folder called "assets" at or above the folder of the
// file that is being loaded (scenes/level1.json and scenes/prefabs/characters.json both find the
// game's assets/).
ModelRef lookUp(ModelCache& cache, const fs::path& root, const std::string& file, std::string& reason)
{
    const fs::path named(file);
    bool inside = !named.is_absolute();
    for (const auto& part : named) inside = inside && part != "..";
    if (!inside) return reason = "a model file is named under assets/, without \"..\": " + inQuotes(file), nullptr;
    if (root.empty()) return reason = "cannot find the model " + inQuotes(file) + ": no assets folder at or above the scene's folder", nullptr;
    const std::string path = (root / named).lexically_normal().string();
    std::string why;
    ModelRef m = cache.load(path, why);
    if (!m) reason = "cannot load the model " + path + ": " + why;
    return m;
}

ModelLayout::Load modelLoader(ModelCache& cache, const std::string& fileLabel)
{
    std::error_code ec;
    const fs::path own = fs::path(fileLabel).parent_path();
    fs::path folder = fs::absolute(own.empty() ? fs::path(".") : own, ec).lexically_normal();
    fs::path root;
    for (fs::path p = folder; !ec && !p.empty(); p = p.parent_path()) {
        std::error_code missing;
        if (fs::is_directory(p / "assets", missing)) {
            root = p / "assets";
            break;
        }
        if (p == p.parent_path()) break;
    }
    // A scene names the same few files for all its characters: each is looked up once a layout.
    struct Found {
        ModelRef model;
        std::string reason;
    };
    auto found = std::make_shared<std::map<std::string, Found, std::less<>>>();
    return [&cache, root, found](const std::string& file, std::string& reason) -> ModelRef {
        if (auto it = found->find(file); it != found->end()) {
            if (!it->second.model) reason = it->second.reason;
            return it->second.model;
        }
        ModelRef m = lookUp(cache, root, file, reason);
        found->emplace(file, Found{m, m ? std::string() : reason});
        return m;
    };
}

// A place and all below it, named again at another place (of what the layout moved there).
template <class Map>
void rebase(Map& map, const std::string& from, const std::string& to)
{
    const std::string prefix = from + "/";
    std::vector<std::pair<std::string, typename Map::mapped_type>> moved;
    for (auto it = map.lower_bound(prefix); it != map.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        moved.emplace_back(to + it->first.substr(from.size()), it->second);
    for (auto& [k, v] : moved) map[k] = v;
}

// Each laid-out joint is reported where its "joints" entry was written, and what was laid out
// under that entry where it was written.
void placeJoints(const ModelLayout& layout, Expansion& x, const std::string& file)
{
    for (const auto& [joint, entry] : layout.jointPlaces()) {
        rebase(x.origins, entry, joint);
        rebase(x.scopes, entry, joint);
        std::set<std::string, std::less<>> removed;
        for (const auto& r : x.removed)
            if (r.compare(0, entry.size() + 1, entry + "/") == 0) removed.insert(joint + r.substr(entry.size()));
        x.removed.insert(removed.begin(), removed.end());
        if (!x.origins.count(joint)) {
            auto o = originOf(x.origins, entry);
            x.origins[joint] = o ? *o : Origin{file, entry, ""};
        }
    }
}

// ---- Layouts kept for the run ----------------------------------------------------------------

// A scene file with its instances and its models' joints laid out, and what it was laid out from.
// Laying out is about half the cost of a load and the same for every load of unchanged files, so
// a run keeps the last clean layout of each scene file and shares it, read only, with every load
// and every read of the scene's ids. Only a layout without problems is kept: the problems of
// another are reported at every load.
struct SceneLayout {
    std::shared_ptr<const Json> doc;   // the file as parsed
    Json objects;      // its objects laid out (when it has a list of them)
    Json templates;    // its templates with their models' joints laid out (likewise)
    Expansion expansion;
    std::map<std::string, ModelRef, std::less<>> models;       // by the Model component's place
    std::map<std::string, std::string, std::less<>> joints;   // each joint's place: its entry's
    std::string text;
    std::vector<std::pair<std::string, std::string>> prefabTexts;   // each prefab file read, and its text
    std::map<std::string, ModelRef, std::less<>> modelFiles;        // each model file as named, and what it gave
};

// The list under `key` of a scene object, or null (what is wrong with it is the reader's to say).
const Json* listIn(const Json& doc, const char* key)
{
    auto it = doc.find(key);
    return it != doc.end() && it->is_array() ? &*it : nullptr;
}

// Lays out `s.doc`, an object whose lists of objects and templates are given (null: none), with
// its problems going to `sink` and, for those inside prefab files, to `problems`; the sink places
// later problems by the layout's origins. True when the layout found no problem.
bool layOut(SceneLayout& s, const Json* objects, const Json* templates, ProblemSink& sink, std::vector<LoadProblem>& problems)
{
    const std::size_t added = sink.added(), listed = problems.size();
    s.objects = layOutScene(*s.doc, objects, sink, problems, s.expansion, s.prefabTexts);
    sink.setOrigins(&s.expansion.origins);
    // Then the joints of the models, in the objects and in the templates.
    ModelLayout::Load load = modelLoader(ModelCache::ofRun(), sink.file());
    ModelLayout models([&load, &s](const std::string& file, std::string& reason) { return s.modelFiles[file] = load(file, reason); },
                       [&sink](const std::string& where, const std::string& reason) { sink.add(where, reason); });
    for (std::size_t i = 0; objects && i < s.objects.size(); ++i) models.layOut(s.objects[i], child("/objects", i));
    if (templates) {
        s.templates = *templates;
        for (std::size_t i = 0; i < s.templates.size(); ++i) models.layOut(s.templates[i], child("/templates", i));
    }
    placeJoints(models, s.expansion, sink.file());
    s.models = models.models();
    s.joints = models.jointPlaces();
    return sink.added() == added && problems.size() == listed;
}

std::mutex layoutMutex;
std::map<std::string, std::shared_ptr<const SceneLayout>, std::less<>> layoutByFile;

// The kept layout of a scene file whose text is `text`, if every file it was laid out from is
// still as it was then: the prefab files are read again (they are small), the models asked of the
// run's model cache, which knows a changed file by its stamp.
std::shared_ptr<const SceneLayout> keptLayout(const std::string& file, std::string_view text)
{
    std::shared_ptr<const SceneLayout> s;
    {
        std::lock_guard lock(layoutMutex);
        auto it = layoutByFile.find(file);
        if (it == layoutByFile.end() || it->second->text != text) return nullptr;
        s = it->second;
    }
    for (const auto& [label, was] : s->prefabTexts) {
        std::string now, reason;
        if (!readTextFile(label, now, reason) || now != was) return nullptr;
    }
    if (!s->modelFiles.empty()) {
        ModelLayout::Load load = modelLoader(ModelCache::ofRun(), file);
        for (const auto& [named, model] : s->modelFiles) {
            std::string reason;
            if (load(named, reason) != model) return nullptr;
        }
    }
    return s;
}

void keepLayout(const std::string& file, std::shared_ptr<const SceneLayout> s)
{
    std::lock_guard lock(layoutMutex);
    layoutByFile[file] = std::move(s);
}

// ---- The scene file --------------------------------------------------------------------------

class SceneReader {
public:
    SceneReader(App& app, Scene& scene, ProblemSink& sink) : app_(app), scene_(scene), sink_(sink) {}

    // Reads the scene of `kept`, a layout kept from an earlier read, or else of `fresh`, which is
    // laid out here.
    void read(const std::shared_ptr<const SceneLayout>& kept, const std::shared_ptr<SceneLayout>& fresh);
    // Whether the layout done here found no problem, so that it may be kept.
    bool laidOutClean() const { return laidOutClean_; }
    const std::vector<std::string>& prefabFiles() const { return layout_->expansion.files; }
    void readClips(const Json& j, const std::string& where);
    ClipRef readClip(const std::string& name, const Json& v, const std::string& at);
    void readSprites(const Json& j, const std::string& where);

private:
    void readSettings(const Json& j);
    void readAssets(const Json& j);
    const Json* listAt(const Json& doc, const char* key, const char* what);

    App& app_;
    Scene& scene_;
    ProblemSink& sink_;
    IdTable ids_;
    std::shared_ptr<const SceneLayout> layout_;
    bool laidOutClean_ = false;
};

// Ties a key under "assets" to the method that reads it. Both the dispatch in readAssets and its
// list of known kinds come from the table below, so a new kind needs a method and a row.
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
        // No object exists yet, so the context gets an empty table, which a colour doesn't need
        // anyway. It is declared before the context because the context keeps a reference to it.
        ObjectsById none;
        FileContext ctx(app_, scene_, sink_, ids_, none);
        codec::Codec<Color>::load(scene_.ambientLight, *it, ctx, "/settings/ambientLight");
    }
    // The registered checks see the whole settings object. Their pointers go to the sink
    // unchanged, so they have to be written from the document's root, as in
    // "/settings/ambientLight".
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
        // A list can repeat a name without the parser noticing, so the repeat is caught here. The
        // emplace leaves the first sprite in place.
        if (!scene_.sprites.emplace(name, std::make_shared<const Sprite>(Sprite{name})).second)
            sink_.add(child(where, i), "the sprite " + inQuotes(name) + " is listed twice");
    }
}

const Json* SceneReader::listAt(const Json& doc, const char* key, const char* what)
{
    // Null means there is nothing to walk, whether the key is missing, which is allowed, or holds
    // something other than a list, which is reported. The result points into doc.
    auto it = doc.find(key);
    if (it == doc.end()) return nullptr;
    if (!it->is_array()) {
        sink_.add(child("", key), std::string("expected a list of ") + what + ", got " + codec::jsonTypeName(*it));
        return nullptr;
    }
    return &*it;
}

// Where an id was first written, as a message names it: an instance's id is written in the file
// that instances it, the rest of the instance in the prefab.
std::string firstAt(const ProblemSink& sink, const std::string& object)
{
    std::string at = sink.describe(child(object, "id"));
    return at.substr(0, at.size() - 3);
}

// Ids are checked before any object is made, so that every reference, in any direction, meets
// the whole table. Instances are laid out by then: their ids hold the separator by right.
void collectIds(IdTable& ids, ProblemSink& sink, const Json& desc, const std::string& where, const std::string& inTemplate,
                const std::map<std::string, std::string, std::less<>>* joints = nullptr)
{
    if (!desc.is_object()) return;   // reported when it is built
    if (auto it = desc.find("id"); it != desc.end()) {
        const std::string at = child(where, "id");
        if (!it->is_string()) {
            sink.add(at, "expected an id string, got " + codec::jsonTypeName(*it));
        } else if (it->get<std::string>().empty()) {
            sink.add(at, "an id cannot be empty");
        } else if (it->get<std::string>().find('#') != std::string::npos) {
            sink.add(at, "an id cannot hold \"#\": copies made at run time are named with it");
        } else if (!inTemplate.empty() && it->get<std::string>().find(kIdSeparator) != std::string::npos && !(joints && joints->count(where))) {
            sink.add(at, "an id cannot hold \"/\": it joins an instance's id to the ids inside it");
        } else {
            auto [entry, fresh] = ids.emplace(it->get<std::string>(), IdEntry{where, inTemplate});
            if (!fresh) sink.add(at, "duplicate id " + inQuotes(it->get<std::string>()) + " (first at " + firstAt(sink, entry->second.where) + ")");
        }
    }
    if (auto it = desc.find("children"); it != desc.end() && it->is_array())
        for (std::size_t i = 0; i < it->size(); ++i) collectIds(ids, sink, (*it)[i], child(child(where, "children"), i), inTemplate, joints);
}

void SceneReader::read(const std::shared_ptr<const SceneLayout>& kept, const std::shared_ptr<SceneLayout>& fresh)
{
    layout_ = kept ? kept : fresh;
    const Json& doc = *layout_->doc;
    if (!doc.is_object()) {
        sink_.add("", "expected the scene as an object {\"scene\": …, \"objects\": […]}, got " + codec::jsonTypeName(doc));
        return;
    }
    refuseUnknownKeys(doc, "", kSceneKeys, "", [this](std::string at, std::string reason) { sink_.add(std::move(at), std::move(reason)); });

    scene_.name = fs::path(sink_.file()).stem().string();
    if (auto it = doc.find("$schema"); it != doc.end() && !it->is_string())
        sink_.add(child("", "$schema"), "expected the schema's file name or address, got " + codec::jsonTypeName(*it));
    if (auto it = doc.find("scene"); it != doc.end()) {
        if (it->is_string()) scene_.name = it->get<std::string>();
        else sink_.add("/scene", "expected the scene's name, got " + codec::jsonTypeName(*it));
    }
    if (auto it = doc.find("settings"); it != doc.end()) readSettings(*it);
    if (auto it = doc.find("assets"); it != doc.end()) readAssets(*it);

    const Json* templates = listAt(doc, "templates", "templates");
    const Json* objects = listAt(doc, "objects", "objects");

    // Prefab instances are laid out as plain objects, and the joints of models, before anything
    // else looks at them.
    if (fresh) {
        std::vector<LoadProblem> dropped;
        laidOutClean_ = layOut(*fresh, objects, templates, sink_, sink_.list() ? *sink_.list() : dropped);
    } else {
        sink_.setOrigins(&kept->expansion.origins);
    }
    const SceneLayout& laid = *layout_;
    if (objects) objects = &laid.objects;
    if (templates) templates = &laid.templates;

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
            collectIds(ids_, sink_, t, where, id->is_string() ? id->get<std::string>() : "", &laid.joints);
            if (!id->is_string() || ids_.find(id->get<std::string>()) == ids_.end() ||
                ids_.find(id->get<std::string>())->second.where != where)
                continue;   // refused above
            auto made = std::make_shared<Template>(Template{id->get<std::string>(), t, sink_.file(), where, scene_.clips, scene_.sprites, {}, laid.models});
            scene_.templates[made->id] = made;
            usable.emplace_back(made, i);
        }
    if (objects)
        for (std::size_t i = 0; i < objects->size(); ++i) collectIds(ids_, sink_, (*objects)[i], child("/objects", i), "");

    ActivationHold hold(app_);

    ObjectBuilder builder(app_, scene_.objects, sink_, &laid.expansion);
    if (objects)
        for (std::size_t i = 0; i < objects->size(); ++i) builder.build((*objects)[i], child("/objects", i), nullptr);
    builder.attachModels(laid.models);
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
        ctx.setTemplatesNamed(&t->templatesNamed);
        tb.loadFields(ctx, true);
        ctx.setTemplatesNamed(nullptr);
        ctx.setInner(nullptr);
    }
}

} // namespace

// ---- Entry points ----------------------------------------------------------------------------

bool readTextFile(const std::string& path, std::string& out, std::string& reason)
{
    // The error code keeps the filesystem calls from throwing; a path that cannot be examined
    // simply fails the test. Each return uses the comma operator to set the reason and give false.
    std::error_code ec;
    if (!fs::exists(path, ec)) return reason = "no such file", false;
    if (fs::is_directory(path, ec)) return reason = "is a folder, not a file", false;
    if (!fs::is_regular_file(path, ec)) return reason = "is not a regular file", false;
    // Binary mode keeps the bytes as they are in the file, with no line-ending conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in) return reason = "cannot open the file", false;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Only a real read error counts. An empty file passes with an empty text, and it is left to
    // the parser to refuse it.
    if (in.bad()) return reason = "cannot read the file", false;
    out = ss.str();
    return true;
}

bool parseJsonText(std::string_view text, const std::string& fileLabel, Json& out, std::vector<LoadProblem>& problems)
{
    ProblemSink sink(fileLabel, &problems);
    // True means that the syntax was readable. Repeated keys still add problems, so a caller has
    // to look at the list as well.
    return parseJson(text, sink, out);
}

SceneLoadResult loadSceneText(App& app, std::string_view text, const std::string& fileLabel, int buildIndex)
{
    SceneLoadResult result;
    result.files.push_back(fileLabel);
    ProblemSink sink(fileLabel, &result.problems);
    std::shared_ptr<const SceneLayout> kept = keptLayout(fileLabel, text);
    std::shared_ptr<SceneLayout> fresh;
    if (!kept) {
        fresh = std::make_shared<SceneLayout>();
        if (!(fresh->doc = parseShared(text, sink))) return result;
        fresh->text = text;
    }
    const bool parsedClean = result.problems.empty();

    auto scene = std::make_unique<Scene>(app);
    scene->file = fileLabel;
    scene->buildIndex = buildIndex;
    SceneReader reader(app, *scene, sink);
    reader.read(kept, fresh);
    if (fresh && parsedClean && reader.laidOutClean()) keepLayout(fileLabel, fresh);
    result.files.insert(result.files.end(), reader.prefabFiles().begin(), reader.prefabFiles().end());
    scene->sources = result.files;
    // What only the whole scene can tell, once each part of it is sound.
    if (result.problems.empty())
        for (const auto& check : app.registry().sceneChecks())
            check(*scene, [&sink](const std::string& where, const std::string& reason) { sink.add(where, reason); });
    if (!result.problems.empty()) {
        // Nothing of the file stays: no object was woken, so they go without callbacks.
        scene.reset();
        sortProblems(result.problems, fileLabel);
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
        result.files.push_back(path);
        result.problems.push_back({path, "", reason});
        return result;
    }
    return loadSceneText(app, text, path, buildIndex);
}

std::vector<std::string> loadBuildList(const std::string& path, std::vector<LoadProblem>& problems)
{
    // The caller's list may already hold problems of other files, so success is judged by whether
    // it grew, not by whether it is empty.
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
    // Names are relative to the list's own folder: "cave.json" in "data/build.json" becomes
    // "data/cave.json". A list without a folder leaves the name as it is, and an absolute name
    // replaces the folder.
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
        // Only the presence of a regular file is tested; the scene inside isn't read here.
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
        builder.attachModels(t.models);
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
            // A joint's id ("ped/mixamorig:Hips") follows its character's copy ("ped#1/mixamorig:Hips").
            const auto slash = id.find(kIdSeparator);
            o->setId(o == root ? rootId : slash == std::string::npos ? id + suffix : id.substr(0, slash) + suffix + id.substr(slash));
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
        // The error text is written only on failure, one problem to a line. On success the
        // caller's string isn't touched.
        if (!r.scene) {
            error.clear();
            for (const auto& p : r.problems) error += (error.empty() ? "" : "\n") + p.text();
        }
        return std::move(r.scene);
    };
    app.templateBuilder = buildTemplate;
}

std::vector<LoadProblem> templateCycles(const Scene& scene)
{
    // Templates in file order, so that a cycle is reported at the first of its templates.
    std::vector<const Template*> order;
    for (const auto& [id, t] : scene.templates) order.push_back(t.get());
    std::sort(order.begin(), order.end(), [](const Template* a, const Template* b) {
        return std::stoul(a->where.substr(a->where.rfind('/') + 1)) < std::stoul(b->where.substr(b->where.rfind('/') + 1));
    });
    std::vector<LoadProblem> problems;
    std::set<std::string, std::less<>> inReportedCycle;
    for (const Template* start : order) {
        if (inReportedCycle.count(start->id)) continue;
        // Breadth first from the start, so that the path back to it is a shortest one.
        std::map<std::string, std::string, std::less<>> cameFrom;
        std::vector<std::string> queue{start->id};
        bool found = false;
        std::string last;
        for (std::size_t i = 0; i < queue.size() && !found; ++i) {
            const TemplateRef t = scene.findTemplate(queue[i]);
            if (!t) continue;
            for (const std::string& next : t->templatesNamed) {
                if (next == start->id) {
                    found = true;
                    last = queue[i];
                    break;
                }
                if (cameFrom.emplace(next, queue[i]).second) queue.push_back(next);
            }
        }
        if (!found) continue;
        std::vector<std::string> path{start->id};
        for (std::string at = last; at != start->id; at = cameFrom[at]) path.push_back(at);
        std::string chain = inQuotes(start->id);
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            chain += " -> " + inQuotes(*it);
            inReportedCycle.insert(*it);
        }
        problems.push_back({start->file, start->where,
                            "the template spawns itself (" + chain + "): every copy can make another, without end"});
    }
    return problems;
}

std::vector<LoadProblem> checkSceneFile(const std::shared_ptr<const Registry>& registry, const std::string& path)
{
    App scratch(registry);
    SceneLoadResult r = loadSceneFile(scratch, path, 0);
    if (r.scene)
        for (auto& p : templateCycles(*r.scene)) r.problems.push_back(std::move(p));
    return r.problems;
}

bool readSceneLaidOut(const std::string& path, const std::function<void(const Json& doc, const Json* objects)>& use)
{
    std::string text, reason;
    if (!readTextFile(path, text, reason)) return false;
    // A run reads every scene of its build list this way before it plays: the layout is laid out
    // as its loads lay it out, and kept for them.
    std::shared_ptr<const SceneLayout> s = keptLayout(path, text);
    if (!s) {
        auto fresh = std::make_shared<SceneLayout>();
        std::vector<LoadProblem> ignored;
        ProblemSink sink(path, &ignored);
        if (!(fresh->doc = parseShared(text, sink))) return false;
        const Json& doc = *fresh->doc;
        if (!doc.is_object()) return use(doc, nullptr), true;
        const bool parsedClean = ignored.empty();
        fresh->text = std::move(text);
        if (layOut(*fresh, listIn(doc, "objects"), listIn(doc, "templates"), sink, ignored) && parsedClean)
            keepLayout(path, fresh);
        s = fresh;
    }
    use(*s->doc, listIn(*s->doc, "objects") ? &s->objects : nullptr);
    return true;
}

bool isPrefabDocument(const Json& doc) { return doc.is_object() && doc.contains("define"); }

namespace {

// Fields of a prefab checked on its own: its own ids are known; any other name is the business of
// the scene that instances it, so it stands for a thing of its kind that goes with this context.
class PrefabCheckContext : public ScopedContext {
public:
    PrefabCheckContext(App& app, ProblemSink& sink, const ObjectsById& objects) : app_(app), sink_(sink), objects_(objects), outside_(app) {}

    GameObject* findObject(std::string_view id) override
    {
        if (GameObject* o = findScoped(id, objects_)) return o;
        outsiders_.emplace(id);
        return outside_.create(std::string(id));
    }
    TemplateRef findTemplate(std::string_view id) override
    {
        auto& t = templates_[std::string(id)];
        if (!t) t = std::make_shared<Template>(Template{std::string(id), Json::object(), sink_.file(), "", {}, {}, {}, {}});
        return t;
    }
    ClipRef findClip(std::string_view name) override { return std::make_shared<const AudioClip>(AudioClip{std::string(name), 1.0f}); }
    SpriteRef findSprite(std::string_view name) override { return std::make_shared<const Sprite>(Sprite{std::string(name)}); }
    const Registry& registry() override { return app_.registry(); }
    void error(const std::string& where, const std::string& reason) override
    {
        // What an object outside carries is the scene's to say, too.
        static const std::string lead = "object \"";
        if (reason.rfind(lead, 0) == 0 && outsiders_.count(reason.substr(lead.size(), reason.find('"', lead.size()) - lead.size()))) return;
        sink_.add(where, reason);
    }

private:
    App& app_;
    ProblemSink& sink_;
    const ObjectsById& objects_;
    std::set<std::string, std::less<>> outsiders_;
    ObjectSet outside_;
    std::map<std::string, std::shared_ptr<Template>> templates_;
};

} // namespace

std::vector<LoadProblem> checkPrefabFile(const std::shared_ptr<const Registry>& registry, const std::string& path)
{
    std::vector<LoadProblem> problems;
    App scratch(registry);
    PrefabLibrary library(problems);
    const PrefabFile* file = library.open(path);
    if (file && file->doc && file->doc->is_object())
        if (auto define = file->doc->find("define"); define != file->doc->end() && define->is_array()) {
            // Each prefab is built as an instance that keeps the prefab's own ids.
            for (std::size_t i = 0; i < define->size(); ++i) {
                const std::string where = child("/define", i);
                auto def = file->own.end();
                for (auto it = file->own.begin(); it != file->own.end(); ++it)
                    if (it->second.second == where) def = it;
                if (def == file->own.end()) continue;   // refused as it was read
                Expansion x;
                ProblemSink sink(path, &problems);
                Expander expander(x, problems);
                const Scope* own = &x.store.emplace_back(Scope{"", def->first, def->first, nullptr});
                Json laidOut = expander.expand(*def->second.first, *file, where, where, "", own, "");
                sink.setOrigins(&x.origins);
                ModelLayout models(modelLoader(ModelCache::ofRun(), path),
                                   [&sink](const std::string& at, const std::string& reason) { sink.add(at, reason); });
                models.layOut(laidOut, where);
                placeJoints(models, x, path);
                IdTable ids;
                collectIds(ids, sink, laidOut, where, "");
                ActivationHold hold(scratch);
                ObjectSet objects(scratch);
                ObjectBuilder builder(scratch, objects, sink, &x);
                builder.build(laidOut, where, nullptr);
                builder.attachModels(models.models());
                ObjectsById byId(builder.ids().begin(), builder.ids().end());
                PrefabCheckContext ctx(scratch, sink, byId);
                builder.loadFields(ctx, true);
            }
        }
    sortProblems(problems, path);
    return problems;
}

} // namespace dt
