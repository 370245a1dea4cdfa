/*
 * Runs timed waits and delayed calls one frame at a time and checks when they resume and what
 * stops them. A test starts routines or calls on a component, moves the app on with frame() or
 * runUntil, and reads the counters and end times the component wrote. Two clocks matter
 * throughout: scaled time, which a time scale of 0 halts, and real time, which goes on and against
 * which runUntil measures.
 */
#include "tests/engine/CoreFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dt::test {
namespace {

// Notes the real time at which each of its routines ends.
class Waiter : public Component {
public:
    static constexpr std::string_view kTypeName = "Waiter";
    static void describe(TypeBuilder<Waiter>& t)
    {
        t.routine("Scaled", &Waiter::Scaled);
        t.routine("Real", &Waiter::Real);
        t.routine("Forever", &Waiter::Forever);
        t.op("Tick", &Waiter::Tick);
    }
    // -1 means not ended yet; the frame-counting test loops until scaledEnd is no longer negative.
    double scaledEnd = -1, realEnd = -1;
    int laps = 0, ticks = 0;
    int* tickSink = nullptr;   // outlives the component

    Routine Scaled(float s)
    {
        co_await seconds(s);
        scaledEnd = app().time().realTime();
    }
    Routine Real(float s)
    {
        co_await realSeconds(s);
        realEnd = app().time().realTime();
    }
    Routine Forever()
    {
        for (;;) {
            co_await seconds(0.5);
            ++laps;
        }
    }
    void Tick()
    {
        ++ticks;
        if (tickSink) ++*tickSink;
    }
};

// Starts a wait of `wait` seconds from its first update and notes the frames it began and ended in.
class FrameWaiter : public Component {
public:
    static constexpr std::string_view kTypeName = "FrameWaiter";
    static void describe(TypeBuilder<FrameWaiter>&) {}
    double wait = 0;
    bool real = false;
    bool started = false, done = false;
    std::uint64_t began = 0, ended = 0;
    void update() override
    {
        // One wait per component: the flag keeps later updates from starting another and
        // overwriting began.
        if (started) return;
        started = true;
        began = app().time().frame();
        startRoutine(Wait());
    }
    Routine Wait()
    {
        if (real) co_await realSeconds(wait);
        else co_await seconds(wait);
        ended = app().time().frame();
        done = true;
    }
};

std::shared_ptr<const Registry> registry()
{
    auto r = std::make_shared<Registry>();
    r->add<Waiter>();
    r->add<FrameWaiter>();
    return r;
}

struct RoutinesAndCalls : ::testing::Test {
    App app{registry(), quietOptions()};
    // Points into the app's scene, so it must not be used once its object is destroyed.
    Waiter* w = nullptr;
    void SetUp() override
    {
        app.setScene(std::make_unique<Scene>(app));
        w = app.createObject("w")->addComponent<Waiter>();
    }
    // Runs until the real clock reaches t.
    void runUntil(double t)
    {
        while (app.time().realTime() < t - 1e-9) app.frame();
    }
};

TEST_F(RoutinesAndCalls, AScaledWaitSpansAPauseWhileARealWaitDoesNot)
{
    w->startRoutine("Scaled", 2.0f);
    w->startRoutine("Real", 2.0f);
    runUntil(1.0);
    app.time().setTimeScale(0);
    runUntil(6.0);
    app.time().setTimeScale(1);
    runUntil(8.0);
    EXPECT_NEAR(w->realEnd, 2.0, 1e-9);
    // One scaled second passes before the pause and one after it ends at 6.0, hence 7.0.
    EXPECT_NEAR(w->scaledEnd, 7.0, 1e-9);
}

TEST_F(RoutinesAndCalls, TwoSecondsAtSixtyFramesIsExactly120Frames)
{
    std::uint64_t startFrame = app.time().frame();
    w->startRoutine("Scaled", 2.0f);
    while (w->scaledEnd < 0) app.frame();
    // Between frames the counter names the frame about to run, so 1 is taken off to get the frame
    // that resumed the routine.
    EXPECT_EQ(app.time().frame() - 1 - startFrame, 120u);
}

TEST_F(RoutinesAndCalls, WaitsOfZeroOrLessResumeInTheNextFrame)
{
    struct Case {
        double wait;
        bool real;
        float timeScale;
    };
    for (const Case& c : {Case{0, false, 1}, Case{0, true, 1}, Case{-1, false, 1}, Case{-0.5, true, 1}, Case{0, false, 0},
                          Case{1e-9, false, 1}}) {
        SCOPED_TRACE(testing::Message() << c.wait << (c.real ? " real" : " scaled") << " at scale " << c.timeScale);
        // Set for each case, so the 0 of one case does not carry into the next.
        app.time().setTimeScale(c.timeScale);
        auto* f = app.createObject("f")->addComponent<FrameWaiter>();
        f->wait = c.wait;
        f->real = c.real;
        // The first frame runs update, which starts the wait; the second must end it, even at time
        // scale 0, where scaled time stands still.
        app.frame();
        ASSERT_TRUE(f->started);
        EXPECT_FALSE(f->done);   // not in the frame it began in
        app.frame();
        EXPECT_TRUE(f->done);
        EXPECT_EQ(f->ended, f->began + 1);
        app.destroy(&f->gameObject());
    }
}

TEST_F(RoutinesAndCalls, StoppingByNameStopsEveryRoutineOfThatName)
{
    w->startRoutine("Forever");
    w->startRoutine("Forever");
    w->startRoutine("Scaled", 1.0f);
    // Both loops add their lap at 0.5 to the same counter, so laps is 2 and not 1.
    runUntil(0.6);
    EXPECT_EQ(w->laps, 2);
    w->stopRoutine("Forever");
    EXPECT_FALSE(w->isRunning("Forever"));
    EXPECT_TRUE(w->isRunning("Scaled"));
    runUntil(2.0);
    EXPECT_EQ(w->laps, 2);
    EXPECT_GT(w->scaledEnd, 0);
}

TEST_F(RoutinesAndCalls, RoutinesEndWithTheObjectButNotWithTheComponent)
{
    w->startRoutine("Forever");
    w->setEnabled(false);
    runUntil(1.1);
    EXPECT_EQ(w->laps, 2);   // disabled: goes on

    w->gameObject().setActive(false);
    w->gameObject().setActive(true);   // back at once: the routine is over all the same
    // A live routine would add laps at 1.5, 2.0 and 2.5 in this stretch.
    runUntil(3.0);
    EXPECT_EQ(w->laps, 2);
    EXPECT_FALSE(w->isRunning("Forever"));
}

TEST_F(RoutinesAndCalls, ARoutineCannotStartOnAnInactiveObject)
{
    w->gameObject().setActive(false);
    EXPECT_FALSE(w->startRoutine("Forever"));
    EXPECT_FALSE(w->isRunning("Forever"));
}

TEST_F(RoutinesAndCalls, ARepeatedCallFiresOnItsPeriodUntilCancelled)
{
    w->invokeRepeating("Tick", 0.1, 0.25);
    w->setEnabled(false);   // calls go on while disabled
    // Stops before the frame at 0.1 runs, so the call comes only with the frame() after it.
    runUntil(0.1);
    EXPECT_EQ(w->ticks, 0);
    app.frame();
    EXPECT_EQ(w->ticks, 1);   // at 0.1
    runUntil(1.1);
    app.frame();
    EXPECT_EQ(w->ticks, 5);   // 0.1, 0.35, 0.6, 0.85, 1.1
    EXPECT_TRUE(w->isInvoking("Tick"));
    w->cancelInvoke("Tick");
    runUntil(3.0);
    EXPECT_EQ(w->ticks, 5);
    EXPECT_FALSE(w->isInvoking("Tick"));
}

TEST_F(RoutinesAndCalls, DelayedCallsWaitInScaledTimeAndEndWithTheComponent)
{
    w->invoke("Tick", 0.5);
    app.time().setTimeScale(0);
    runUntil(2.0);
    EXPECT_EQ(w->ticks, 0);
    app.time().setTimeScale(1);
    // The 0.5 s starts to run down at real time 2.0, so the call is due at 2.5.
    runUntil(2.6);
    EXPECT_EQ(w->ticks, 1);

    int after = 0;
    // The count goes to a local because w is gone after the destroy below; from there only handle
    // and after are read.
    w->tickSink = &after;
    w->invokeRepeating("Tick", 0, 0.1);
    Ref<Waiter> handle(w);
    app.frame();
    EXPECT_EQ(after, 1);
    app.destroy(&w->gameObject());
    runUntil(4.0);
    EXPECT_FALSE(handle);
    EXPECT_EQ(after, 1);
}

} // namespace
} // namespace dt::test
