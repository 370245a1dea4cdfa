#pragma once

#include "engine/App.h"
#include "engine/GameObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dt::test {

// Hears the calls that bindings and animation events make, and when they came.
class Receiver : public Component {
public:
    static constexpr std::string_view kTypeName = "Receiver";
    static void describe(TypeBuilder<Receiver>& t);

    std::vector<std::string> heard;   // "Ping@<frame>", "Take 3", "Level 0.25", "Say hi", "Aim ball"
    void Ping() { heard.push_back("Ping@" + std::to_string(app().time().frame())); }
    void Take(int n) { heard.push_back("Take " + std::to_string(n)); }
    void Level(float v) { heard.push_back("Level " + formatNumber(v)); }
    void Say(const std::string& s) { heard.push_back("Say " + s); }
    void Aim(GameObject* o) { heard.push_back("Aim " + (o ? o->name() : std::string("null"))); }
    Routine Wait(float s);
};

// The engine's component types plus Receiver.
std::shared_ptr<const Registry> platformRegistry();

// Field loading for tests: ids name the objects given to it, clips and sprites are made on
// demand unless listed as missing; problems are collected as "where: reason".
class TestFields : public FieldContext {
public:
    explicit TestFields(App& app) : app_(app) {}

    std::map<std::string, GameObject*, std::less<>> ids;
    std::map<std::string, float, std::less<>> clipLengths;
    std::vector<std::string> problems;

    GameObject* findObject(std::string_view id) override;
    TemplateRef findTemplate(std::string_view) override { return nullptr; }
    ClipRef findClip(std::string_view name) override;
    SpriteRef findSprite(std::string_view name) override;
    const Registry& registry() override { return app_.registry(); }
    void error(const std::string& where, const std::string& reason) override { problems.push_back(where + ": " + reason); }

    // Loads one registered field of a component from JSON; false (with problems) if refused.
    bool load(Component& c, const std::string& field, const Json& j);
    // Reads a registered field for print.
    static Value read(const Component& c, const std::string& field);

private:
    App& app_;
};

} // namespace dt::test
