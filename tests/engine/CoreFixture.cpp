/*
 * Registers Recorder's members by name and defines its two coroutines, which write to the same
 * journal as its hooks; testRegistry puts Recorder and Bystander together for an app.
 */
#include "tests/engine/CoreFixture.h"

namespace dt::test {

void Recorder::describe(TypeBuilder<Recorder>& t)
{
    t.field("label", &Recorder::label);
    t.field("pings", &Recorder::pings);
    t.op("Ping", &Recorder::Ping);
    t.op("Tick", &Recorder::Tick);
    t.op("Add", &Recorder::Add);
    t.routine("Wait", &Recorder::Wait);
    t.routine("Loop", &Recorder::Loop);
}

Routine Recorder::Wait(float s)
{
    note("Wait.begin");
    co_await seconds(s);
    note("Wait.end");
}

Routine Recorder::Loop()
{
    // Has no exit of its own: it runs until stopped from outside.
    for (;;) {
        note("Loop");
        co_await nextFrame();
    }
}

std::shared_ptr<const Registry> testRegistry()
{
    auto r = std::make_shared<Registry>();
    r->add<Recorder>();
    r->add<Bystander>();
    return r;
}

} // namespace dt::test
