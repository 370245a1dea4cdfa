#include "app/SceneSchema.h"

#include <algorithm>
#include <vector>

namespace dt {

namespace {

Json schemaRef(const std::string& name) { return {{"$ref", "#/definitions/" + name}}; }

// One component type: "type" picks it, "enabled" is every component's, then its own fields.
Json componentSchema(const TypeInfo& type)
{
    Json properties = {{"type", {{"const", type.name}}}, {"enabled", {{"type", "boolean"}}}};
    for (const auto& f : type.fields) {
        if (f.readOnly) continue;
        Json field = f.schema;
        if (!field.contains("description")) field["description"] = f.typeName;
        field["default"] = f.defaultValue;
        properties[f.name] = std::move(field);
    }
    Json schema = {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
    if (!type.summary.empty()) schema["description"] = type.summary;
    return schema;
}

// What an object with a Model gives its joints, by joint name.
Json jointsSchema()
{
    Json joint = {{"type", "object"},
                  {"properties",
                   {{"tag", {{"type", "string"}}},
                    {"layer", {{"anyOf", Json::array({Json{{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}, Json{{"type", "string"}}})}}},
                    {"active", {{"type", "boolean"}}},
                    {"components", {{"type", "array"}, {"items", schemaRef("component")}}},
                    {"children", {{"type", "array"}, {"items", schemaRef("node")}}}}},
                  {"additionalProperties", false}};
    return {{"type", "object"}, {"additionalProperties", joint}, {"description", "what the Model's joints carry, by joint name"}};
}

Json objectSchema(bool idRequired)
{
    Json schema = {{"type", "object"},
                   {"properties",
                    {{"id", schemaRef("id")},
                     {"name", {{"type", "string"}}},
                     {"tag", {{"type", "string"}}},
                     {"layer", {{"anyOf", Json::array({Json{{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}, Json{{"type", "string"}}})}}},
                     {"active", {{"type", "boolean"}}},
                     {"position", schemaRef("vec3")},
                     {"rotation", schemaRef("vec3")},
                     {"scale", schemaRef("vec3")},
                     {"components", {{"type", "array"}, {"items", schemaRef("component")}}},
                     {"children", {{"type", "array"}, {"items", schemaRef("node")}}},
                     {"joints", jointsSchema()}}},
                   {"additionalProperties", false}};
    if (idRequired) schema["required"] = Json::array({"id"});
    return schema;
}

// An object built from a prefab of another file, with its changes.
Json instanceSchema()
{
    Json properties = objectSchema(false).at("properties");
    properties.erase("components");
    properties.erase("children");
    properties.erase("joints");
    properties["prefab"] = {{"type", "string"}, {"description", "the id of a prefab of the files the scene lists"}};
    properties["keepIds"] = {{"type", "boolean"}, {"description", "keep the prefab's own ids (a prefab instanced once)"}};
    properties["overrides"] = {{"type", "object"},
                               {"description", "[id/]Type.field, [id/]+Type, [id/]-Type, [id/]+child or [id/]key of an object of the instance"}};
    return {{"type", "object"}, {"properties", properties}, {"required", Json::array({"prefab"})}, {"additionalProperties", false}};
}

Json fileList(const char* description)
{
    return {{"type", "array"}, {"items", {{"type", "string"}}}, {"description", description}};
}

} // namespace

Json sceneSchema(const Registry& registry)
{
    std::vector<const TypeInfo*> types;
    for (const auto& t : registry.types()) types.push_back(t.get());
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });

    Json names = Json::array();
    Json pick = Json::array();
    Json components = Json::object();
    for (const TypeInfo* t : types) {
        names.push_back(t->name);
        components[t->name] = componentSchema(*t);
        // if/then rather than oneOf, so that an editor names the wrong field of the type written.
        Json when = {{"properties", {{"type", {{"const", t->name}}}}}, {"required", Json::array({"type"})}};
        pick.push_back(Json{{"if", when}, {"then", schemaRef("components/" + t->name)}});
    }

    Json definitions = {
        {"id", {{"type", "string"}, {"minLength", 1}, {"pattern", "^[^#/]+$"},
                {"description", "unique in the file; \"#\" is kept for run-time copies and \"/\" for the objects of an instance"}}},
        {"vec3", codec::numbers(3, 3)},
        {"object", objectSchema(false)},
        {"instance", instanceSchema()},
        // What a list of objects holds: an instance when it names a prefab, else an object.
        {"node", {{"if", {{"required", Json::array({"prefab"})}}}, {"then", schemaRef("instance")}, {"else", schemaRef("object")}}},
        {"template", objectSchema(true)},
        {"component",
         {{"type", "object"},
          {"properties", {{"type", {{"enum", names}}}}},
          {"required", Json::array({"type"})},
          {"allOf", pick}}},
        {"components", components},
    };

    Json assets = {{"type", "object"},
                   {"properties",
                    {{"clips",
                      {{"type", "object"},
                       {"additionalProperties",
                        {{"anyOf", Json::array({Json{{"type", "string"}, {"description", "a sound file, from the scene's folder"}},
                                                Json{{"type", "object"},
                                                     {"properties", {{"file", {{"type", "string"}}}, {"music", {{"type", "boolean"}}}}},
                                                     {"required", Json::array({"file"})},
                                                     {"additionalProperties", false}},
                                                Json{{"type", "number"}, {"exclusiveMinimum", 0}, {"description", "a silent clip of that length"}}})}}},
                       {"description", "clip names and their sound files"}}},
                     {"sprites", {{"type", "array"}, {"items", {{"type", "string"}}}, {"uniqueItems", true}}}}},
                   {"additionalProperties", false}};

    definitions["scene"] = {{"type", "object"},
                            {"properties",
                             {{"$schema", {{"type", "string"}}},
                              {"scene", {{"type", "string"}}},
                              {"settings",
                               {{"type", "object"},
                                {"properties",
                                 {{"ambientLight", codec::numbers(3, 4)},
                                  {"ui",
                                   {{"type", "object"},
                                    {"properties",
                                     {{"referenceResolution",
                                       {{"type", "array"},
                                        {"items", {{"type", "number"}, {"minimum", 1}, {"maximum", 100000}}},
                                        {"minItems", 2},
                                        {"maxItems", 2},
                                        {"description", "the canvas's size in pixels as the UI is written"}}},
                                      {"match",
                                       {{"type", "number"},
                                        {"minimum", 0},
                                        {"maximum", 1},
                                        {"description", "scale by the width (0), the height (1) or between"}}}}},
                                    {"additionalProperties", false}}}}}}},
                              {"assets", assets},
                              {"prefabs", fileList("the prefab files the scene's instances use, relative to its folder")},
                              {"templates", {{"type", "array"}, {"items", schemaRef("template")}}},
                              {"objects", {{"type", "array"}, {"items", schemaRef("node")}}}}},
                            {"additionalProperties", false}};
    definitions["prefabFile"] = {{"type", "object"},
                                 {"properties",
                                  {{"$schema", {{"type", "string"}}},
                                   {"prefabs", fileList("the prefab files this file's prefabs use, relative to its folder")},
                                   {"define", {{"type", "array"}, {"items", schemaRef("template")}}}}},
                                 {"required", Json::array({"define"})},
                                 {"additionalProperties", false}};
    // A prefab file is told from a scene by its "define" list, as the loader tells them.
    return {{"$schema", "http://json-schema.org/draft-07/schema#"},
            {"title", "downtown scene or prefab file"},
            {"description", "Generated from the component registry by `downtown schema`; do not edit it by hand."},
            {"if", {{"type", "object"}, {"required", Json::array({"define"})}}},
            {"then", schemaRef("prefabFile")},
            {"else", schemaRef("scene")},
            {"definitions", definitions}};
}

std::string sceneSchemaText(const Registry& registry) { return sceneSchema(registry).dump(2) + "\n"; }

} // namespace dt
