// States, events and transitions are written by their first fields, the rest left at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/Animator.h"
#include "tests/engine/PlatformFixture.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

// Each test gets one object that carries both the Animator and the Receiver its events reach, so
// what playback did can be read from receiver->heard. The controller is written straight into the
// Animator's fields, and a test may replace or extend it before the first frame.
struct Anim : ::testing::Test {
    App app{platformRegistry(), [] { AppOptions o; o.keepTrace = true; return o; }()};   // 60 frames a second
    GameObject* body = nullptr;
    Receiver* receiver = nullptr;
    Animator* animator = nullptr;

    void SetUp() override
    {
        app.setScene(std::make_unique<Scene>(app));
        body = app.createObject("Enemy");
        receiver = body->addComponent<Receiver>();
        animator = body->addComponent<Animator>();
        animator->parameters = {{"GetHit", AnimatorParameterType::Trigger, {}},
                                {"Dead", AnimatorParameterType::Bool, {0}},
                                {"GearState", AnimatorParameterType::Int, {-1}}};
        // Lengths and event times are in seconds. Idle must stay first: no default state is set
        // here, so playback begins in the first one. Punch and Hit go on to Idle at their end,
        // while Dead names no next state and stays.
        animator->states = {
            {"Idle", 2, true, "", {}},
            {"Punch", 1, false, "Idle", {{0.5f, "Ping", {}}, {1.0f, "Take", Arg(7)}}},
            {"Hit", 0.5f, false, "Idle", {}},
            {"Dead", 1, false, "", {{1.0f, "Say", Arg(std::string("DeadAnimPlayed"))}}},
        };
        // Both leave the starting state empty, so neither is tied to a named one. The first fires
        // on the trigger alone, the second while Dead equals 1, that is true.
        animator->transitions = {{"", "Hit", "GetHit", {}, {}}, {"", "Dead", "Dead", AnimatorCondition::Equals, {1}}};
    }
};

TEST_F(Anim, EventsReachTheObjectWhenPlaybackPassesTheirTime)
{
    animator->play("Punch");
    // 29 frames are 29/60 = 0.483 s, just short of the event at 0.5 s.
    app.runFrames(29);
    EXPECT_TRUE(receiver->heard.empty());
    app.runFrames(1);   // 30 frames: 0.5 s played
    // Frame numbers count from 0, so the thirtieth frame reports itself as 29.
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"Ping@29"}));
    app.runFrames(30);  // the end: the last event, then the next state
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"Ping@29", "Take 7"}));
    EXPECT_TRUE(animator->isInState("Idle"));
}

TEST_F(Anim, ALoopingStateSendsItsEventsOnEveryLap)
{
    animator->states = {{"Walk", 0.25f, true, "", {{0.1f, "Ping", {}}}}};
    app.runFrames(60);   // 1 s: four laps
    // The event at 0.1 s is passed at 0.1, 0.35, 0.6 and 0.85 s, once in each lap of 0.25 s.
    EXPECT_EQ(receiver->heard.size(), 4u);
    EXPECT_TRUE(animator->isInState("Walk"));
}

TEST_F(Anim, ATriggerTakesItsTransitionOnceAndIsCounted)
{
    EXPECT_EQ(animator->currentState(), "Idle");   // the first state, before any frame
    animator->setTrigger("GetHit");
    app.frame();
    EXPECT_TRUE(animator->isInState("Hit"));
    app.runFrames(10);
    // The frame that takes the transition also plays the new state, so 1 + 10 frames give 11/60 s.
    // A trigger still set would have restarted Hit and left a smaller time.
    EXPECT_NEAR(animator->stateTime(), 11.0 / 60, 1e-9);   // consumed: the state is not restarted
    // This makes 31 frames in all, past the 30 that Hit lasts, so its next state has taken over.
    app.runFrames(20);
    EXPECT_TRUE(animator->isInState("Idle"));
    animator->setTrigger("GetHit");
    animator->setTrigger("GetHit");   // a trigger is one flag: two firings, one transition
    app.runFrames(2);
    EXPECT_TRUE(animator->isInState("Hit"));
    // A second transition from the doubled trigger would restart Hit on the second frame and leave
    // 1/60 s here.
    EXPECT_NEAR(animator->stateTime(), 2.0 / 60, 1e-9);
    // The count goes by calls of setTrigger, 1 + 2, not by the two transitions taken.
    EXPECT_EQ(animator->triggerCount("GetHit"), 3);
    EXPECT_EQ(animator->readParameter("GetHit")->number, 3);
}

TEST_F(Anim, AHeldBoolLeadsToItsStateWithoutRestartingIt)
{
    animator->setBool("Dead", true);
    // The condition holds on all 60 frames, yet Dead must play through: restarted each frame, it
    // would never reach its event at 1 s.
    app.runFrames(60);
    EXPECT_TRUE(animator->isInState("Dead"));
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"Say DeadAnimPlayed"}));
    app.runFrames(60);   // finished: holds its last pose, the event does not come again
    EXPECT_EQ(receiver->heard.size(), 1u);
}

TEST_F(Anim, ParametersReadForScenariosAndUnknownOnesAreCreatedSilently)
{
    animator->setInteger("GearState", 1);
    animator->setBool("GearState", true);   // declared as an integer: left alone
    animator->setBool("panic", true);       // nobody declared it
    EXPECT_EQ(animator->getInteger("GearState"), 1);
    EXPECT_TRUE(animator->getBool("panic"));
    // The text follows the parameter's type: digits for an Int, true or false for a Bool.
    EXPECT_EQ(animator->readParameter("GearState")->text, "1");
    EXPECT_EQ(animator->readParameter("panic")->text, "true");
    EXPECT_EQ(animator->readParameter("Dead")->text, "false");
    // No parameter has this name: it reads the name of the current state.
    EXPECT_EQ(animator->readParameter("state")->text, "Idle");
    // Only setting creates an unknown parameter; reading one gives an empty result.
    EXPECT_FALSE(animator->readParameter("Talking").has_value());
    animator->play("NoSuchState");
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(Anim, ScaledPlaybackHaltsAtTimeScaleZeroUnscaledGoesOn)
{
    GameObject* panel = app.createObject("Panel");
    auto* ui = panel->addComponent<Animator>();
    ui->states = {{"characchange", 1, false, "", {}}};
    ui->unscaledTime = true;
    animator->play("Punch");
    // Set before any frame has run, so the scaled animator must stay at exactly 0 while the other
    // plays 30/60 s.
    app.time().setTimeScale(0);
    app.runFrames(30);
    EXPECT_DOUBLE_EQ(animator->stateTime(), 0);
    EXPECT_NEAR(ui->stateTime(), 0.5, 1e-9);
}

TEST_F(Anim, ADisabledAnimatorStopsPlaying)
{
    animator->play("Punch");
    animator->setEnabled(false);
    // Long enough for the whole of Punch: if it played, both events would be heard and Idle
    // reached.
    app.runFrames(60);
    EXPECT_TRUE(animator->isInState("Punch"));
    EXPECT_TRUE(receiver->heard.empty());
}

TEST_F(Anim, ABrokenControllerIsReportedPerField)
{
    // The fixture has states 0 to 3 and transitions 0 and 1, so the additions are reported as
    // state 4 and transition 2. The event's time of 2 lies beyond the state's length of 0.
    animator->states.push_back({"Spin", 0, true, "Nowhere", {{2, "", {}}}});
    animator->transitions.push_back({"Gone", "Hit", "Unknown", {}, {}});
    animator->defaultState = "Missing";
    const auto problems = app.registry().find("Animator")->validate(*animator);
    std::vector<std::string> got;
    for (const auto& [field, reason] : problems) got.push_back(field + ": " + reason);
    // The whole list is compared, so the order counts too: states, then transitions, then the
    // default state.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "states: state 4 (\"Spin\"): a looping state needs a positive length",
                       "states: state 4 (\"Spin\"): next \"Nowhere\" names no state",
                       "states: state 4 (\"Spin\"), event 0 has no message",
                       "states: state 4 (\"Spin\"), event 0: time must lie within the state's length",
                       "transitions: transition 2: from \"Gone\" names no state",
                       "transitions: transition 2: parameter \"Unknown\" is not declared",
                       "defaultState: \"Missing\" names no state",
                   }));
}

TEST_F(Anim, TheClipPlayerPlaysANamedClipForItsLength)
{
    auto* clips = app.createObject("slider_stunt")->addComponent<Animation>();
    clips->clips = {std::make_shared<AudioClip>(AudioClip{"reload_Stunt", 0.5f})};
    EXPECT_FALSE(clips->play("missing"));
    EXPECT_FALSE(clips->play());   // no default clip
    EXPECT_TRUE(clips->play("reload_Stunt"));
    // The clip's 0.5 s are 30 frames: still playing after 29, over after the next.
    app.runFrames(29);
    EXPECT_TRUE(clips->isPlaying());
    app.frame();
    EXPECT_FALSE(clips->isPlaying());
    EXPECT_EQ(TestFields::read(*clips, "isPlaying").text, "false");
}

} // namespace
} // namespace dt::test
