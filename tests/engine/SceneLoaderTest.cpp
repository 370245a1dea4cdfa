/*
 * Feeds scene, prefab and build list files to the loader and compares the result with what the
 * files say. A load gives either a whole scene, asleep until the app installs it, or no scene and
 * a list of problems with file, place and reason. The tables of broken scenes and prefabs use a
 * fresh app per case, so the lifecycle counters kept per app start at zero. Fixed scenes come from
 * the source tree; files that a test writes or edits live in a temporary folder. Some tests load
 * one path repeatedly, to see that shared parsed files and layouts do not hide a change.
 */
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>

namespace dt::test {
namespace {

namespace fs = std::filesystem;

// DT_SOURCE_DIR comes from the build and must be a string. Nothing here writes below this folder:
// the test that edits a prefab of harbour.json copies the scenes into a TempDir first.
const std::string kScenes = std::string(DT_SOURCE_DIR) + "/tests/engine/scenes";

// Lifecycle calls heard by the test components of one app.
struct Wakes {
    int awake = 0;
    int enable = 0;
    int destroyed = 0;
};

enum class Mood { Calm = 0, Angry = 1 };
// The argument is unnamed because only its type matters, to pick the overload. A value with no
// entry here, such as the gate's 7 in town.json, still loads.
constexpr std::array<EnumName<Mood>, 2> enumNames(Mood) { return {{{Mood::Calm, "Calm"}, {Mood::Angry, "Angry"}}}; }

// Counts its lifecycle calls in the app's shared Wakes. A component derived from it that overrides
// one of these three must call the base version as well, or the totals the tests compare fall
// short. Gauge and Rig override none of them.
class Counted : public Component {
public:
    void awake() override { ++app().shared<Wakes>().awake; }
    void onEnable() override { ++app().shared<Wakes>().enable; }
    void onDestroy() override { ++app().shared<Wakes>().destroyed; }
};

class Gauge : public Counted {
public:
    static constexpr std::string_view kTypeName = "Gauge";
    static void describe(TypeBuilder<Gauge>& t)
    {
        t.field("level", &Gauge::level);
        // Returns pairs of field name and reason; an empty list passes. The name becomes the last
        // step of the reported place: level -1 on the first component of the first object is
        // reported at /objects/0/components/0/level.
        t.validate([](const Gauge& g) {
            std::vector<std::pair<std::string, std::string>> out;
            if (g.level < 0) out.emplace_back("level", "must not be negative");
            return out;
        });
    }
    int level = 0;
};

// Carries a field for each kind of value the tests put in a file: numbers, a vector, an enum,
// lists, references to objects and components, a template, a clip and a sprite. The names given in
// describe are the keys in the JSON and also show up in places and reasons, so renaming one breaks
// the files and the expected texts.
class Rig : public Counted {
public:
    static constexpr std::string_view kTypeName = "Rig";
    static void describe(TypeBuilder<Rig>& t)
    {
        t.field("count", &Rig::count);
        t.field("speed", &Rig::speed);
        t.field("offset", &Rig::offset);
        t.field("mood", &Rig::mood);
        t.field("steps", &Rig::steps);
        t.field("target", &Rig::target);
        t.field("gauge", &Rig::gauge);
        t.field("crew", &Rig::crew);
        t.field("spawn", &Rig::spawn);
        t.field("clip", &Rig::clip);
        t.field("icon", &Rig::icon);
    }
    // The default counts: a component whose file leaves count out must come up with this 1, which
    // the town.json test checks on the gate's Rig.
    int count = 1;
    float speed = 2.5f;
    Vec3 offset{0.0f};
    Mood mood = Mood::Calm;
    std::vector<int> steps;
    Ref<GameObject> target;
    // Written in a file as the id of an object, like target, but resolved to the Gauge on it; an
    // object without one is refused with "has no Gauge".
    Ref<Gauge> gauge;
    std::vector<Ref<GameObject>> crew;
    TemplateRef spawn;
    ClipRef clip;
    SpriteRef icon;
};

std::shared_ptr<const Registry> loaderRegistry()
{
    auto r = std::make_shared<Registry>();
    r->add<Gauge>();
    r->add<Rig>();
    return r;
}

AppOptions quiet()
{
    AppOptions o;
    // The last test reads the error records back out of the trace, so the trace has to be kept.
    o.keepTrace = true;
    return o;
}

// Compares within 1e-4 per axis, since positions that went through a rotation come back with small
// rounding errors; an exact comparison could fail on a zero that is only nearly zero.
void expectNear(const Vec3& got, const Vec3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// A folder of its own under the system's temporary folder, gone at the end of the test.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("dt-scene-loader-" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // Returns the full path, to be handed on to the loader. Missing folders in the name, as in
    // "levels/one.json", are made first, since a stream does not create them. The stream is a
    // temporary that closes at the end of its statement, so the text is written out before the
    // path is returned. An existing file is replaced, which the tests use to edit a prefab between
    // loads.
    std::string write(const std::string& name, const std::string& text) const
    {
        fs::path p = path / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
};

// Loads town.json without installing it, checks its contents on the scene object, and only then
// hands it to the app. The order matters: the counters must still be 0 after the load and move at
// setScene.
TEST(SceneLoader, GoodSceneLoadsWholeAndWakesOnlyWhenInstalled)
{
    App app(loaderRegistry(), quiet());
    const std::string file = kScenes + "/town.json";
    SceneLoadResult r = loadSceneFile(app, file, 3);
    for (const auto& p : r.problems) ADD_FAILURE() << p.text();
    ASSERT_TRUE(r.scene);
    Scene& s = *r.scene;
    EXPECT_EQ(s.name, "Town");
    EXPECT_EQ(s.file, file);
    EXPECT_EQ(s.buildIndex, 3);
    EXPECT_EQ(s.ambientLight, (Color{0.5f, 0.4f, 0.3f, 1.0f}));
    EXPECT_EQ(s.settings["navmesh"]["cellSize"], 0.3);   // left for the navigation system

    // Scene order is file order, depth first; names default to the id, else "GameObject".
    std::vector<std::string> names;
    for (const auto& o : s.objects.objects()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"HQ", "door", "Gate", "GameObject"}));

    GameObject* hq = s.findById("hq");
    GameObject* door = s.findById("door");
    GameObject* gate = s.findById("gate");
    ASSERT_TRUE(hq && door && gate);
    EXPECT_EQ(door->parent(), hq);
    EXPECT_EQ(hq->tag(), "Respawn");
    EXPECT_EQ(door->tag(), "Untagged");
    EXPECT_EQ(hq->layer(), 4);   // "Water"
    EXPECT_EQ(door->layer(), 3);
    EXPECT_TRUE(hq->activeSelf());
    EXPECT_FALSE(door->activeSelf());
    EXPECT_FALSE(door->activeInHierarchy());
    // A yaw of 90 turns the child's local forward offset onto +x.
    expectNear(door->transform().position(), Vec3(12, 0, 0));
    EXPECT_FALSE(door->getComponent<Gauge>()->enabled());
    EXPECT_EQ(door->getComponent<Gauge>()->level, 1);

    auto* rig = hq->getComponent<Rig>();
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->count, 3);
    EXPECT_FLOAT_EQ(rig->speed, 1.25f);
    expectNear(rig->offset, Vec3(1, 2, 3));
    EXPECT_EQ(rig->mood, Mood::Angry);
    EXPECT_EQ(rig->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rig->target.get(), gate);                             // forward reference
    EXPECT_EQ(rig->gauge.get(), gate->getComponent<Gauge>());       // resolved to the component
    ASSERT_TRUE(rig->spawn);
    EXPECT_EQ(rig->spawn->id, "crate");
    EXPECT_EQ(rig->spawn->where, "/templates/0");
    ASSERT_TRUE(rig->clip && rig->icon);
    EXPECT_EQ(rig->clip->name, "horn");
    EXPECT_FLOAT_EQ(rig->clip->length, 1.5f);
    EXPECT_EQ(rig->icon->name, "badge");
    auto* gateRig = gate->getComponent<Rig>();
    EXPECT_EQ(gateRig->target.get(), hq);                           // backward reference
    EXPECT_EQ(static_cast<int>(gateRig->mood), 7);                  // names no value, loads as it is
    EXPECT_EQ(gateRig->count, 1);                                   // registered default

    // Templates are kept, not built.
    EXPECT_EQ(s.templates.size(), 1u);
    EXPECT_EQ(s.findById("lid"), nullptr);

    EXPECT_EQ(app.shared<Wakes>().awake, 0);
    // setScene takes over the same objects and does not copy them: gate, found before the move,
    // must be what the app finds afterwards.
    app.setScene(std::move(r.scene));
    // hq's Rig, gate's Gauge and Rig; door is inactive.
    EXPECT_EQ(app.shared<Wakes>().awake, 3);
    EXPECT_EQ(app.shared<Wakes>().enable, 3);
    EXPECT_EQ(app.findById("gate"), gate);
}

struct BadCase {
    const char* what;
    std::string text;
    std::string where;
    std::string reason;   // a part of the reason
};

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// Gives the pointer to the list `depth` steps below the root, since each list made by nested is
// the first item of the one around it. Depth 0 is the root itself, so pointerOfDepth(256) names
// the 257th list, the first beyond the limit of 256.
std::string pointerOfDepth(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i) s += "/0";
    return s;
}

TEST(SceneLoader, BrokenFilesAreRefusedWithPlaceAndReason)
{
    // Opens an object "a" with a Rig and stops inside the Rig, so a case adds its field and then
    // closes five brackets with }]}]}. It is 56 characters long, which is where the column in
    // "number beyond double" comes from: the key "speed" with its colon and space ends at 65, and
    // 1e400 ends at 70. Changing the prefix moves that column.
    const std::string rig = R"({"objects": [{"id": "a", "components": [{"type": "Rig", )";
    const std::vector<BadCase> cases = {
        {"bad JSON", "{\n  \"objects\": [\n    { \"name\": \"a\",, }\n  ]\n}", "line 3, column 19", "syntax error"},
        {"bad JSON at the end", "{\"objects\": [", "line 1, column 14", "unexpected end of input"},
        {"unknown component", R"({"objects": [{"components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type",
         "unknown component type \"Nope\""},
        {"component without type", R"({"objects": [{"components": [{"count": 1}]}]})", "/objects/0/components/0",
         "a component needs a \"type\""},
        {"unknown field", rig + R"("sped": 1}]}]})", "/objects/0/components/0/sped", "unknown field \"sped\" of Rig"},
        {"unknown id", rig + R"("target": "ghost"}]}]})", "/objects/0/components/0/target", "no object with id \"ghost\""},
        {"unknown id in a list", rig + R"("crew": ["a", "ghost"]}]}]})", "/objects/0/components/0/crew/1",
         "no object with id \"ghost\""},
        {"component missing on the object", rig + R"("gauge": "a"}]}]})", "/objects/0/components/0/gauge",
         "object \"a\" has no Gauge"},
        {"wrong type", rig + R"("count": "three"}]}]})", "/objects/0/components/0/count", "expected an integer, got a string"},
        {"float too big", rig + R"("speed": 1e39}]}]})", "/objects/0/components/0/speed", "number out of range"},
        {"number beyond double", rig + R"("speed": 1e400}]}]})", "line 1, column 70", "number overflow"},
        {"unknown enum name", rig + R"("mood": "Furious"}]}]})", "/objects/0/components/0/mood", "\"Furious\" names no value"},
        {"missing template", rig + R"("spawn": "ghost"}]}]})", "/objects/0/components/0/spawn", "no template with id \"ghost\""},
        {"missing clip", rig + R"("clip": "boom"}]}]})", "/objects/0/components/0/clip", "no clip \"boom\""},
        {"missing sprite", rig + R"("icon": "logo"}]}]})", "/objects/0/components/0/icon", "no sprite \"logo\""},
        {"type's own check", R"({"objects": [{"components": [{"type": "Gauge", "level": -1}]}]})",
         "/objects/0/components/0/level", "must not be negative"},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"children": [{"id": "a"}]}]})", "/objects/1/children/0/id",
         "duplicate id \"a\" (first at /objects/0)"},
        {"id shared with a template", R"({"templates": [{"id": "a"}], "objects": [{"id": "a"}]})", "/objects/0/id",
         "duplicate id \"a\" (first at /templates/0)"},
        {"id with #", R"({"objects": [{"id": "a#1"}]})", "/objects/0/id", "cannot hold \"#\""},
        {"id not a string", R"({"objects": [{"id": 4}]})", "/objects/0/id", "expected an id string, got an integer"},
        {"unknown top-level key", R"({"objects": [], "extras": 1})", "/extras", "unknown key \"extras\""},
        {"unknown object key", R"({"objects": [{"positon": [0, 0, 0]}]})", "/objects/0/positon", "unknown key \"positon\""},
        {"bad vector", R"({"objects": [{"position": [0, 0]}]})", "/objects/0/position", "expected three finite numbers"},
        {"bad layer", R"({"objects": [{"layer": 40}]})", "/objects/0/layer", "layer number 0 to 31"},
        {"active not a bool", R"({"objects": [{"active": 1}]})", "/objects/0/active", "expected a bool"},
        {"key written twice", R"({"objects": [{"name": "a", "name": "b"}]})", "/objects/0/name", "written twice"},
        {"objects not a list", R"({"objects": {}})", "/objects", "expected a list of objects"},
        {"not an object", "[]", "", "expected the scene as an object"},
        {"unknown asset kind", R"({"assets": {"textures": []}})", "/assets/textures", "unknown asset kind \"textures\""},
        {"clip without length", R"({"assets": {"clips": {"horn": 0}}})", "/assets/clips/horn", "greater than 0"},
        {"bad ambient light", R"({"settings": {"ambientLight": [1, 1]}})", "/settings/ambientLight", "expected a colour"},
        {"template without id", R"({"templates": [{"name": "t"}]})", "/templates/0", "a template needs an \"id\""},
        {"broken template field", R"({"templates": [{"id": "t", "components": [{"type": "Rig", "count": true}]}]})",
         "/templates/0/components/0/count", "expected an integer"},
        {"template child's id named from outside",
         R"({"templates": [{"id": "t", "children": [{"id": "in"}]}], "objects": [{"components": [{"type": "Rig", "target": "in"}]}]})",
         "/objects/0/components/0/target", "inside template \"t\""},
        {"template id where an object goes", R"({"templates": [{"id": "t"}], "objects": [{"components": [{"type": "Rig", "target": "t"}]}]})",
         "/objects/0/components/0/target", "that is a template"},
        {"nesting too deep", nested(300), pointerOfDepth(256), "nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        App app(loaderRegistry(), quiet());
        // The text is passed directly; "bad.json" is only the name that the problems must carry.
        SceneLoadResult r = loadSceneText(app, c.text, "bad.json", 0);
        EXPECT_FALSE(r.scene);
        // Exactly one: a single mistake must not set off follow-up reports. The message shows the
        // first problem only when there is one, since indexing an empty list is undefined.
        ASSERT_EQ(r.problems.size(), 1u) << (r.problems.empty() ? "" : r.problems[0].text() + " …");
        EXPECT_EQ(r.problems[0].file, "bad.json");
        EXPECT_EQ(r.problems[0].where, c.where);
        EXPECT_NE(r.problems[0].reason.find(c.reason), std::string::npos) << r.problems[0].reason;
        Wakes& w = app.shared<Wakes>();
        EXPECT_EQ(w.awake + w.enable + w.destroyed, 0);
    }
}

// Object 0 is broken in its count, but its target "b" is fine although b comes later and is
// claimed twice: the first holder keeps the id and the second is the problem. That "ghost" is
// missing can be known only after the last id has been read, yet it must be listed in its place in
// the file, ahead of the unknown type and the duplicate that follow it.
TEST(SceneLoader, EveryProblemOfAFileIsReportedInFileOrder)
{
    const std::string text = R"({
  "objects": [
    { "id": "a", "components": [ { "type": "Rig", "count": "many", "target": "b" } ] },
    { "id": "b", "components": [ { "type": "Gauge" } ] },
    { "components": [ { "type": "Rig", "target": "ghost" }, { "type": "Nope" } ] },
    { "id": "b" }
  ] })";
    TempDir dir;
    const std::string path = dir.write("three.json", text);
    std::vector<LoadProblem> problems = checkSceneFile(loaderRegistry(), path);
    std::vector<std::string> texts;
    for (const auto& p : problems) texts.push_back(p.text());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         path + ": /objects/0/components/0/count: expected an integer, got a string",
                         path + ": /objects/2/components/0/target: no object with id \"ghost\"",
                         path + ": /objects/2/components/1/type: unknown component type \"Nope\"",
                         path + ": /objects/3/id: duplicate id \"b\" (first at /objects/1)",
                     }));
}

// Follows one template through four copies: at its own place, at a given place, under an inactive
// parent, and after a scene object it refers to has gone. A copy gives its root and its child the
// same number, so crate#1 goes with lid#1, and references between them stay within the copy.
TEST(SceneLoader, TemplateCopiesGetNumberedIdsAndTheirOwnReferences)
{
    App app(loaderRegistry(), quiet());
    installSceneLoader(app);
    SceneLoadResult r = loadSceneFile(app, kScenes + "/town.json", 0);
    ASSERT_TRUE(r.scene);
    app.setScene(std::move(r.scene));
    const Template& crate = *app.scene()->templates.at("crate");
    GameObject* hq = app.findById("hq");
    // setScene has woken the scene's own components already, so the copies are counted from here.
    const int wokenBefore = app.shared<Wakes>().awake;

    GameObject* first = app.instantiate(crate);
    // A given position replaces the template's own (0, 1, 0) and is not added to it: the second
    // crate must stand at (5, 0, 0). Its lid keeps its offset of 0.5 upwards, which a turn about
    // the vertical axis leaves alone, and ends at (5, 0.5, 0).
    GameObject* second = app.instantiate(crate, Vec3(5, 0, 0), quatFromEuler(Vec3(0, 90, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(app.shared<Wakes>().awake, wokenBefore + 4);   // a Rig and a Gauge each, at once
    EXPECT_EQ(first->id(), "crate#1");
    EXPECT_EQ(second->id(), "crate#2");
    EXPECT_EQ(first->name(), "Crate");
    GameObject* lid1 = app.findById("lid#1");
    GameObject* lid2 = app.findById("lid#2");
    ASSERT_TRUE(lid1 && lid2);
    EXPECT_EQ(lid1->parent(), first);
    EXPECT_EQ(lid2->parent(), second);
    EXPECT_EQ(app.findById("crate#2"), second);

    expectNear(first->transform().position(), Vec3(0, 1, 0));   // the template's own place
    expectNear(second->transform().position(), Vec3(5, 0, 0));
    expectNear(lid2->transform().position(), Vec3(5, 0.5f, 0));
    expectNear(second->transform().forward(), Vec3(1, 0, 0));

    auto* rig2 = second->getComponent<Rig>();
    EXPECT_EQ(rig2->target.get(), lid2);
    EXPECT_EQ(rig2->gauge.get(), lid2->getComponent<Gauge>());
    ASSERT_EQ(rig2->crew.size(), 3u);
    EXPECT_EQ(rig2->crew[0].get(), second);
    EXPECT_EQ(rig2->crew[1].get(), lid2);
    EXPECT_EQ(rig2->crew[2].get(), hq);   // outside the template: the scene's object
    EXPECT_EQ(lid2->getComponent<Gauge>()->level, 4);

    // Under an inactive parent nothing wakes yet.
    const int woken = app.shared<Wakes>().awake;
    // This third copy takes number 3 although nothing in it wakes, so the next one below is
    // crate#4 and not crate#3.
    GameObject* hidden = app.instantiate(crate, app.findById("door"));
    EXPECT_EQ(hidden->parent(), app.findById("door"));
    EXPECT_FALSE(hidden->activeInHierarchy());
    EXPECT_EQ(app.shared<Wakes>().awake, woken);

    // A scene object gone since the load reads as null in the copy.
    app.destroy(hq);
    // Lets a frame pass after the destroy, so hq is gone from the scene when the copy looks for
    // it.
    app.frame();
    GameObject* late = app.instantiate(crate);
    EXPECT_EQ(late->id(), "crate#4");
    auto* lateRig = late->getComponent<Rig>();
    // The list keeps its length of 3: a reference to a lost object leaves a null entry and does
    // not shift the others.
    ASSERT_EQ(lateRig->crew.size(), 3u);
    EXPECT_EQ(lateRig->crew[1].get(), app.findById("lid#4"));
    EXPECT_EQ(lateRig->crew[2].get(), nullptr);
}

// Finds an object or records a failure that names the id. It uses EXPECT and not ASSERT because
// gtest's ASSERT returns without a value and so does not compile in a function that returns one.
// The pointer comes back null after a failure, which is why tests that go on to use several of
// them put an ASSERT_TRUE in between.
GameObject* mustFind(Scene& s, const std::string& id)
{
    GameObject* o = s.findById(id);
    EXPECT_TRUE(o) << "no object " << id;
    return o;
}

TEST(SceneLoader, PrefabInstancesGetTheirOwnIdsOverridesAndReferences)
{
    App app(loaderRegistry(), quiet());
    SceneLoadResult r = loadSceneFile(app, kScenes + "/harbour.json", 0);
    for (const auto& p : r.problems) ADD_FAILURE() << p.text();
    ASSERT_TRUE(r.scene);
    Scene& s = *r.scene;

    // Ids join the instance's id and the prefab's own, through a prefab inside a prefab.
    std::vector<std::string> ids;
    for (const auto& o : s.objects.objects()) ids.push_back(o->id());
    // The joined ids follow instances, not parents: hand hangs below arm, yet it is g1/hand and
    // not g1/arm/hand. finger gets a second step because hand is itself an instance. panel and
    // okButton have no prefix, as their instance keeps the prefab's ids.
    EXPECT_EQ(ids, (std::vector<std::string>{"boss", "eyes", "g1", "g1/arm", "g1/hand", "g1/hand/finger", "g1/eyes", "g2", "g2/arm",
                                             "g2/hand", "g2/hand/finger", "g2/eyes", "panel", "okButton"}));
    GameObject* g1 = mustFind(s, "g1");
    GameObject* g2 = mustFind(s, "g2");
    GameObject* arm1 = mustFind(s, "g1/arm");
    GameObject* arm2 = mustFind(s, "g2/arm");
    GameObject* hand1 = mustFind(s, "g1/hand");
    GameObject* hand2 = mustFind(s, "g2/hand");
    ASSERT_TRUE(g1 && g2 && arm1 && arm2 && hand1 && hand2);
    EXPECT_EQ(hand1->parent(), arm1);
    EXPECT_EQ(mustFind(s, "g1/hand/finger")->parent(), hand1);

    // The instance's own keys and overrides; the prefab's values elsewhere.
    // Names default to the id as the prefab writes it (the root: the instance's id).
    EXPECT_EQ(arm1->name(), "arm");
    EXPECT_EQ(mustFind(s, "g2/hand/finger")->name(), "finger");
    EXPECT_EQ(hand2->name(), "hand");
    EXPECT_EQ(g1->name(), "Guard");
    EXPECT_EQ(g2->name(), "Sergeant");
    EXPECT_EQ(g2->tag(), "Respawn");
    expectNear(g1->transform().position(), Vec3(5, 0, 0));
    expectNear(hand2->transform().position(), Vec3(-5, -0.5f, 0));
    auto* rig1 = g1->getComponent<Rig>();
    auto* rig2 = g2->getComponent<Rig>();
    ASSERT_TRUE(rig1 && rig2);
    EXPECT_EQ(rig1->count, 2);
    EXPECT_EQ(rig2->count, 7);
    EXPECT_EQ(arm1->getComponent<Gauge>()->level, 1);
    EXPECT_EQ(arm2->getComponent<Gauge>()->level, 3);
    EXPECT_TRUE(mustFind(s, "g1/eyes")->activeSelf());
    EXPECT_FALSE(mustFind(s, "g2/eyes")->activeSelf());
    EXPECT_EQ(mustFind(s, "g1/hand/finger")->tag(), "Untagged");
    EXPECT_EQ(mustFind(s, "g2/hand/finger")->tag(), "Finger");
    EXPECT_EQ(arm1->getComponent<Rig>(), nullptr);   // added to the second instance only
    ASSERT_TRUE(arm2->getComponent<Rig>());
    EXPECT_EQ(arm2->getComponent<Rig>()->target.get(), g2);
    ASSERT_EQ(arm2->getComponent<Rig>()->crew.size(), 1u);
    EXPECT_EQ(arm2->getComponent<Rig>()->crew[0].get(), arm2);
    EXPECT_TRUE(hand1->getComponent<Rig>());
    EXPECT_EQ(hand2->getComponent<Rig>(), nullptr);   // taken away
    EXPECT_EQ(hand2->getComponent<Gauge>()->level, 5);

    // A prefab's references find its instance's objects first (the scene has an "eyes" too),
    // then the instance around it, then the scene; an override's value is the scene's own.
    EXPECT_EQ(rig1->target.get(), mustFind(s, "g1/eyes"));
    EXPECT_EQ(rig1->gauge.get(), arm1->getComponent<Gauge>());
    ASSERT_EQ(rig1->crew.size(), 3u);
    EXPECT_EQ(rig1->crew[0].get(), g1);
    EXPECT_EQ(rig1->crew[1].get(), arm1);
    EXPECT_EQ(rig1->crew[2].get(), mustFind(s, "boss"));
    EXPECT_EQ(rig2->target.get(), mustFind(s, "eyes"));
    // This Rig sits in the inner instance: finger is found in hand itself, and arm, which hand
    // does not have, in the guard around it.
    auto* grip = hand1->getComponent<Rig>();
    EXPECT_EQ(grip->target.get(), hand1);
    ASSERT_EQ(grip->crew.size(), 2u);
    EXPECT_EQ(grip->crew[0].get(), mustFind(s, "g1/hand/finger"));
    EXPECT_EQ(grip->crew[1].get(), arm1);
    // Kept ids: the prefab's own, and its references with them.
    EXPECT_EQ(mustFind(s, "okButton")->getComponent<Rig>()->target.get(), mustFind(s, "panel"));

    // Two instances share nothing: a change to one leaves the other as it was.
    arm1->getComponent<Gauge>()->level = 40;
    rig1->crew.clear();
    EXPECT_EQ(arm2->getComponent<Gauge>()->level, 3);
    EXPECT_EQ(rig2->crew.size(), 3u);
    EXPECT_EQ(rig2->crew[1].get(), arm2);
}

// A child added by an override is one of the prefab's own: its ids begin with the instance's, its
// names see the instance's objects first, and it may itself be an instance.
TEST(SceneLoader, AnOverrideAddsAChildToAnObjectOfTheInstance)
{
    TempDir dir;
    dir.write("p.json", R"({"define": [
        {"id": "guard", "children": [{"id": "arm", "children": [{"id": "hand"}]}, {"id": "eyes"}]},
        {"id": "grip", "components": [{"type": "Rig", "target": "grip"}], "children": [{"id": "finger"}]}]})");
    // "+child" takes either one description or a list of them, and a path before it says which
    // object gets the child: "arm/+child" hangs the gun below arm. "radio/Rig.count" reaches an
    // object that exists only because "+child" added it. radio's crew mixes three ways to name
    // things: its own name, the full scene id g/arm, and boss, which only the scene has.
    const std::string scene = dir.write("s.json", R"({"prefabs": ["p.json"], "objects": [
        {"id": "eyes"},
        {"id": "g", "prefab": "guard", "overrides": {
            "+child": [{"id": "radio", "components": [{"type": "Rig", "target": "eyes", "crew": ["radio", "g/arm", "boss"]}]}, {"id": "map"}],
            "arm/+child": {"id": "gun", "prefab": "grip", "position": [0, -1, 0], "overrides": {"finger/tag": "Trigger"}},
            "radio/Rig.count": 3}},
        {"prefab": "grip", "keepIds": true, "overrides": {"finger/+child": {"id": "ring"}}},
        {"id": "boss"}]})");
    App app(loaderRegistry(), quiet());
    SceneLoadResult r = loadSceneFile(app, scene, 0);
    for (const auto& p : r.problems) ADD_FAILURE() << p.text();
    ASSERT_TRUE(r.scene);
    Scene& s = *r.scene;

    // Each added child comes after the object's own children, in scene order.
    std::vector<std::string> ids;
    for (const auto& o : s.objects.objects()) ids.push_back(o->id());
    // gun follows hand below arm, and radio and map follow eyes below g, so the additions come
    // after what the prefab put there. gun's finger is g/gun/finger because gun is an instance in
    // its own right; ring has no prefix because its instance keeps ids.
    EXPECT_EQ(ids, (std::vector<std::string>{"eyes", "g", "g/arm", "g/hand", "g/gun", "g/gun/finger", "g/eyes", "g/radio", "g/map", "grip", "finger",
                                             "ring", "boss"}));
    GameObject* radio = mustFind(s, "g/radio");
    GameObject* gun = mustFind(s, "g/gun");
    ASSERT_TRUE(radio && gun);
    EXPECT_EQ(radio->parent(), s.findById("g"));
    EXPECT_EQ(radio->name(), "radio");
    EXPECT_EQ(gun->parent(), s.findById("g/arm"));
    EXPECT_EQ(gun->name(), "gun");
    expectNear(gun->transform().localPosition, Vec3(0, -1, 0));
    EXPECT_EQ(mustFind(s, "g/gun/finger")->tag(), "Trigger");
    EXPECT_EQ(gun->getComponent<Rig>()->target.get(), gun);
    EXPECT_EQ(mustFind(s, "ring")->parent(), mustFind(s, "finger"));   // kept ids: as written

    auto* rig = radio->getComponent<Rig>();
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->count, 3);   // a later override reaches into the added child
    EXPECT_EQ(rig->target.get(), mustFind(s, "g/eyes"));   // the instance's "eyes" before the scene's
    ASSERT_EQ(rig->crew.size(), 3u);
    EXPECT_EQ(rig->crew[0].get(), radio);
    EXPECT_EQ(rig->crew[1].get(), mustFind(s, "g/arm"));
    EXPECT_EQ(rig->crew[2].get(), mustFind(s, "boss"));
}

// A small set of files, and the one problem that loading the first of them must give. where points
// into file, which may be a prefab file far from the scene, and via then tells which instance
// brought it in. An empty via demands an empty via in the problem and is not a skipped check. DIR
// stands for the temporary folder, whose name differs from run to run.
struct PrefabCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;   // the first is the scene
    std::string file;     // the file the problem is in
    std::string where;
    std::string reason;   // a part of the reason
    std::string via;      // a part of the instances that used it, "" for none (DIR for the folder)
};

// A prefab of ten instances of another.
std::string tenfold(const std::string& id, const std::string& of)
{
    // tenfold("p1", "p0") has children with ids 0 to 9, each an instance of p0. Stacking it
    // multiplies: p1 lays out 1 + 10 × 1 = 11 objects, p2 1 + 10 × 11 = 111, and p5 111111, far
    // beyond the limit of 20000, from one short file.
    std::string kids;
    for (int i = 0; i < 10; ++i) kids += (i ? ", " : "") + std::string(R"({"id": ")") + std::to_string(i) + R"(", "prefab": ")" + of + "\"}";
    return R"({"id": ")" + id + R"(", "children": [)" + kids + "]}";
}

// Prefabs n0 … n(count-1), each holding an instance of the next.
std::string chainOf(int count)
{
    std::string defs;
    // chainOf(3) makes n0 hold n1 and n1 hold n2, which holds nothing. The loop stops one short,
    // at i + 1 < count, so the last prefab does not name one that is not there. In the case with
    // 40, the scene's own instance of n0 is the first level, so n31's child is the 33rd and the
    // first beyond 32; that is why the place is /define/31.
    for (int i = 0; i + 1 < count; ++i)
        defs += "{\"id\": \"n" + std::to_string(i) + "\", \"children\": [{\"id\": \"x\", \"prefab\": \"n" + std::to_string(i + 1) + "\"}]}, ";
    return "{\"define\": [" + defs + "{\"id\": \"n" + std::to_string(count - 1) + "\"}]}";
}

TEST(SceneLoader, PrefabProblemsNameTheFileThePlaceAndTheInstance)
{
    const std::string uses = R"({"prefabs": ["p.json"], "objects": [)";
    // guard has a Rig on its root and nothing on arm. The override cases rely on that: Rig.count
    // finds a component, arm/Gauge.level does not.
    const std::string guard = R"({"define": [{"id": "guard", "components": [{"type": "Rig"}], "children": [{"id": "arm"}]}]})";
    // Where an override key holds a slash, the expected place writes it as ~1, the JSON pointer
    // escape, so "leg/active" becomes leg~1active. In "kept ids clash" only arm collides: the
    // first instance has no id and its root keeps guard, while the second root takes the id b. In
    // "broken field, reported once" a and b run into the same value, and the one report names a,
    // the first of them.
    const std::vector<PrefabCase> cases = {
        {"unknown prefab", {{"s.json", uses + R"({"id": "a", "prefab": "nope"}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/prefab", "no prefab \"nope\" in", ""},
        {"instance without id", {{"s.json", uses + R"({"prefab": "guard"}]})"}, {"p.json", guard}}, "s.json", "/objects/0", "needs an \"id\"", ""},
        {"unknown instance key", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "children": []}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/children", "unknown key \"children\" of a prefab instance", ""},
        {"separator in a scene id", {{"s.json", R"({"objects": [{"id": "a/b"}]})"}}, "s.json", "/objects/0/id", "cannot hold \"/\"", ""},
        {"separator in a template id", {{"s.json", R"({"templates": [{"id": "t", "children": [{"id": "a/b"}]}]})"}},
         "s.json", "/templates/0/children/0/id", "cannot hold \"/\"", ""},
        {"separator inside a prefab", {{"s.json", uses + R"({"id": "a", "prefab": "g"}]})"}, {"p.json", R"({"define": [{"id": "g", "children": [{"id": "x/y"}]}]})"}},
         "p.json", "/define/0/children/0/id", "cannot hold \"/\"", "\"a\" at DIR/s.json: /objects/0"},
        {"broken field, reported once for two instances",
         {{"s.json", uses + R"({"id": "a", "prefab": "g"}, {"id": "b", "prefab": "g"}]})"},
          {"p.json", R"({"define": [{"id": "g", "children": [{"id": "c", "components": [{"type": "Rig", "count": true}]}]}]})"}},
         "p.json", "/define/0/children/0/components/0/count", "expected an integer", "\"a\" at DIR/s.json: /objects/0"},
        {"reference that leaves the prefab for nothing",
         {{"s.json", uses + R"({"id": "a", "prefab": "g"}]})"}, {"p.json", R"({"define": [{"id": "g", "components": [{"type": "Rig", "target": "ghost"}]}]})"}},
         "p.json", "/define/0/components/0/target", "no object with id \"ghost\"", "\"a\" at DIR/s.json"},
        {"broken prefab file", {{"s.json", uses + R"({"id": "a", "prefab": "guard"}]})"}, {"p.json", "{\"define\": [\n  {\"id\": \"guard\",}\n]}"}},
         "p.json", "line 2, column 18", "syntax error", ""},
        {"missing prefab file", {{"s.json", R"({"prefabs": ["gone.json"]})"}}, "s.json", "/prefabs/0",
         "cannot use the prefab file \"gone.json\": no such file", ""},
        {"prefab files in a circle",
         {{"s.json", R"({"prefabs": ["a.json"]})"}, {"a.json", R"({"prefabs": ["b.json"], "define": []})"}, {"b.json", R"({"prefabs": ["a.json"], "define": []})"}},
         "b.json", "/prefabs/0", "circle: DIR/a.json → DIR/b.json → DIR/a.json", ""},
        {"prefab inside itself",
         {{"s.json", uses + R"({"id": "a", "prefab": "g"}]})"}, {"p.json", R"({"define": [{"id": "g", "children": [{"id": "again", "prefab": "g"}]}]})"}},
         "p.json", "/define/0/children/0/prefab", "prefab \"g\" contains itself: DIR/p.json (g) → DIR/p.json (g)", "\"a\" at DIR/s.json"},
        {"prefab defined twice", {{"s.json", R"({"prefabs": ["p.json"]})"}, {"p.json", R"({"define": [{"id": "g"}, {"id": "g"}]})"}},
         "p.json", "/define/1/id", "prefab \"g\" is defined twice (first at /define/0)", ""},
        {"prefab defined in two files", {{"s.json", R"({"prefabs": ["p.json", "q.json"]})"}, {"p.json", R"({"define": [{"id": "g"}]})"}, {"q.json", R"({"define": [{"id": "g"}]})"}},
         "s.json", "/prefabs/1", "prefab \"g\" is defined both in DIR/p.json and in DIR/q.json", ""},
        {"prefab file listed twice", {{"s.json", R"({"prefabs": ["p.json", "./p.json"]})"}, {"p.json", R"({"define": [{"id": "g"}]})"}},
         "s.json", "/prefabs/1", "the prefab file \"./p.json\" is listed twice", ""},
        {"prefab that is an instance", {{"s.json", R"({"prefabs": ["p.json"]})"}, {"p.json", R"({"define": [{"id": "g"}, {"id": "h", "prefab": "g"}]})"}},
         "p.json", "/define/1/prefab", "a prefab cannot be an instance itself", ""},
        {"unknown key of a prefab file", {{"s.json", R"({"prefabs": ["p.json"]})"}, {"p.json", R"({"define": [], "objects": []})"}},
         "p.json", "/objects", "unknown key \"objects\" (known: $schema, prefabs, define)", ""},
        {"override of a missing object", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"leg/active": false}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/leg~1active", "prefab \"guard\" has no object \"leg\"", ""},
        {"override of a missing component", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"arm/Gauge.level": 2}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/arm~1Gauge.level", "object \"arm\" of prefab \"guard\" has no Gauge", ""},
        {"override with a bad value", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"Rig.count": "x"}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/Rig.count", "expected an integer", ""},
        {"override naming no field", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"Rig.cuont": 1}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/Rig.cuont", "unknown field \"cuont\" of Rig", ""},
        {"override of an unknown kind", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"arm/colour": 1}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/arm~1colour", "unknown override \"arm/colour\"", ""},
        {"added component of an unknown type", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"+Nope": {}}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/+Nope", "unknown component type \"Nope\"", ""},
        {"added child that is no object", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"arm/+child": "hand"}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/arm~1+child", "expected the new child's description {…} or a list of them, got a string", ""},
        {"added children, one no object", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"+child": [{"id": "h"}, 3]}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/+child/1", "expected the new child's description {…}, got an integer", ""},
        {"added child with a bad field", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"arm/+child": {"id": "h", "components": [{"type": "Rig", "count": "x"}]}}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/arm~1+child/components/0/count", "expected an integer", ""},
        {"added child that instances an unknown prefab", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"+child": {"id": "h", "prefab": "nope"}}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/+child/prefab", "no prefab \"nope\" in", ""},
        {"added child whose id the prefab has", {{"s.json", uses + R"({"id": "a", "prefab": "guard", "overrides": {"+child": {"id": "arm"}}}]})"}, {"p.json", guard}},
         "s.json", "/objects/0/overrides/+child/id", "duplicate id \"a/arm\"", ""},
        {"added child that holds its own prefab",
         {{"s.json", uses + R"({"id": "a", "prefab": "g"}]})"},
          {"p.json", R"({"define": [{"id": "g", "children": [{"id": "h", "prefab": "k", "overrides": {"+child": {"id": "again", "prefab": "g"}}}]}, {"id": "k"}]})"}},
         "p.json", "/define/0/children/0/overrides/+child/prefab", "prefab \"g\" contains itself", "\"a\" at DIR/s.json"},
        {"kept ids clash", {{"s.json", uses + R"({"prefab": "guard", "keepIds": true}, {"id": "b", "prefab": "guard", "keepIds": true}]})"}, {"p.json", guard}},
         "p.json", "/define/0/children/0/id", "duplicate id \"arm\" (first at DIR/p.json: /define/0/children/0)", "\"b\" at DIR/s.json: /objects/1"},
        {"instances that would make a hundred thousand objects",
         {{"s.json", uses + R"({"id": "a", "prefab": "p5"}]})"},
          {"p.json", R"({"define": [{"id": "p0"}, )" + tenfold("p1", "p0") + ", " + tenfold("p2", "p1") + ", " + tenfold("p3", "p2") + ", " +
                         tenfold("p4", "p3") + ", " + tenfold("p5", "p4") + "]}"}},
         "p.json", "/define/1/children/9", "lay out more than 20000 objects", "\"a/0/8/9/9\" at DIR/p.json: /define/2/children/9"},
        {"prefabs nested too deep", {{"s.json", uses + R"({"id": "a", "prefab": "n0"}]})"}, {"p.json", chainOf(40)}},
         "p.json", "/define/31/children/0/prefab", "prefabs nested deeper than 32 instances", "\"a/x/x"},
        {"scene id that an instance's id takes", {{"s.json", uses + R"({"id": "a", "prefab": "guard"}, {"id": "a"}]})"}, {"p.json", guard}},
         "s.json", "/objects/1/id", "duplicate id \"a\" (first at /objects/0)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string d = dir.path.generic_string();
        // The files are all written before the load, but only the first is named to the loader; it
        // must find the others through the prefabs lists.
        for (const auto& [name, text] : c.files) dir.write(name, text);
        App app(loaderRegistry(), quiet());
        SceneLoadResult r = loadSceneFile(app, d + "/" + c.files[0].first, 0);
        EXPECT_FALSE(r.scene);
        ASSERT_EQ(r.problems.size(), 1u) << (r.problems.empty() ? "" : r.problems[0].text() + " …");
        const LoadProblem& p = r.problems[0];
        // Puts DIR in place of the temporary folder so the texts can be compared with the table.
        // The search starts from the beginning after each replacement and still ends, because DIR
        // is far shorter than the folder's path and cannot contain it.
        auto undir = [&d](std::string s) {
            for (auto at = s.find(d); at != std::string::npos; at = s.find(d)) s.replace(at, d.size(), "DIR");
            return s;
        };
        EXPECT_EQ(p.file, d + "/" + c.file);
        EXPECT_EQ(p.where, c.where);
        EXPECT_NE(undir(p.reason).find(c.reason), std::string::npos) << p.reason;
        if (c.via.empty()) EXPECT_EQ(p.via, "");
        else EXPECT_NE(undir(p.via).find(c.via), std::string::npos) << p.via;
        Wakes& w = app.shared<Wakes>();
        EXPECT_EQ(w.awake + w.enable + w.destroyed, 0);
    }
}

// A designer follows the place of a problem into the prefab that holds it, through a prefab in a
// prefab, and learns which instances brought it in.
TEST(SceneLoader, APrefabProblemsPlaceLeadsToTheValueInThePrefabFile)
{
    // Three files in a chain: the scene lists hud.json, which lists widgets.json. Names in a
    // prefabs list are taken from the folder of the file that holds the list: one.json in levels
    // needs ../prefabs/hud.json, while hud.json in prefabs writes just widgets.json.
    TempDir dir;
    const std::string scene = dir.write("levels/one.json", R"({"prefabs": ["../prefabs/hud.json"], "objects": [
        {"id": "gm"}, {"id": "hud1", "prefab": "hud"}]})");
    const std::string hud = dir.write("prefabs/hud.json", R"({"prefabs": ["widgets.json"], "define": [
        {"id": "hud", "children": [{"id": "bar"}, {"id": "pause", "prefab": "button", "overrides": {"Rig.target": "bar"}}]}]})");
    const std::string widgets = dir.write("prefabs/widgets.json", R"({"define": [
        {"id": "button", "components": [{"type": "Rig"}], "children": [{"id": "label", "components": [{"type": "Rig", "speed": "fast"}]}]}]})");

    App app(loaderRegistry(), quiet());
    SceneLoadResult r = loadSceneFile(app, scene, 0);
    ASSERT_EQ(r.problems.size(), 1u) << (r.problems.empty() ? "" : r.problems[0].text() + " …");
    const LoadProblem& p = r.problems[0];
    const std::string d = dir.path.generic_string();
    EXPECT_EQ(p.file, d + "/prefabs/widgets.json");
    EXPECT_EQ(p.text(), d + "/prefabs/widgets.json: /define/0/children/0/components/0/speed: expected a number, got a string (used by \"hud1/pause\" at " +
                            d + "/prefabs/hud.json: /define/0/children/1, \"hud1\" at " + scene + ": /objects/1)");
    // The place is a JSON pointer into the prefab file: it reaches the value at fault.
    std::ifstream in(widgets);
    const Json doc = Json::parse(in);
    EXPECT_EQ(doc.at(Json::json_pointer(p.where)), "fast");

    // Mended, the override's value names the outer prefab's own "bar", as its writer sees it.
    dir.write("prefabs/widgets.json", R"({"define": [{"id": "button", "components": [{"type": "Rig"}], "children": [{"id": "label"}]}]})");
    SceneLoadResult good = loadSceneFile(app, scene, 0);
    for (const auto& q : good.problems) ADD_FAILURE() << q.text();
    ASSERT_TRUE(good.scene);
    // The override says just "bar". button has no bar, so the name has to be looked up in hud, the
    // prefab whose file holds the override.
    EXPECT_EQ(good.scene->findById("hud1/pause")->getComponent<Rig>()->target.get(), good.scene->findById("hud1/bar"));
    EXPECT_TRUE(good.scene->findById("hud1/pause/label"));
}

// Loads in one run share their parsed files, which must not hide an edit, even one that keeps the
// file's size within the same second, nor a problem found the first time.
TEST(SceneLoader, EveryLoadSeesTheFilesAsTheyAreNow)
{
    TempDir dir;
    const std::string scene = dir.write("levels/one.json", R"({"prefabs": ["../prefabs/gm.json"], "objects": [{"id": "gm1", "prefab": "gm"}]})");
    // Rewrites the whole prefab file around one component. Counts 1 and 2 give texts of equal
    // length, written shortly after each other, so neither the size nor a time in whole seconds is
    // sure to tell them apart.
    const auto prefab = [&](const std::string& rig) { dir.write("prefabs/gm.json", R"({"define": [{"id": "gm", "components": [)" + rig + "]}]}"); };
    // -1 stands for a load that gave no scene or no gm1; the counts written here are all positive,
    // so it cannot be mistaken for one.
    const auto countOf = [](const SceneLoadResult& r) {
        return r.scene && r.scene->findById("gm1") ? r.scene->findById("gm1")->getComponent<Rig>()->count : -1;
    };
    App app(loaderRegistry(), quiet());

    prefab(R"({"type": "Rig", "count": 1})");
    EXPECT_EQ(countOf(loadSceneFile(app, scene, 0)), 1);
    prefab(R"({"type": "Rig", "count": 2})");
    EXPECT_EQ(countOf(loadSceneFile(app, scene, 0)), 2);

    const struct {
        const char* name;
        std::string rig, where, reason;
    } broken[] = {
        {"key written twice", R"({"type": "Rig", "count": 3, "count": 4})", "/define/0/components/0/count", "written twice"},
        {"not JSON", R"({"type": "Rig", "count": })", "line 1, column", "unexpected"},
    };
    for (const auto& b : broken) {
        prefab(b.rig);
        // Loads the same broken text twice: the second load may find the file already parsed, and
        // has to report the problem again and not take the file as good.
        for (int load = 0; load < 2; ++load) {
            SceneLoadResult r = loadSceneFile(app, scene, 0);
            ASSERT_EQ(r.problems.size(), 1u) << b.name << ", load " << load;
            EXPECT_NE(r.problems[0].where.find(b.where), std::string::npos) << b.name << ": " << r.problems[0].text();
            EXPECT_NE(r.problems[0].reason.find(b.reason), std::string::npos) << b.name << ": " << r.problems[0].text();
        }
    }
    prefab(R"({"type": "Rig", "count": 5})");
    EXPECT_EQ(countOf(loadSceneFile(app, scene, 0)), 5);
}

// What a load made, object by object, with what its references name, to compare two loads.
std::vector<std::string> outline(const Scene& s)
{
    const auto idOf = [](const GameObject* o) { return o ? o->id() : std::string("null"); };
    std::vector<std::string> out;
    for (const auto& o : s.objects.objects()) {
        const Vec3 p = o->transform().localPosition;
        std::string line = o->id() + " " + o->name() + " " + o->tag() + " in " + idOf(o->parent()) + (o->activeSelf() ? " on " : " off ") +
                           std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
        for (const auto& c : o->components()) {
            // Other component types are passed over, and of a Rig only count, target, gauge and
            // crew are printed; a difference in speed, mood or steps would not show. A Gauge
            // reference is printed as the id of the object it sits on, which can be compared
            // between two scenes where a pointer could not.
            if (auto* rig = dynamic_cast<const Rig*>(c.get())) {
                line += " Rig " + std::to_string(rig->count) + " " + idOf(rig->target.get()) + " " +
                        (rig->gauge ? idOf(&rig->gauge.get()->gameObject()) : "null");
                for (const auto& m : rig->crew) line += " " + idOf(m.get());
            } else if (auto* g = dynamic_cast<const Gauge*>(c.get())) {
                line += " Gauge " + std::to_string(g->level);
            }
        }
        out.push_back(line);
    }
    return out;
}

// A run lays out a scene once: later loads, and reads of its ids, share that layout for as long as
// the scene file and the prefab files it read stay as they were.
TEST(SceneLoader, ALoadOfUnchangedFilesReusesTheLayoutAndGivesTheSameScene)
{
    TempDir dir;
    // Works on a copy, since a prefab file is edited further down and the scenes in the source
    // tree must stay as they are.
    fs::copy(kScenes, dir.path, fs::copy_options::recursive);
    const std::string scene = (dir.path / "harbour.json").string();
    App app(loaderRegistry(), quiet());

    SceneLoadResult first = loadSceneFile(app, scene, 0);
    for (const auto& p : first.problems) ADD_FAILURE() << p.text();
    ASSERT_TRUE(first.scene);
    const std::vector<std::string> made = outline(*first.scene);
    SceneLoadResult second = loadSceneFile(app, scene, 0);
    ASSERT_TRUE(second.scene);
    EXPECT_EQ(outline(*second.scene), made);
    EXPECT_EQ(second.files, first.files);

    // While one read holds the layout, another read of the same files is given that same layout.
    const auto sameLayout = [&] {
        // Compares the addresses of the layouts that two reads get. The second read runs inside
        // the callback of the first, so both are alive at once; after one had been released, a new
        // layout could land at the same address and look the same. outer is tested as well because
        // two null pointers would be equal too.
        bool same = false;
        readSceneLaidOut(scene, [&](const Json&, const Json* outer) {
            readSceneLaidOut(scene, [&](const Json&, const Json* inner) { same = outer && outer == inner; });
        });
        return same;
    };
    EXPECT_TRUE(sameLayout());

    // A prefab file used through another prefab file, edited to the same size: laid out again.
    const std::string inner = (dir.path / "prefabs" / "parts.json").string();
    std::string text, reason;
    ASSERT_TRUE(readTextFile(inner, text, reason));
    // The text searched for is 10 characters long and so is its replacement, which leaves the
    // file's size as it was: only the digit changes, from 5 to 6.
    const auto level = text.find("\"level\": 5");
    ASSERT_NE(level, std::string::npos);
    text.replace(level, 10, "\"level\": 6");
    std::ofstream(inner, std::ios::trunc) << text;
    SceneLoadResult edited = loadSceneFile(app, scene, 0);
    ASSERT_TRUE(edited.scene);
    EXPECT_NE(outline(*edited.scene), made);
    EXPECT_EQ(mustFind(*edited.scene, "g1/hand")->getComponent<Gauge>()->level, 6);
    EXPECT_TRUE(sameLayout());
}

// A layout with problems is not kept, nor one of a text with problems of its own: each load of it
// reports them all again, whether the scene's ids were read first or not.
TEST(SceneLoader, ProblemsAreReportedAtEveryLoad)
{
    const struct {
        const char* name;
        std::string scene, prefab, problem;
    } cases[] = {
        {"no such prefab", R"({"prefabs": ["p.json"], "objects": [{"id": "a", "prefab": "nope"}]})", R"({"define": [{"id": "gm"}]})",
         "/objects/0/prefab: no prefab \"nope\" in "},
        {"missing prefab file", R"({"prefabs": ["gone.json"], "objects": []})", "", "/prefabs/0: cannot use the prefab file \"gone.json\""},
        {"broken prefab file", R"({"prefabs": ["p.json"], "objects": [{"id": "a", "prefab": "gm"}]})",
         R"({"define": [{"id": "gm", "components": [{"type": "Rig", "count": 1, "count": 2}]}]})",
         "p.json: /define/0/components/0/count: the key \"count\" is written twice in one object"},
        {"bad override", R"({"prefabs": ["p.json"], "objects": [{"id": "a", "prefab": "gm", "overrides": {"arm/Rig.count": 2}}]})",
         R"({"define": [{"id": "gm"}]})", "prefab \"gm\" has no object \"arm\""},
        {"key twice in the scene", R"({"prefabs": ["p.json"], "objects": [{"id": "a", "id": "a", "prefab": "gm"}]})", R"({"define": [{"id": "gm"}]})",
         "/objects/0/id: the key \"id\" is written twice in one object"},
        // Laid out cleanly, but the builder finds what is wrong inside the prefab, and says where.
        {"unknown field in a prefab", R"({"prefabs": ["p.json"], "objects": [{"id": "a", "prefab": "gm"}]})",
         R"({"define": [{"id": "gm", "components": [{"type": "Rig", "bogus": 1}]}]})",
         "p.json: /define/0/components/0/bogus: unknown field \"bogus\" of Rig (used by \"a\" at "},
    };
    for (const auto& c : cases) {
        // Reading the ids first goes over the same files before the load does, which may not use
        // up the problems or leave a layout that hides them.
        for (const bool idsFirst : {false, true}) {
            TempDir dir;
            const std::string scene = dir.write("s.json", c.scene);
            // An empty prefab text means the case does without p.json; its scene names gone.json,
            // which must not exist.
            if (!c.prefab.empty()) dir.write("p.json", c.prefab);
            if (idsFirst) EXPECT_TRUE(readSceneLaidOut(scene, [](const Json&, const Json*) {})) << c.name;
            App app(loaderRegistry(), quiet());
            std::vector<std::string> firstTexts;
            for (int load = 0; load < 2; ++load) {
                SceneLoadResult r = loadSceneFile(app, scene, 0);
                EXPECT_FALSE(r.scene) << c.name << ", load " << load;
                std::vector<std::string> texts;
                for (const auto& p : r.problems) texts.push_back(p.text());
                ASSERT_FALSE(texts.empty()) << c.name << ", load " << load;
                EXPECT_NE(texts[0].find(c.problem), std::string::npos) << c.name << ", load " << load << ": " << texts[0];
                // The whole list must repeat, not just its first entry. The texts hold the
                // folder's path, so they are compared only within one TempDir.
                if (load == 0) firstTexts = texts;
                else EXPECT_EQ(texts, firstTexts) << c.name;
            }
        }
    }
}

// What `play --watch` watches: the scene file and every prefab file named, through prefab files,
// even one that is missing now (writing it is what mends the scene).
TEST(SceneLoader, ALoadNamesEveryFileItReadOrTried)
{
    TempDir dir;
    const std::string scene = dir.write("levels/one.json", R"({"prefabs": ["../prefabs/hud.json", "../prefabs/gone.json"], "objects": []})");
    dir.write("prefabs/hud.json", R"({"prefabs": ["widgets.json"], "define": [{"id": "hud"}]})");
    dir.write("prefabs/widgets.json", R"({"prefabs": ["../prefabs/widgets2.json"], "define": []})");
    dir.write("prefabs/widgets2.json", R"({"define": []})");
    const std::string d = dir.path.generic_string();
    // The order is that in which the files are reached: the scene, then hud.json with what it
    // names in turn, and gone.json, the second entry of the scene's list, last. The path that goes
    // through "../prefabs/" from within prefabs comes out without the detour, so plain strings can
    // be compared.
    const std::vector<std::string> all = {scene, d + "/prefabs/hud.json", d + "/prefabs/widgets.json", d + "/prefabs/widgets2.json",
                                          d + "/prefabs/gone.json"};

    App app(loaderRegistry(), quiet());
    SceneLoadResult broken = loadSceneFile(app, scene, 0);
    EXPECT_FALSE(broken.scene);
    EXPECT_EQ(broken.files, all);

    dir.write("prefabs/gone.json", R"({"define": []})");
    SceneLoadResult good = loadSceneFile(app, scene, 0);
    ASSERT_TRUE(good.scene);
    EXPECT_EQ(good.files, all);
    EXPECT_EQ(good.scene->sources, all);

    // A file that is no JSON names no prefab file yet.
    const std::string bad = dir.write("bad.json", "{");
    EXPECT_EQ(loadSceneFile(app, bad, 0).files, std::vector<std::string>{bad});
}

TEST(SceneLoader, APrefabFileIsCheckedOnItsOwn)
{
    // What only a scene can give is taken on trust: "boss" is not in the prefab file.
    EXPECT_TRUE(checkPrefabFile(loaderRegistry(), kScenes + "/prefabs/crew.json").empty());

    TempDir dir;
    // Prefab a names a template, a clip and an object that are not in the file, and none of them
    // is reported, since a scene may supply them. Prefab b has a level that Gauge's own check
    // refuses and a child whose override puts 1.5 into an integer. The third has no id.
    const std::string file = dir.write("p.json", R"({"define": [
        {"id": "a", "components": [{"type": "Rig", "spawn": "blood", "clip": "horn", "target": "outside"}]},
        {"id": "b", "components": [{"type": "Gauge", "level": -2}], "children": [{"id": "c", "prefab": "a", "overrides": {"Rig.count": 1.5}}]},
        {"name": "no id"}]})");
    std::vector<std::string> texts;
    for (const auto& p : checkPrefabFile(loaderRegistry(), file)) texts.push_back(p.text());
    // The children of prefab b come before its components in this list, although the file writes
    // the components first.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         file + ": /define/1/children/0/overrides/Rig.count: expected an integer, got 1.5",
                         file + ": /define/1/components/0/level: must not be negative",
                         file + ": /define/2: a prefab needs an \"id\"",
                     }));
    const std::string absent = (dir.path / "absent.json").string();
    ASSERT_EQ(checkPrefabFile(loaderRegistry(), absent).size(), 1u);
    EXPECT_EQ(checkPrefabFile(loaderRegistry(), absent)[0].text(), absent + ": no such file");
}

TEST(SceneLoader, BuildListProblemsNameTheEntry)
{
    TempDir dir;
    dir.write("a.json", "{}");
    dir.write("sub/b.json", "{}");
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> wheres;
        std::string reason;   // a part of the first reason
    };
    // wheres has one place for each problem expected: "/1" and "/2" are positions in the list,
    // counted from 0, so a.json at /0 is good and the number 3 and nope.json are not. The broken
    // text is 10 characters long and is reported at column 11, just past its end.
    const std::vector<Case> cases = {
        {"bad JSON", "[\"a.json\",", {"line 1, column 11"}, "unexpected end of input"},
        {"not a list", R"({"a": 1})", {""}, "expected a list of scene file names"},
        {"empty", "[]", {""}, "names no scene"},
        {"entry not a string, missing file", R"(["a.json", 3, "nope.json"])", {"/1", "/2"}, "expected a scene file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string list = dir.write("build.json", c.text);
        std::vector<LoadProblem> problems;
        // One bad entry empties the whole result: a.json exists in the last case and still no path
        // comes back.
        EXPECT_TRUE(loadBuildList(list, problems).empty());
        std::vector<std::string> wheres;
        for (const auto& p : problems) {
            EXPECT_EQ(p.file, list);
            wheres.push_back(p.where);
        }
        EXPECT_EQ(wheres, c.wheres);
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems[0].reason.find(c.reason), std::string::npos) << problems[0].reason;
    }
    std::vector<LoadProblem> problems;
    // Runs the mixed list once more for the reason of its second problem, as the table checks only
    // the first.
    loadBuildList(dir.write("build.json", R"(["a.json", 3, "nope.json"])"), problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[1].reason, "no such scene file \"nope.json\"");

    problems.clear();
    const auto paths = loadBuildList(dir.write("build.json", R"(["a.json", "sub/b.json"])"), problems);
    EXPECT_TRUE(problems.empty());
    // Entries are looked up from the folder of the list file, so "sub/b.json" comes back as a full
    // path below dir, and the order of the list is kept.
    EXPECT_EQ(paths, (std::vector<std::string>{(dir.path / "a.json").string(), (dir.path / "sub/b.json").string()}));

    problems.clear();
    const std::string absent = (dir.path / "absent.json").string();
    EXPECT_TRUE(loadBuildList(absent, problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text(), absent + ": no such file");
}

TEST(SceneLoader, TheAppLoadsByIndexAndFailsClearlyOnAMissingFileOrIndex)
{
    {
        App app(loaderRegistry(), quiet());
        installSceneLoader(app);
        std::vector<LoadProblem> problems;
        // The paths go into the app's build list in file order; loadScene's index counts from 0 in
        // it.
        app.buildList() = loadBuildList(kScenes + "/build.json", problems);
        ASSERT_TRUE(problems.empty());
        app.loadScene(0);
        app.frame();
        ASSERT_TRUE(app.scene());
        EXPECT_EQ(app.scene()->name, "Town");
        EXPECT_FALSE(app.failure());
    }
    struct Case {
        const char* what;
        int index;
        std::string message;   // a part of the error
    };
    TempDir dir;
    const std::string missing = (dir.path / "gone.json").string();
    const std::string broken = dir.write("broken.json", R"({"objects": [{"components": [{"type": "Nope"}, {"type": "Rig", "count": "x"}]}]})");
    // The index picks from a build list of two, missing at 0 and broken at 1, so 5 lies outside.
    // The broken file has two mistakes, and both must stand in one message, with a line break
    // between them and the path repeated at the start of each.
    const std::vector<Case> cases = {
        {"missing file", 0, missing + ": no such file"},
        {"broken file: every problem, one a line", 1,
         broken + ": /objects/0/components/0/type: unknown component type \"Nope\"\n" + broken +
             ": /objects/0/components/1/count: expected an integer, got a string"},
        {"index outside the build list", 5, "scene index 5 is outside the build list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        App app(loaderRegistry(), quiet());
        installSceneLoader(app);
        // Set directly, since loadBuildList would refuse the missing file and give back an empty
        // list.
        app.buildList() = {missing, broken};
        app.loadScene(c.index);
        app.frame();
        // A failed load ends in failure code 2 and leaves the app without a scene; the town.json
        // load above left failure unset.
        EXPECT_EQ(app.failure(), 2);
        EXPECT_EQ(app.scene(), nullptr);
        auto errors = app.trace().recordsOfKind("error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0]["message"].get<std::string>().find(c.message), std::string::npos) << errors[0]["message"];
    }
}

} // namespace
} // namespace dt::test
