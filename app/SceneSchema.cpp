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
                     {"children", {{"type", "array"}, {"items", schemaRef("object")}}}}},
                   {"additionalProperties", false}};
    if (idRequired) schema["required"] = Json::array({"id"});
    return schema;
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
        {"id", {{"type", "string"}, {"minLength", 1}, {"pattern", "^[^#]+$"}, {"description", "unique in the file; \"#\" is kept for run-time copies"}}},
        {"vec3", codec::numbers(3, 3)},
        {"object", objectSchema(false)},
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
                    {{"clips", {{"type", "object"}, {"additionalProperties", {{"type", "number"}, {"exclusiveMinimum", 0}}},
                                {"description", "clip names and their lengths in seconds"}}},
                     {"sprites", {{"type", "array"}, {"items", {{"type", "string"}}}, {"uniqueItems", true}}}}},
                   {"additionalProperties", false}};

    return {{"$schema", "http://json-schema.org/draft-07/schema#"},
            {"title", "downtown scene"},
            {"description", "Generated from the component registry by `downtown schema`; do not edit it by hand."},
            {"type", "object"},
            {"properties",
             {{"$schema", {{"type", "string"}}},
              {"scene", {{"type", "string"}}},
              {"settings", {{"type", "object"}, {"properties", {{"ambientLight", codec::numbers(3, 4)}}}}},
              {"assets", assets},
              {"templates", {{"type", "array"}, {"items", schemaRef("template")}}},
              {"objects", {{"type", "array"}, {"items", schemaRef("object")}}}}},
            {"additionalProperties", false},
            {"definitions", definitions}};
}

std::string sceneSchemaText(const Registry& registry) { return sceneSchema(registry).dump(2) + "\n"; }

} // namespace dt
