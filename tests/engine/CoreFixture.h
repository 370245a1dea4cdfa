/*
 * Records what the engine calls on a component, so that a test can compare the order with a list.
 * A test points several Recorders at one vector, and a call appends the label and the hook's name,
 * so lines of different objects interleave in the order they happened. Bystander is the contrast
 * for messages, and the two functions at the end supply what an App is built from.
 */
#pragma once

#include "engine/App.h"
#include "engine/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace dt::test {

// A component that writes every hook it hears into a shared journal.
class Recorder : public Component {
public:
    static constexpr std::string_view kTypeName = "Recorder";
    static void describe(TypeBuilder<Recorder>& t);

    std::string label = "r";
    // Borrowed, not owned: the vector must live as long as hooks can run. While it is null, note
    // does nothing, but pings and ticks still count.
    std::vector<std::string>* journal = nullptr;
    int pings = 0;
    int ticks = 0;

    void note(const std::string& what)
    {
        if (journal) journal->push_back(label + "." + what);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onGUI() override { note("onGUI"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

    void Ping() { ++pings; note("Ping"); }
    void Tick() { ++ticks; note("Tick"); }
    void Add(int n) { pings += n; note("Add" + std::to_string(n)); }
    Routine Wait(float seconds);
    Routine Loop();
};

// A component with none of Recorder's operations, to show messages pass it over.
class Bystander : public Component {
public:
    static constexpr std::string_view kTypeName = "Bystander";
    static void describe(TypeBuilder<Bystander>& t) { t.field("heard", &Bystander::heard); }
    int heard = 0;
};

std::shared_ptr<const Registry> testRegistry();

inline AppOptions quietOptions()
{
    AppOptions o;
    o.keepTrace = true;
    return o;
}

} // namespace dt::test
