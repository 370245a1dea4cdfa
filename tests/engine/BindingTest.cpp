/*
 * Loads bindings from JSON, where a target id, a Component.Operation name and sometimes an
 * argument describe a call, and invokes them on a receiver that records what it hears. Loading
 * resolves ids and checks argument types, so faults surface there with their path and not at the
 * call. Further tests cover destroyed targets, values supplied by an event and writing a binding
 * back; the last one checks the text form of floating-point fields.
 */
#include "engine/Binding.h"
#include "engine/UI.h"
#include "tests/engine/PlatformFixture.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

struct Bindings : ::testing::Test {
    App app{platformRegistry(), [] { AppOptions o; o.keepTrace = true; return o; }()};
    // Built from app, so it has to be declared after it: members are initialised in order of
    // declaration.
    TestFields fields{app};
    GameObject* ui = nullptr;
    GameObject* ball = nullptr;
    Receiver* receiver = nullptr;

    void SetUp() override
    {
        app.setScene(std::make_unique<Scene>(app));
        ui = app.createObject("UI");
        receiver = ui->addComponent<Receiver>();
        ball = app.createObject("Ball");
        // The ids that loading can resolve in these tests; a name not listed, such as "nobody", is
        // refused.
        fields.ids = {{"ui", ui}, {"ball", ball}};
    }
    // The "/b" is the path that reported problems begin with. Setting valueEvent says that an
    // event will supply a value, which lets some bindings omit their argument.
    bool load(Binding& b, const char* text, bool valueEvent = false)
    {
        return codec::loadBinding(b, Json::parse(text), fields, "/b", valueEvent);
    }
};

TEST_F(Bindings, EachArgumentKindLoadsAndReachesItsOperation)
{
    const char* cases[] = {
        R"({"target": "ui", "call": "Receiver.Ping"})",
        R"({"target": "ui", "call": "Receiver.Take", "arg": 3})",
        R"({"target": "ui", "call": "Receiver.Level", "arg": 0.25})",
        R"({"target": "ui", "call": "Receiver.Say", "arg": "hi"})",
        R"({"target": "ui", "call": "Receiver.Aim", "arg": "ball"})",
        R"({"target": "ui", "call": "Receiver.Wait", "arg": 2})",
    };
    for (const char* text : cases) {
        Binding b;
        ASSERT_TRUE(load(b, text)) << text << ": " << (fields.problems.empty() ? "" : fields.problems.back());
        EXPECT_TRUE(invoke(b)) << text;
    }
    // One receiver serves the cases in turn, so the list follows their order. The id "ball"
    // arrives as the object itself, shown under its name Ball.
    EXPECT_EQ(receiver->heard,
              (std::vector<std::string>{"Ping@0", "Take 3", "Level 0.25", "Say hi", "Aim Ball", "Wait 2"}));
    // Wait is a routine: invoking it starts it, and it is still running afterwards.
    EXPECT_TRUE(receiver->isRunning("Wait"));
}

TEST_F(Bindings, ABrokenBindingIsRefusedWithItsPlaceAndReason)
{
    // Gives the ball some component, but still no Receiver, for the row that expects just that
    // complaint.
    ball->addComponent<Text>();
    struct Case {
        const char* text;
        const char* problem;
    };
    // The path names the member at fault, as in /b/arg, or the binding itself when a required
    // member is absent. A number such as 2.5 is refused for an integer and not rounded.
    const Case cases[] = {
        {R"({"call": "Receiver.Ping"})", "/b: a binding needs a \"target\" (an object id)"},
        {R"({"target": "nobody", "call": "Receiver.Ping"})", "/b/target: no object with id \"nobody\""},
        {R"({"target": "ui", "call": "Ghost.Ping"})", "/b/call: unknown component type \"Ghost\""},
        {R"({"target": "ui", "call": "Receiver.Pong"})", "/b/call: Receiver has no operation or routine \"Pong\""},
        {R"({"target": "ui", "call": "ReceiverPing"})", "/b/call: expected \"Component.Operation\", got \"ReceiverPing\""},
        {R"({"target": "ball", "call": "Receiver.Ping"})", "/b/target: object \"ball\" has no Receiver"},
        {R"({"target": "ui", "call": "Receiver.Take", "arg": "three"})", "/b/arg: Receiver.Take takes an integer, got a string"},
        {R"({"target": "ui", "call": "Receiver.Take", "arg": 2.5})", "/b/arg: expected an integer, got 2.5"},
        {R"({"target": "ui", "call": "Receiver.Take"})", "/b: Receiver.Take takes an integer as \"arg\""},
        {R"({"target": "ui", "call": "Receiver.Ping", "arg": 1})", "/b/arg: Receiver.Ping takes no argument"},
        {R"({"target": "ui", "call": "Receiver.Say", "arg": true})", "/b/arg: Receiver.Say takes a string, got a bool"},
        {R"({"target": "ui", "call": "Receiver.Aim", "arg": "nobody"})", "/b/arg: no object with id \"nobody\""},
        {R"({"target": "ui", "call": "Receiver.Ping", "when": 1})", "/b/when: unknown field \"when\" of a binding"},
        {R"(["ui", "Receiver.Ping"])", "/b: expected a binding {\"target\", \"call\", \"arg\"}, got a list"},
    };
    for (const Case& c : cases) {
        // Problems pile up over calls, so without clearing, front() would still be the first row's
        // message.
        fields.problems.clear();
        Binding b;
        // A marker that a partly finished load would overwrite; it must survive the refusal.
        b.call = "untouched";
        EXPECT_FALSE(load(b, c.text)) << c.text;
        ASSERT_FALSE(fields.problems.empty()) << c.text;
        EXPECT_EQ(fields.problems.front(), c.problem) << c.text;
        EXPECT_EQ(b.call, "untouched") << "a refused binding leaves the field as it was: " << c.text;
    }
}

TEST_F(Bindings, AValueEventBindingWithoutArgTakesTheEventsValue)
{
    Binding b;
    // Level takes a fractional number, so the argument may be left out here. The binding is
    // flagged and gets its value at the call, 0.75 below.
    ASSERT_TRUE(load(b, R"({"target": "ui", "call": "Receiver.Level"})", true));
    EXPECT_TRUE(b.takesEventValue);
    invoke(b, Arg(0.75f));
    // An int operation still needs its argument written out.
    Binding c;
    EXPECT_FALSE(load(c, R"({"target": "ui", "call": "Receiver.Take"})", true));
    EXPECT_EQ(receiver->heard, (std::vector<std::string>{"Level 0.75"}));
}

TEST_F(Bindings, ADestroyedTargetIsSkippedSilently)
{
    Binding b;
    ASSERT_TRUE(load(b, R"({"target": "ui", "call": "Receiver.Ping"})"));
    // Destroying only marks the object at first, so invoke is tried twice: before the frame, and
    // after it, when the target handle itself tests as empty.
    app.destroy(ui);
    EXPECT_FALSE(invoke(b));   // marked: skipped at once
    app.frame();
    EXPECT_FALSE(b.target);
    EXPECT_FALSE(invoke(b));
    // Looks for error records in the trace, which the fixture's keepTrace option retains.
    EXPECT_TRUE(app.trace().recordsOfKind("error").empty());
}

TEST_F(Bindings, ReadsAndDumpsAsItWasWritten)
{
    Binding b;
    ASSERT_TRUE(load(b, R"({"target": "ui", "call": "Receiver.Take", "arg": 3})"));
    // Loading found the object through fields.ids, which the functions below are not given; they
    // need the id on the object itself.
    ui->setId("ui");
    EXPECT_EQ(codec::readBinding(b).text, "ui Receiver.Take 3");
    // Compared as parsed JSON, so spacing plays no part.
    EXPECT_EQ(codec::dumpBinding(b), Json::parse(R"({"target": "ui", "call": "Receiver.Take", "arg": 3})"));
}

} // namespace
} // namespace dt::test

namespace dt {
namespace {

TEST(FieldValues, FloatsReadInTheirOwnShortestForm)
{
    // A print of a float field shows what the scene wrote, not the double nearest the float.
    struct Case {
        float v;
        const char* text;
    };
    // Widened to double, 57.6f is about 57.5999985, so formatting the double would not give
    // "57.6". Negative zero loses its sign and reads "0".
    for (const Case& c : {Case{57.6f, "57.6"}, Case{0.1f, "0.1"}, Case{-2.5f, "-2.5"}, Case{-0.0f, "0"}, Case{1e-7f, "1e-07"}}) {
        const Value v = codec::Codec<float>::read(c.v);
        EXPECT_EQ(v.text, c.text);
        EXPECT_FLOAT_EQ(static_cast<float>(v.number), c.v);
    }
    EXPECT_EQ(codec::Codec<double>::read(0.1).text, "0.1");
}

} // namespace
} // namespace dt
