/*
 * Keeps the JSON Schema for scene files in step with the component registry and with the scene
 * loader. The stored schema must equal the text generated from the registry, broken scene files
 * must be refused by the loader at the expected place, and a scene that names its schema must
 * still load. The last test runs the check command on an up-to-date and on a stale schema file.
 * Each test makes its own registry, so none depends on another having run.
 */
#include "AppTestSupport.h"

#include "app/ComponentList.h"
#include "app/SceneSchema.h"
#include "engine/SceneLoader.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

TEST(SceneSchema, TheFileMatchesTheRegistry)
{
    std::ifstream in(sourcePath("scenes/scene.schema.json"), std::ios::binary);
    ASSERT_TRUE(in) << "scenes/scene.schema.json is missing: run `make docs`";
    std::ostringstream text;
    text << in.rdbuf();
    // Compared inside EXPECT_TRUE so that a mismatch prints the instruction below, not two whole
    // schema documents. The match is byte for byte, so whitespace counts as well.
    EXPECT_TRUE(text.str() == sceneSchemaText(*makeRegistry()))
        << "scenes/scene.schema.json is out of date with the registry: run `make docs` (or `downtown schema > "
           "scenes/scene.schema.json`) from the repository's root";
}

TEST(SceneSchema, PicksEachComponentsFieldsByItsType)
{
    // Held in a variable because the references taken below point into it.
    const Json schema = sceneSchema(*makeRegistry());
    const Json& clock = schema.at("definitions").at("components").at("DemoClock");
    EXPECT_EQ(clock.at("properties").at("countFrom").at("type"), "integer");
    EXPECT_EQ(clock.at("properties").at("countFrom").at("default"), 10);
    EXPECT_EQ(clock.at("additionalProperties"), false);
    // Some rule in allOf must pair the type DemoClock with its definition; its position in the
    // list does not matter.
    bool picked = false;
    for (const Json& rule : schema.at("definitions").at("component").at("allOf"))
        picked = picked || (rule.at("if").at("properties").at("type").at("const") == "DemoClock" &&
                            rule.at("then").at("$ref") == "#/definitions/components/DemoClock");
    EXPECT_TRUE(picked);
}

// The same broken files fail the schema (validate_scenes.py): what an editor marks, the game refuses.
TEST(SceneSchema, TheLoaderRefusesEveryFileTheSchemaRefuses)
{
    struct Case {
        const char* file;
        const char* where;
    };
    // The paths are JSON pointers: /objects/0/components/0/countFrom is a field of the first
    // component of the first object. An unknown key is reported at the key as written, misspelling
    // included.
    for (const Case& c : {Case{"wrong_type.json", "/objects/0/components/0/countFrom"},
                          Case{"unknown_field.json", "/objects/0/components/0/countfrom"},
                          Case{"bad_id.json", "/objects/0/id"},
                          Case{"unknown_component.json", "/objects/0/components/0/type"},
                          Case{"unknown_key.json", "/object"},
                          Case{"schema_not_text.json", "/$schema"},
                          Case{"wrong_object_key.json", "/objects/0/postion"},
                          Case{"instance_key.json", "/objects/0/overides"}}) {
        SCOPED_TRACE(c.file);
        const auto problems = checkSceneFile(makeRegistry(), sourcePath(std::string("tests/app/schema/") + c.file));
        // Stops the test on an empty list, since front() below needs at least one problem.
        ASSERT_FALSE(problems.empty());
        // Only the first problem is compared, so a file may report more after it.
        EXPECT_EQ(problems.front().where, c.where) << problems.front().text();
    }
}

TEST(SceneSchema, ASceneNamingItsSchemaLoads)
{
    const auto problems = checkSceneFile(makeRegistry(), sourcePath("scenes/level1.json"));
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front().text());
}

} // namespace
} // namespace dt::test

namespace dt::test {
namespace {

// `check scenes/*.json` meets the schema beside the scenes: it is checked as a schema, not a scene.
TEST(SceneSchema, CheckTellsTheSchemaFromAScene)
{
    auto fresh = runDowntown({"check", sourcePath("scenes/scene.schema.json")});
    EXPECT_EQ(fresh.status, 0) << fresh.out;

    TempFolder folder;
    // Names a schema dialect but defines nothing, so it is taken for a schema and differs from the
    // generated text.
    const std::string stale = folder.write("scene.schema.json", R"({"$schema": "http://json-schema.org/draft-07/schema#"})");
    auto r = runDowntown({"check", stale});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("the JSON Schema is out of date with the component registry"), std::string::npos) << r.out;
}

} // namespace
} // namespace dt::test
