// The animation step's cost per character per frame: N characters (default 200) with 25 joints each,
// each playing a locomotion blend of two of three clips (every joint rotated, the hips moved too),
// half of them in a cross-fade at any time, their joints written as objects' local poses.
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/Model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kJoints = 25;
constexpr int kKeys = 31;   // a 1 s clip keyed at 30 a second

// Measures elapsed time on a clock that never steps back. The callable runs once, in place, so
// whatever its lambda captures by reference is changed for the caller too.
template <class F>
double secondsOf(F&& f)
{
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A chain-and-branches skeleton and three clips that swing every joint, built in memory.
std::shared_ptr<dt::ModelAsset> makeModel()
{
    auto m = std::make_shared<dt::ModelAsset>();
    for (int j = 0; j < kJoints; ++j) {
        dt::ModelJoint joint;
        joint.name = "joint" + std::to_string(j);
        // Joint 0 is the root and joints 1 to 5 form a chain. The others hang from joints 2 to 5:
        // joint 6 gets parent 2, joint 9 parent 5, joint 22 parent 3. A parent's index is always
        // below its child's, and main relies on that when it creates the objects.
        joint.parent = j == 0 ? -1 : (j < 6 ? j - 1 : 2 + (j - 6) % 4 + (j - 6) / 16);
        joint.rest.t = dt::Vec3(0, j == 0 ? 0.95f : 0.1f, 0);
        m->joints.push_back(joint);
        m->inverseBind.push_back(dt::Mat4(1.0f));
    }
    const char* names[] = {"Idle", "Walk", "Run"};
    for (int c = 0; c < 3; ++c) {
        dt::ModelClip clip;
        clip.name = names[c];
        clip.length = 1.0f;
        for (int j = 0; j < kJoints; ++j) {
            dt::ModelChannel ch;
            ch.joint = j;
            ch.path = dt::ModelChannel::Path::Rotation;
            // Key 0 falls at 0 s and key 30 at 30/30 = 1 s, the clip's length, so both ends are
            // keyed.
            for (int k = 0; k < kKeys; ++k) {
                const float t = k / 30.0f;
                // The swing's size is 10, 20 or 30 by clip. Adding j shifts the phase, so the
                // joints don't move in unison, and 6.283 makes one full turn a second, so the last
                // key nearly meets the first when the clip loops.
                const dt::Quat q = dt::angleAxis((c + 1) * 10.0f * std::sin(6.283f * t + j), dt::Vec3(1, 0, 0));
                ch.times.push_back(t);
                ch.values.insert(ch.values.end(), {q.x, q.y, q.z, q.w});
            }
            clip.channels.push_back(ch);
        }
        // This channel holds three values a key instead of four and keeps the default path. Its
        // height stays within 0.02 of the root's rest height, 0.95.
        dt::ModelChannel hips;
        hips.joint = 0;
        for (int k = 0; k < kKeys; ++k) {
            hips.times.push_back(k / 30.0f);
            hips.values.insert(hips.values.end(), {0.0f, 0.95f + 0.02f * std::sin(k * 0.4f), 0.0f});
        }
        clip.channels.push_back(hips);
        m->clips.push_back(clip);
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    const int characters = argc > 1 ? std::atoi(argv[1]) : 200;
    const int framesPerTrial = 60;
    const int trials = 30;

    auto registry = std::make_shared<dt::Registry>();
    dt::registerEngineComponents(*registry);
    dt::App app(registry, {});
    app.setScene(std::make_unique<dt::Scene>(app));
    const std::shared_ptr<const dt::ModelAsset> model = makeModel();
    std::vector<dt::Animator*> animators;
    for (int i = 0; i < characters; ++i) {
        dt::GameObject* c = app.createObject("character");
        std::vector<dt::GameObject*> joints;
        // Parents precede their children in the model, so joints[j.parent] already exists here;
        // the root hangs from the character itself.
        for (const auto& j : model->joints)
            joints.push_back(app.createObject(j.name, j.parent < 0 ? c : joints[j.parent]));
        auto* m = c->addComponent<dt::Model>();
        m->setAsset(model);
        auto* a = c->addComponent<dt::Animator>();
        a->parameters = {{"Speed", dt::AnimatorParameterType::Float, {0}}};
        dt::AnimatorState blend;
        blend.name = "Grounded";
        blend.loop = true;
        blend.blendParameter = "Speed";
        blend.blend = {{"Idle", 0}, {"Walk", 1}, {"Run", 3}};
        // A copy under another name: a change of state blends the same clips, so the work is alike
        // whichever state is current.
        dt::AnimatorState other = blend;
        other.name = "Other";
        a->states = {blend, other};
        // Spreads the speeds from 0.5 to just under 2.5. With 200 characters, number 25 gets 0.75,
        // between Idle and Walk, and number 100 gets 1.5, between Walk and Run.
        a->setFloat("Speed", 0.5f + 2.0f * static_cast<float>(i) / characters);
        animators.push_back(a);
    }
    app.frame();   // started, joints bound

    // The fastest trial is kept, since interruptions by other work can only add time.
    double stepBest = 1e9, frameBest = 1e9;
    for (int t = 0; t < trials; ++t) {
        stepBest = std::min(stepBest, secondsOf([&] {
            for (int f = 0; f < framesPerTrial; ++f) {
                // Every 10th frame half of them change state, so that fades are always running.
                if (f % 10 == 0)
                    for (std::size_t i = 0; i < animators.size(); i += 2)
                        animators[i]->play(animators[i]->isInState("Grounded") ? "Other" : "Grounded");
                for (dt::Animator* a : animators) a->step();
            }
        }));
        frameBest = std::min(frameBest, secondsOf([&] {
            for (int f = 0; f < framesPerTrial; ++f) app.frame();
        }));
    }
    // Seconds a trial become nanoseconds per character per frame: 0.012 s over 60 frames and 200
    // characters is 1000 ns, printed as 0.2 ms for all.
    const double perStep = stepBest / framesPerTrial / characters * 1e9;
    const double perFrame = frameBest / framesPerTrial / characters * 1e9;
    std::printf("characters %d, joints %d: animation step %.0f ns per character per frame (%.3f ms a frame for all); "
                "whole frame %.0f ns per character\n",
                characters, kJoints, perStep, perStep * characters / 1e6, perFrame);
    return 0;
}
