/*
 * Checks how objects and components live in a scene: how messages, lookups and activation treat
 * them, and what remains once they are destroyed. Destruction has two stages. destroy() only marks
 * its target, which hides it from lookups at once, and the end of app.frame() removes it, so tests
 * look both before and after a frame. The small components report through flags, counters or the
 * fixture's journal, and each test starts with a new App and an empty scene.
 */
#include "tests/engine/CoreFixture.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

// Destroys its own object and goes on in the same call.
class SelfDestroyer : public Component {
public:
    static constexpr std::string_view kTypeName = "SelfDestroyer";
    static void describe(TypeBuilder<SelfDestroyer>& t) { t.op("Ping", &SelfDestroyer::Ping); }
    bool ranAfter = false;
    // Starts as the opposite of what is expected, so a lookup that never ran cannot pass for one
    // that found nothing.
    bool foundAfter = true;
    // Points at a variable of the test, since the component itself is gone by the time the test
    // looks.
    bool* destroyedFlag = nullptr;
    void Ping()
    {
        // Only marks the object. The members written below are still valid because removal waits
        // for the end of the frame.
        app().destroy(&gameObject());
        ranAfter = true;                                   // still here until the end of the step
        foundAfter = app().find(gameObject().name()) != nullptr;
    }
    void onDestroy() override
    {
        if (destroyedFlag) *destroyedFlag = true;
    }
};

// Counts its own wake-ups.
class Counter : public Component {
public:
    static constexpr std::string_view kTypeName = "Counter";
    static void describe(TypeBuilder<Counter>&) {}
    int awakes = 0, enables = 0, starts = 0;
    void awake() override { ++awakes; }
    void onEnable() override { ++enables; }
    void start() override { ++starts; }
};

// Adds a counter to its object when it is enabled, as a tween package adds its tween.
class Adder : public Component {
public:
    static constexpr std::string_view kTypeName = "Adder";
    static void describe(TypeBuilder<Adder>&) {}
    void onEnable() override
    {
        // Without this check every further enabling would add one more Counter.
        if (!gameObject().getComponent<Counter>()) gameObject().addComponent<Counter>();
    }
};

std::shared_ptr<const Registry> registry()
{
    auto r = std::make_shared<Registry>();
    r->add<Recorder>();
    r->add<Bystander>();
    r->add<SelfDestroyer>();
    r->add<Adder>();
    r->add<Counter>();
    return r;
}

struct Objects : ::testing::Test {
    App app{registry(), quietOptions()};
    std::vector<std::string> journal;
    void SetUp() override { app.setScene(std::make_unique<Scene>(app)); }
    Recorder* recorder(GameObject* o, const std::string& label)
    {
        auto* r = o->addComponent<Recorder>();
        // Set once the component has joined its object, so hooks that run during addComponent come
        // too early for this journal.
        r->label = label;
        r->journal = &journal;
        return r;
    }
};

TEST_F(Objects, AMessageReachesEveryComponentWithThatOperationOrRoutineAndNoOther)
{
    GameObject* o = app.createObject("o");
    Recorder* a = recorder(o, "a");
    Recorder* b = recorder(o, "b");
    b->setEnabled(false);   // disabled components hear messages too
    Bystander* by = o->addComponent<Bystander>();
    o->sendMessage("Ping");
    // No frame runs in this test, so the routine is still waiting when isRunning is asked below.
    o->sendMessage("Wait", 1.0f);   // a routine with its argument
    o->sendMessage("Nothing");
    EXPECT_EQ(a->pings, 1);
    EXPECT_EQ(b->pings, 1);
    EXPECT_EQ(by->heard, 0);
    EXPECT_TRUE(a->isRunning("Wait"));
    EXPECT_TRUE(b->isRunning("Wait"));
    o->sendMessage("Add", 3);
    // The one Ping plus the 3 passed to Add.
    EXPECT_EQ(a->pings, 4);
}

TEST_F(Objects, ADestroyedObjectReadsAsEmptyAndCodeAfterSelfDestroyRuns)
{
    GameObject* o = app.createObject("doomed");
    GameObject* child = app.createObject("child", o);
    auto* s = o->addComponent<SelfDestroyer>();
    bool destroyed = false;
    s->destroyedFlag = &destroyed;
    // One reference each to the object, its child and its component: destroying the object has to
    // empty all three.
    Ref<GameObject> ref(o), childRef(child);
    Ref<SelfDestroyer> compRef(s);

    s->Ping();
    EXPECT_TRUE(s->ranAfter);
    EXPECT_FALSE(s->foundAfter);       // marked: no lookup finds it
    EXPECT_TRUE(ref);                  // but it is still there until the end of the frame
    EXPECT_FALSE(destroyed);
    app.frame();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(app.find("child"), nullptr);
}

TEST_F(Objects, MarkedObjectsGetNoCallbacksAndDestroyedComponentsLeaveTheirObject)
{
    GameObject* o = app.createObject("o");
    Recorder* r = recorder(o, "r");
    Recorder* keep = recorder(o, "keep");
    // Lets the first-frame hooks pass, so that the cleared journal holds only what happens from
    // the destroy on.
    app.frame();
    journal.clear();
    app.destroy(r);
    app.frame();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.update"), 0);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "r.onDestroy"), journal.end());
    // Only the marked component goes; its object and the other Recorder stay.
    EXPECT_EQ(o->getComponents<Recorder>(), std::vector<Recorder*>{keep});
}

TEST_F(Objects, GetComponentKeepsItsAnswerOnlyWhileTheComponentsStayTheSame)
{
    // Each step asks first (which keeps the answer), then changes the components, then asks again.
    GameObject* o = app.createObject("o");
    EXPECT_EQ(o->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(o->getComponent<Component>(), nullptr);
    Bystander* b = o->addComponent<Bystander>();
    Recorder* first = recorder(o, "first");
    EXPECT_EQ(o->getComponent<Recorder>(), first);     // a kept "none" is forgotten when one joins
    EXPECT_EQ(o->getComponent<Component>(), b);         // by a base type: the first that is one
    Recorder* second = recorder(o, "second");
    EXPECT_EQ(o->getComponent<Recorder>(), first);
    app.destroy(first);
    EXPECT_EQ(o->getComponent<Recorder>(), second);    // a marked one is passed over at once
    // Removes the marked component for good, so the next answer must not be a pointer to it.
    app.frame();
    EXPECT_EQ(o->getComponent<Recorder>(), second);
    app.destroy(b);
    EXPECT_EQ(o->getComponent<Component>(), second);
    // Marking the object covers its components, so they are no longer found even before a frame
    // has run.
    app.destroy(o);
    EXPECT_EQ(o->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(o->getComponent<Bystander>(), nullptr);
}

TEST_F(Objects, LookupsFindActiveObjectsInSceneOrder)
{
    GameObject* first = app.createObject("Same");
    GameObject* second = app.createObject("Same");
    first->setTag("Enemy");
    second->setTag("Enemy");
    GameObject* parent = app.createObject("Parent");
    GameObject* underInactive = app.createObject("Under", parent);
    underInactive->setTag("Enemy");
    // Under stays active itself but is inactive through its parent, which is enough to keep it out
    // of the lookups by name and tag.
    parent->setActive(false);

    EXPECT_EQ(app.find("Same"), first);
    first->setActive(false);
    EXPECT_EQ(app.find("Same"), second);
    first->setActive(true);
    // Switching first off and on again has not cost it its place ahead of second.
    EXPECT_EQ(app.findAllWithTag("Enemy"), (std::vector<GameObject*>{first, second}));
    EXPECT_EQ(app.find("Under"), nullptr);
    EXPECT_EQ(parent->findChild("Under"), underInactive);   // children are found active or not
    second->setTag("Untagged");
    EXPECT_EQ(app.findAllWithTag("Enemy"), (std::vector<GameObject*>{first}));
    EXPECT_EQ(app.findWithTag("PlayerCar"), nullptr);
    // Renaming keeps the scene order, not the order of renaming.
    second->setName("Other");
    // Renamed last but created first, so a list kept in the order of renaming would answer with
    // second.
    first->setName("Other");
    EXPECT_EQ(app.find("Other"), first);
}

TEST_F(Objects, ActivationRunsOnEnableAndOnDisableThroughTheHierarchy)
{
    GameObject* parent = app.createObject("p");
    GameObject* child = app.createObject("c", parent);
    recorder(child, "c");
    journal.clear();
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    // The child is already inactive through its parent, so this runs no second onDisable. It does
    // keep the child off when the parent comes back, which is why onEnable waits for the child's
    // own setActive(true).
    child->setActive(false);
    parent->setActive(true);
    EXPECT_EQ(journal, std::vector<std::string>{"c.onDisable"});
    child->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.onDisable", "c.onEnable"}));
}

TEST_F(Objects, AComponentAddedWhileItsObjectWakesIsWokenOnceAndStartsOnce)
{
    GameObject* o = app.createObject("o");
    // Keeps Adder from being enabled when it is added. Its onEnable then runs inside
    // setActive(true), and Counter joins while the object is still being woken.
    o->setActive(false);
    o->addComponent<Adder>();
    o->setActive(true);
    app.frame();
    const Counter* c = o->getComponent<Counter>();
    ASSERT_NE(c, nullptr);
    // More than one would mean that both addComponent and the activation under way had woken it.
    EXPECT_EQ(c->awakes, 1);
    EXPECT_EQ(c->enables, 1);
    EXPECT_EQ(c->starts, 1);
}

TEST_F(Objects, ChildrenFollowTheirParentsTransform)
{
    GameObject* parent = app.createObject("p");
    GameObject* child = app.createObject("c", parent);
    parent->transform().localPosition = Vec3(10, 0, 0);
    parent->transform().setEulerAngles(Vec3(0, 90, 0));
    child->transform().localPosition = Vec3(0, 0, 1);
    // Yaw 90 turns the child's local (0, 0, 1) into (1, 0, 0), and the parent's position adds 10
    // to x.
    Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    Vec3 f = parent->transform().forward();   // yaw 90 turns forward to +x
    EXPECT_NEAR(f.x, 1, 1e-5);
    child->transform().setParent(nullptr);
    // Leaving the parent keeps the world position, so the local position has to change from (0, 0,
    // 1) to about (11, 0, 0).
    EXPECT_NEAR(child->transform().position().x, 11, 1e-5);
}

// Scenes built in code stand in for scene files here.
TEST_F(Objects, ASceneLoadReplacesEveryObjectButThePersistentOnes)
{
    // loadScene takes an index into this list, and the loader receives the name found there as its
    // file.
    app.buildList() = {"zero", "one"};
    app.sceneLoader = [](App& a, const std::string& file, int index, std::string&) {
        auto s = std::make_unique<Scene>(a);
        s->buildIndex = index;
        // Holds back the wake-up hooks until the scene is fully built.
        a.suspendActivation();
        GameObject* o = s->objects.create("from " + file);
        o->setId("obj");
        // Both scenes use the same id, so the lookup after the second load shows whether the id
        // now leads to the new scene's object.
        s->registerId("obj", o);
        a.resumeActivation();
        return s;
    };
    app.loadScene(0);
    app.frame();
    ASSERT_NE(app.find("from zero"), nullptr);
    GameObject* keeper = app.createObject("Keeper");
    recorder(keeper, "k");
    // Keeper was created in scene zero and would go with it, were it not moved to the persistent
    // objects before the load.
    app.dontDestroyOnLoad(*keeper);
    Ref<GameObject> old(app.find("from zero"));

    app.loadScene(1);
    EXPECT_TRUE(old);   // not before the end of the frame
    app.frame();
    EXPECT_FALSE(old);
    EXPECT_EQ(app.sceneIndex(), 1);
    EXPECT_NE(app.find("from one"), nullptr);
    EXPECT_EQ(app.find("Keeper"), keeper);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "k.onDestroy"), 0);
    EXPECT_EQ(app.findById("obj")->name(), "from one");
    journal.clear();
    app.frame();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "k.update"), journal.end());

    // The list has only the indices 0 and 1. The bad index is not thrown at the caller: after the
    // frame it shows as the app's failure and as one error record in the trace.
    app.loadScene(7);
    app.frame();
    // Has to stop the test when there is no failure, since the next line reads its value.
    ASSERT_TRUE(app.failure());
    EXPECT_EQ(*app.failure(), 2);
    auto errors = app.trace().recordsOfKind("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["message"].get<std::string>().find("outside the build list"), std::string::npos);
}

} // namespace
} // namespace dt::test
