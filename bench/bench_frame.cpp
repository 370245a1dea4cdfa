// The engine's cost of one frame's update dispatch, against a plain loop of virtual calls over the
// same components, measured in one run so that the ratio holds on a noisy machine.
#include "engine/App.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The body of update is a single increment, so the measured time is nearly all the cost of
// reaching it. The counts are read again at the end of main.
class Trivial : public dt::Component {
public:
    static constexpr std::string_view kTypeName = "Trivial";
    static void describe(dt::TypeBuilder<Trivial>&) {}
    void update() override { ++count; }
    long count = 0;
};

using Clock = std::chrono::steady_clock;

template <class F>
double secondsOf(F&& f)
{
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int objects = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int framesPerTrial = 200;
    const int trials = 40;

    auto registry = std::make_shared<dt::Registry>();
    registry->add<Trivial>();
    dt::App app(registry, {});
    app.setScene(std::make_unique<dt::Scene>(app));
    std::vector<dt::Component*> plain;
    // The plain loop calls the same component instances that the app dispatches, through base
    // pointers, so both sides touch the same memory.
    for (int i = 0; i < objects; ++i) plain.push_back(app.createObject("o")->addComponent<Trivial>());
    app.frame();   // every component has started

    // Start values far above a real trial, so the first one replaces them. Keeping the minimum
    // drops trials that other processes slowed down.
    double engineBest = 1e9, plainBest = 1e9, frameBest = 1e9;
    for (int t = 0; t < trials; ++t) {
        engineBest = std::min(engineBest, secondsOf([&] {
            for (int f = 0; f < framesPerTrial; ++f) app.updateAll();
        }));
        plainBest = std::min(plainBest, secondsOf([&] {
            for (int f = 0; f < framesPerTrial; ++f)
                for (dt::Component* c : plain) c->update();
        }));
        frameBest = std::min(frameBest, secondsOf([&] {
            for (int f = 0; f < framesPerTrial; ++f) app.frame();
        }));
    }
    // Turns a trial's seconds into nanoseconds per component and frame. With 10000 objects the
    // factor is 1e9 / (200 * 10000) = 500, so a trial of 0.004 s prints 2.00 ns.
    const double perCall = 1e9 / (static_cast<double>(framesPerTrial) * objects);
    std::printf("objects: %d, best of %d trials of %d frames\n", objects, trials, framesPerTrial);
    std::printf("engine update dispatch: %.2f ns per component\n", engineBest * perCall);
    std::printf("plain virtual loop:     %.2f ns per component\n", plainBest * perCall);
    std::printf("ratio:                  %.2f (target at most 1.5)\n", engineBest / plainBest);
    std::printf("whole frame:            %.2f ns per component (start, fixed steps, update, late, GUI)\n",
                frameBest * perCall);
    long sum = 0;
    // Reading the counts keeps the increments observable, and the exit code is 0 only if updates
    // ran. The cast holds because main fills plain with Trivial components alone.
    for (dt::Component* c : plain) sum += static_cast<Trivial*>(c)->count;
    return sum > 0 ? 0 : 1;
}
