/*
 * Supplies a registry of the engine's component types and a way to load or read one registered
 * field by name, without a scene file. TestFields hands itself to the field's loader as the
 * context that resolves ids, clips and sprites, and gathers the refusals in problems.
 */
#include "tests/engine/PlatformFixture.h"

#include "engine/EngineComponents.h"

namespace dt::test {

void Receiver::describe(TypeBuilder<Receiver>& t)
{
    t.op("Ping", &Receiver::Ping);
    t.op("Take", &Receiver::Take);
    t.op("Level", &Receiver::Level);
    t.op("Say", &Receiver::Say);
    t.op("Aim", &Receiver::Aim);
    t.routine("Wait", &Receiver::Wait);
}

Routine Receiver::Wait(float s)
{
    heard.push_back("Wait " + formatNumber(s));
    co_await seconds(s);
    heard.push_back("Waited");
}

std::shared_ptr<const Registry> platformRegistry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    r->add<Receiver>();
    return r;
}

GameObject* TestFields::findObject(std::string_view id)
{
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
}

ClipRef TestFields::findClip(std::string_view name)
{
    // A clip exists only if it has an entry in clipLengths; a hit makes a new AudioClip with that
    // length.
    auto it = clipLengths.find(name);
    if (it == clipLengths.end()) return nullptr;
    return std::make_shared<AudioClip>(AudioClip{it->first, it->second});
}

SpriteRef TestFields::findSprite(std::string_view name) { return std::make_shared<Sprite>(Sprite{std::string(name)}); }

bool TestFields::load(Component& c, const std::string& field, const Json& j)
{
    // A component without type information is treated like an unknown field, so load reports it
    // instead of following a null pointer.
    const FieldInfo* f = c.typeInfo() ? c.typeInfo()->field(field) : nullptr;
    if (!f) {
        problems.push_back(field + ": no such field");
        return false;
    }
    return f->load(c.typeInfo()->self(&c), j, *this, "/" + field);
}

Value TestFields::read(const Component& c, const std::string& field)
{
    const FieldInfo* f = c.typeInfo()->field(field);
    // An unknown name gives a marker text, so a comparison fails visibly.
    return f ? f->read(c.typeInfo()->selfConst(&c)) : Value::ofText("<no field>");
}

} // namespace dt::test
