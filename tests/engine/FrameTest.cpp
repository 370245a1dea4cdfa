#include "engine/Animator.h"
#include "tests/engine/CoreFixture.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

// Starts a routine and a delayed call at its first frame.
class Starter : public Recorder {
public:
    static constexpr std::string_view kTypeName = "Starter";
    static void describe(TypeBuilder<Starter>& t)
    {
        t.op("Tick", &Recorder::Tick);
        t.routine("Loop", &Recorder::Loop);
    }
    void start() override
    {
        Recorder::start();
        // The routine runs to its first co_await inside this call, so a.Loop is noted before
        // b.start.
        startRoutine("Loop");
        // A delay of 0 still waits for the frame's delayed calls, which come after the updates.
        invoke("Tick", 0);
    }
};

std::shared_ptr<const Registry> frameRegistry()
{
    auto r = std::make_shared<Registry>();
    r->add<Recorder>();
    r->add<Starter>();
    return r;
}

struct World {
    // Declared before app and so destroyed after it, which keeps the Recorders' pointers valid
    // while the app goes down.
    std::vector<std::string> journal;
    App app{frameRegistry(), quietOptions()};

    Recorder* add(Scene& scene, const std::string& label, std::unique_ptr<Recorder> c = nullptr)
    {
        GameObject* o = scene.objects.create(label);
        if (!c) c = std::make_unique<Recorder>();
        c->label = label;
        // Label and journal are set before addComponent, so that an awake run by that call is
        // noted under the right name.
        c->journal = &journal;
        return static_cast<Recorder*>(o->addComponent(std::move(c)));
    }
};

TEST(Frame, HooksRoutinesAndCallsRunInFrameOrder)
{
    World w;
    auto scene = std::make_unique<Scene>(w.app);
    // While activation is held neither object wakes; afterwards both wake in scene order, with
    // awake and onEnable of a before those of b.
    w.app.suspendActivation();
    w.add(*scene, "a", std::make_unique<Starter>());
    w.add(*scene, "b");
    w.app.resumeActivation();
    w.app.setScene(std::move(scene));
    EXPECT_EQ(w.journal, (std::vector<std::string>{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));
    w.journal.clear();

    w.app.frame();   // 1/60 s of scaled time: not yet a whole fixed step
    EXPECT_EQ(w.journal, (std::vector<std::string>{"a.start", "a.Loop", "b.start", "a.update", "b.update", "a.Tick",
                                                   "a.lateUpdate", "b.lateUpdate", "a.onGUI", "b.onGUI"}));
    w.journal.clear();

    w.app.frame();   // 2/60 s: one fixed step of 0.02 s
    EXPECT_EQ(w.journal, (std::vector<std::string>{"a.fixedUpdate", "b.fixedUpdate", "a.update", "b.update", "a.Loop",
                                                   "a.lateUpdate", "b.lateUpdate", "a.onGUI", "b.onGUI"}));
}

TEST(Frame, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero)
{
    World w;
    auto scene = std::make_unique<Scene>(w.app);
    Recorder* r = w.add(*scene, "r");
    w.app.setScene(std::move(scene));
    auto fixedSteps = [&] { return std::count(w.journal.begin(), w.journal.end(), "r.fixedUpdate"); };

    w.app.runFrames(60);   // one second: 50 steps
    EXPECT_EQ(fixedSteps(), 50);
    w.app.time().setTimeScale(0);
    w.app.runFrames(60);
    EXPECT_EQ(fixedSteps(), 50);
    // Updates go on at time scale 0: 60 + 60 = 120.
    EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "r.update"), 120);
    (void)r;
}

TEST(Frame, ANewSceneStepsItsPhysicsFromItsOwnStartWhateverCameBefore)
{
    // The same scene loaded after 1, 2 or 5 frames of another gets its fixed steps on the same frames.
    std::vector<std::vector<std::size_t>> stepsPerFrame;
    // The first scene leaves different remainders of a fixed step: 1/60 s after 1 frame, about
    // 0.013 s after 2 and 0.003 s after 5. Carried over, they would shift the steps of the new
    // scene.
    for (int before : {1, 2, 5}) {
        World w;
        w.app.setScene(std::make_unique<Scene>(w.app));
        w.app.runFrames(before);
        auto scene = std::make_unique<Scene>(w.app);
        w.add(*scene, "r");
        w.app.setScene(std::move(scene));
        std::vector<std::size_t> steps;
        for (int i = 0; i < 12; ++i) {
            w.app.frame();
            steps.push_back(static_cast<std::size_t>(std::count(w.journal.begin(), w.journal.end(), "r.fixedUpdate")));
        }
        stepsPerFrame.push_back(steps);
    }
    EXPECT_EQ(stepsPerFrame[0], stepsPerFrame[1]);
    EXPECT_EQ(stepsPerFrame[0], stepsPerFrame[2]);
}

TEST(Frame, StartRunsInSceneOrderWhateverTheOrderOfActivation)
{
    World w;
    auto scene = std::make_unique<Scene>(w.app);
    Recorder* first = w.add(*scene, "first");
    Recorder* second = w.add(*scene, "second");
    first->gameObject().setActive(false);
    w.app.setScene(std::move(scene));
    w.app.frame();
    w.journal.clear();
    second->gameObject().setActive(false);
    second->gameObject().setActive(true);
    first->gameObject().setActive(true);
    w.app.frame();
    // A missing entry gives the journal's size, so a start that did not come fails the comparison
    // below.
    auto pos = [&](const std::string& s) { return std::find(w.journal.begin(), w.journal.end(), s) - w.journal.begin(); };
    // "second" had started already; "first" starts now.
    EXPECT_LT(pos("first.start"), pos("first.update"));
    EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "second.start"), 0);
}

TEST(Frame, DisabledComponentsGetNoFrameHooks)
{
    World w;
    auto scene = std::make_unique<Scene>(w.app);
    // Held so that the component is disabled before it can wake; awake still runs, onEnable does
    // not.
    w.app.suspendActivation();
    Recorder* r = w.add(*scene, "r");
    r->setEnabled(false);
    w.app.resumeActivation();
    w.app.setScene(std::move(scene));
    w.app.runFrames(3);
    EXPECT_EQ(w.journal, (std::vector<std::string>{"r.awake"}));
    r->setEnabled(true);
    w.app.frame();   // 4/60 s: the accumulator holds a third fixed step
    // start comes before the fixed step, and the two steps that passed while r was disabled are
    // not made up.
    EXPECT_EQ(w.journal, (std::vector<std::string>{"r.awake", "r.onEnable", "r.start", "r.fixedUpdate", "r.update",
                                                   "r.lateUpdate", "r.onGUI"}));
}

// Components that override some of the frame hooks, the way game components do.
class Walker : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void update() override { journal->push_back(label + ".update"); }
};
class LateWalker : public Walker {
public:
    void lateUpdate() override { journal->push_back(label + ".lateUpdate"); }
};
class Idle : public Component {};
// Overrides a hook only through its base class: still called there.
class IdleWalker : public LateWalker {};

static_assert(hooksOf<Idle>() == 0);
static_assert(hooksOf<Walker>() == hookBit(Hook::Update));
static_assert(hooksOf<LateWalker>() == (hookBit(Hook::Update) | hookBit(Hook::LateUpdate)));
static_assert(hooksOf<IdleWalker>() == hooksOf<LateWalker>());
// Every virtual hook; the animation step only for a type that declares it.
static_assert(hooksOf<Recorder>() == (kAllHooks & ~hookBit(Hook::Animation)));
static_assert((hooksOf<Animator>() & hookBit(Hook::Animation)) != 0);

TEST(Frame, EachPhaseVisitsOnlyTheComponentsThatOverrideItsHookInComponentOrder)
{
    World w;
    auto scene = std::make_unique<Scene>(w.app);
    Scene& s = *scene;
    w.app.setScene(std::move(scene));
    auto walker = [&](auto* c, const std::string& label) {
        c->journal = &w.journal;
        c->label = label;
        return c;
    };
    GameObject* a = s.objects.create("a");
    GameObject* b = s.objects.create("b");
    walker(a->addComponent<Walker>(), "a1");
    a->addComponent<Idle>();
    walker(b->addComponent<IdleWalker>(), "b1");
    // Handed over as a base pointer: a registered type has its own hooks, one nobody registered
    // every hook.
    Recorder* rec = static_cast<Recorder*>(a->addComponent(std::unique_ptr<Component>(new Recorder())));
    rec->label = "a2";
    rec->journal = &w.journal;
    Component* unknown = b->addComponent(std::unique_ptr<Component>(new Idle()));
    EXPECT_EQ(unknown->hooks(), kAllHooks);

    auto listed = [&](Hook h) { return s.objects.hooked(h).size(); };
    EXPECT_EQ(listed(Hook::Update), 4u);       // a1, b1, a2, the unknown one
    EXPECT_EQ(listed(Hook::LateUpdate), 3u);   // b1, a2, the unknown one
    EXPECT_EQ(listed(Hook::FixedUpdate), 2u);  // a2, the unknown one
    EXPECT_EQ(s.objects.components().size(), 5u);

    w.app.frame();
    w.journal.clear();
    w.app.frame();
    // Component order is the order they joined the set, as for every hook before.
    EXPECT_EQ(w.journal, (std::vector<std::string>{"a2.fixedUpdate", "a1.update", "b1.update", "a2.update",
                                                   "b1.lateUpdate", "a2.lateUpdate", "a2.onGUI"}));

    // Destroyed ones leave every list at the end of the frame.
    w.app.destroy(rec);
    w.app.destroy(unknown);
    w.app.frame();
    EXPECT_EQ(listed(Hook::Update), 2u);
    EXPECT_EQ(listed(Hook::LateUpdate), 1u);
    EXPECT_EQ(listed(Hook::FixedUpdate), 0u);
    EXPECT_EQ(listed(Hook::Gui), 0u);
}

TEST(Frame, HookListsFollowObjectsThatSurviveSceneLoads)
{
    World w;
    auto scene = std::make_unique<Scene>(w.app);
    Scene& s = *scene;
    w.app.setScene(std::move(scene));
    GameObject* keep = s.objects.create("keep");
    auto* c = keep->addComponent<LateWalker>();
    c->journal = &w.journal;
    c->label = "k";
    w.app.dontDestroyOnLoad(*keep);
    w.app.setScene(std::make_unique<Scene>(w.app));
    EXPECT_EQ(w.app.persistentObjects().hooked(Hook::Update).size(), 1u);
    EXPECT_EQ(w.app.persistentObjects().hooked(Hook::LateUpdate).size(), 1u);
    w.app.frame();
    EXPECT_EQ(w.journal, (std::vector<std::string>{"k.update", "k.lateUpdate"}));
}

} // namespace
} // namespace dt::test
