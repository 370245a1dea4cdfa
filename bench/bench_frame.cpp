// The engine's cost of one frame's update dispatch, against a plain loop of virtual calls over the
// same components, and a whole frame against its update pass, measured in one run so that the
// ratios hold on a noisy machine. Medians of interleaved trials.
// Usage: bench_frame [OBJECTS …]   (default 1000 10000 100000)
#include "engine/App.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Result {
    double engine, plain, frame;   // ns per component
};

Result measure(int objects)
{
    // About two million calls a trial, whatever the count.
    const int framesPerTrial = std::max(2, 2000000 / objects);
    const int trials = 21;
    auto registry = std::make_shared<dt::Registry>();
    registry->add<Trivial>();
    dt::App app(registry, {});
    app.setScene(std::make_unique<dt::Scene>(app));
    std::vector<dt::Component*> plain;
    for (int i = 0; i < objects; ++i) plain.push_back(app.createObject("o")->addComponent<Trivial>());
    app.frame();   // every component has started

    std::vector<double> engine, loop, frame;
    for (int t = 0; t < trials; ++t) {
        engine.push_back(secondsOf([&] {
            for (int f = 0; f < framesPerTrial; ++f) app.updateAll();
        }));
        loop.push_back(secondsOf([&] {
            for (int f = 0; f < framesPerTrial; ++f)
                for (dt::Component* c : plain) c->update();
        }));
        frame.push_back(secondsOf([&] {
            for (int f = 0; f < framesPerTrial; ++f) app.frame();
        }));
    }
    long sum = 0;
    for (dt::Component* c : plain) sum += static_cast<Trivial*>(c)->count;
    if (sum == 0) std::abort();
    const double perCall = 1e9 / (static_cast<double>(framesPerTrial) * objects);
    return {median(engine) * perCall, median(loop) * perCall, median(frame) * perCall};
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty()) counts = {1000, 10000, 100000};
    std::printf("%9s %14s %14s %7s %14s %12s\n", "objects", "dispatch ns", "plain loop ns", "ratio", "whole frame ns",
                "frame/update");
    std::vector<Result> results;
    for (int n : counts) {
        Result r = measure(n);
        results.push_back(r);
        std::printf("%9d %14.2f %14.2f %7.2f %14.2f %12.2f\n", n, r.engine, r.plain, r.engine / r.plain, r.frame,
                    r.frame / r.engine);
    }
    std::printf("targets: dispatch at most 1.5x the plain loop; a whole frame at most 1.5x its update pass\n");
    for (std::size_t i = 1; i < counts.size(); ++i)
        std::printf("cost per component at %d against %d: dispatch %.2fx, plain loop %.2fx (target: within 1.5x)\n", counts[i],
                    counts[i - 1], results[i].engine / results[i - 1].engine, results[i].plain / results[i - 1].plain);
    return 0;
}
