/*
 * Drives the gesture service with simulated swipes and checks who hears what, then checks how the
 * swipe line of a play script is parsed. The delivery tests build a Board, whose listeners append
 * a line to one shared log for each callback, so the log's order is the order of delivery. The
 * parsing test needs no Board: it plans one-line scripts and inspects the problems reported.
 */
#include "../app/AppTestSupport.h"

#include "app/ComponentList.h"
#include "app/Run.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "platform/Gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt::test {
namespace {

class Listener : public Component {
public:
    static constexpr std::string_view kTypeName = "Listener";
    static void describe(TypeBuilder<Listener>&) {}
};

// The handlers keep a pointer to this Board, so it must stay at one address while anything is
// subscribed.
struct Board {
    App app{[] {
        auto r = std::make_shared<Registry>();
        r->add<Listener>();
        return r;
    }()};
    std::vector<std::string> heard;

    Listener* listener(const std::string& name)
    {
        auto* l = app.createObject(name)->addComponent<Listener>();
        Gestures::of(app).subscribe(*l, handlers(name));
        return l;
    }
    Gestures::Handlers handlers(const std::string& name)
    {
        // The three handlers go by position: start, swipe, end. The name is copied into each, so
        // it outlives the call.
        return {[this, name](const SwipeGesture& g) { heard.push_back(name + " start " + g.direction); },
                [this, name](const SwipeGesture& g) { heard.push_back(name + " swipe " + g.direction); },
                [this, name](const SwipeGesture& g) { heard.push_back(name + " end " + g.direction); }};
    }
};

TEST(Gestures, ASwipeReportsStartSwipeAndEndToEachSubscriberInOrder)
{
    Board b;
    b.listener("a");
    b.listener("b");
    Gestures::of(b.app).swipe("Up");
    // Each phase reaches both subscribers before the next begins. The six calls still count as one
    // swipe.
    EXPECT_EQ(b.heard, (std::vector<std::string>{"a start Up", "b start Up", "a swipe Up", "b swipe Up", "a end Up",
                                                 "b end Up"}));
    EXPECT_EQ(Gestures::of(b.app).swipes(), 1);
}

TEST(Gestures, SubscribersThatLeaveOrGoAreNotCalledAgain)
{
    Board b;
    Listener* a = b.listener("a");
    Listener* c = b.listener("c");
    Gestures& g = Gestures::of(b.app);
    // "a" drops "c" at the swipe start: "c" hears nothing more of this swipe.
    g.subscribe(*a, {[&](const SwipeGesture&) { g.unsubscribe(*c); }, nullptr, nullptr});
    // Subscribing again moves "c" behind "a", so the handler of "a" removes it before its own
    // start call is due.
    g.subscribe(*c, b.handlers("c"));   // a new subscription goes last
    g.swipe("Left");
    // An empty log also shows that the second subscribe replaced the recording handlers of "a";
    // otherwise "a start Left" would be here.
    EXPECT_TRUE(b.heard.empty());
    EXPECT_FALSE(g.subscribed(*c));

    b.heard.clear();
    Listener* d = b.listener("d");
    b.app.destroy(&d->gameObject());   // marked: it hears nothing from now on
    g.swipe("Right");
    b.app.frame();                      // and once freed it is forgotten
    g.swipe("Right");
    EXPECT_TRUE(b.heard.empty());
    EXPECT_TRUE(g.subscribed(*a));
}

TEST(Gestures, TheSwipeActionTakesOneOfTheFourDirections)
{
    TempFolder folder;
    // Each call overwrites the same script file and starts with an empty problem list, so results
    // don't carry over between lines.
    auto problemsOf = [&](const std::string& line) {
        PlayOptions options;
        options.script = folder.write("swipe.play", line + "\n");
        options.buildList = buildList();
        options.buildListGiven = true;
        std::vector<LoadProblem> problems;
        planRun(options, makeRegistry(), problems);
        return problems;
    };
    for (const char* ok : {"at 1 swipe Left", "at 1 swipe Right", "at 1 swipe Up", "at 1 swipe Down"})
        EXPECT_TRUE(problemsOf(ok).empty()) << ok;
    struct Bad {
        const char* line;
        const char* reason;
    };
    // Directions are case-sensitive, and a missing or surplus word gets the usage message instead.
    for (const Bad& bad : {Bad{"at 1 swipe left", "bad swipe direction \"left\": expected Left, Right, Up or Down"},
                           Bad{"at 1 swipe", "expected \"swipe Left|Right|Up|Down\""},
                           Bad{"at 1 swipe Left Right", "expected \"swipe Left|Right|Up|Down\""}}) {
        const auto problems = problemsOf(bad.line);
        // Stops here on a wrong count, since the checks below index the first problem.
        ASSERT_EQ(problems.size(), 1u) << bad.line;
        EXPECT_EQ(problems[0].where, "line 1");
        EXPECT_NE(problems[0].reason.find(bad.reason), std::string::npos) << problems[0].text();
    }
}

} // namespace
} // namespace dt::test
