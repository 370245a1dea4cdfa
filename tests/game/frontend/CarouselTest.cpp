/*
 * Drives the card carousel through simulated frames and checks that the counted card, the row's
 * position, the start button and the log agree. The fixture builds the menu and runs one frame, so
 * the carousel has read the stored progress before a test acts. Index, level number and start
 * button change as soon as a swipe is accepted, while the row needs about half a second to arrive,
 * so position checks come after settle(). One step moves the row by 1000 units, to the left for
 * higher levels.
 */
#include "engine/Audio.h"
#include "engine/UI.h"
#include "game/frontend/Swipe1.h"
#include "platform/Gestures.h"
#include "platform/UITween.h"
#include "tests/game/frontend/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt::test {
namespace {

struct Carousel : Menu {
    explicit Carousel(MenuOptions o = {}) : Menu(o) { app.frame(); }
    Swipe1& swipe1() const { return get<Swipe1>("carousel"); }
    bool startable() const { return get<Button>("startButton").interactable; }
    Vec3 row() const { return obj("cards")->transform().localPosition; }
    void swipe(std::string_view direction) { Gestures::of(app).swipe(direction); }
    // Runs until the slide in progress is over (a bounded wait).
    void settle()
    {
        // The guard makes a slide that never ends fail the test instead of hanging it. The frame
        // count is left open because it depends on the frame rate and time scale a test chose.
        for (int guard = 0; !swipe1().canMove() && guard < 100000; ++guard) app.frame();
        // A fatal assertion in a helper leaves only the helper, so the calling test carries on
        // after a failure here.
        ASSERT_TRUE(swipe1().canMove());
    }
    void slide(std::string_view direction)
    {
        swipe(direction);
        settle();
    }
    // Counts the sounds played so far, which tells an accepted slide from an ignored swipe.
    std::size_t clicks() const { return get<AudioSource>("carousel").played().size(); }
};

TEST(Carousel, FreshInstallOpensTheFirstCardAndOnlyItsLevelStarts)
{
    Carousel c;
    EXPECT_EQ(c.swipe1().maxLevelsUnlocked, 1);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.get<Button>("card" + std::to_string(i)).interactable, i == 1) << i;
    EXPECT_TRUE(c.startable());
    EXPECT_EQ(c.swipe1().levelno(), 1);

    c.swipe("Left");
    EXPECT_FALSE(c.startable());   // at once, before the slide ends
    EXPECT_EQ(c.swipe1().currentIndex(), 1);
    EXPECT_EQ(c.app.shared<CarouselLevel>().value, 2);   // shared by every carousel
    EXPECT_EQ(c.logs().back(), "2");
    c.settle();
    EXPECT_EQ(c.row(), Vec3(-1000, 0, 0));
    c.slide("Right");
    EXPECT_TRUE(c.startable());
    EXPECT_EQ(c.row(), Vec3(0, 0, 0));
    EXPECT_EQ(c.logs().back(), "1");
    EXPECT_EQ(c.clicks(), 2u);
}

TEST(Carousel, ThreeLevelsUnlockedStartOnCardsOneToThree)
{
    Carousel c({3});
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.get<Button>("card" + std::to_string(i)).interactable, i <= 3) << i;
    // With three levels unlocked, the moves reach cards 2, 3 and 4, and the last of these is
    // locked.
    const bool startableAfterLeft[] = {true, true, false};   // cards 2, 3, 4
    for (bool expected : startableAfterLeft) {
        c.slide("Left");
        EXPECT_EQ(c.startable(), expected) << c.swipe1().levelno();
    }
    c.slide("Right");
    EXPECT_EQ(c.swipe1().levelno(), 3);
    EXPECT_TRUE(c.startable());
}

// A swipe or an arrow press in the frame the carousel appears, before its first frame has run: the
// carousel reads the stored progress first, so the card it counts is the card the row shows.
TEST(Carousel, ASlideBeforeTheFirstFrameStartsFromTheFirstCard)
{
    for (bool bySwipe : {true, false}) {
        SCOPED_TRACE(bySwipe ? "swipe" : "arrow button");
        // A plain Menu is used because the Carousel fixture would already have run the first
        // frame.
        Menu m({3});
        auto& carousel = m.get<Swipe1>("carousel");
        if (bySwipe) Gestures::of(m.app).swipe("Left");
        else carousel.MoveLeft();
        // 40 frames are about 0.67 s at 60 frames per second, enough for the 0.5 s slide to
        // finish.
        m.app.runFrames(40);
        EXPECT_EQ(carousel.maxLevelsUnlocked, 3);
        EXPECT_EQ(carousel.currentIndex(), 1);
        EXPECT_EQ(carousel.levelno(), 2);
        EXPECT_TRUE(carousel.canMove());
        EXPECT_EQ(m.obj("cards")->transform().localPosition, Vec3(-1000, 0, 0));
        EXPECT_TRUE(m.get<Button>("startButton").interactable);
        EXPECT_EQ(m.logCount("2"), bySwipe ? 1 : 0);   // only a swipe end writes the level number
        carousel.MoveRight();
        m.app.runFrames(40);
        EXPECT_EQ(carousel.currentIndex(), 0);
        EXPECT_EQ(m.obj("cards")->transform().localPosition, Vec3(0, 0, 0));
    }
}

TEST(Carousel, ASwipeDuringASlideIsIgnored)
{
    Carousel c;
    c.swipe("Left");
    c.app.runFrames(29);
    c.swipe("Left");   // 0.48 s later
    c.app.frame();
    c.swipe("Right");  // 0.5 s later: the slide's routine ends only after this frame's swipes
    EXPECT_EQ(c.swipe1().currentIndex(), 1);
    EXPECT_EQ(c.logs().back(), "2");   // every swipe still writes the level number
    c.app.frame();
    EXPECT_TRUE(c.swipe1().canMove());
    EXPECT_EQ(c.row(), Vec3(-1000, 0, 0));
    EXPECT_EQ(c.clicks(), 1u);
    EXPECT_EQ(c.obj("cards")->getComponent<PositionTween>(), nullptr);   // removed with the slide
}

TEST(Carousel, TheEndsOfTheRowAndUpAndDownOnlyWriteTheLevelNumber)
{
    Carousel c;
    // On the first card a swipe to the right has nowhere to go, so it behaves like the vertical
    // ones: no slide, no sound, just the log line.
    for (const char* d : {"Right", "Up", "Down"}) {
        c.swipe(d);
        EXPECT_TRUE(c.swipe1().canMove()) << d;
        EXPECT_EQ(c.logs().back(), "1");
    }
    EXPECT_EQ(c.clicks(), 0u);
    for (int i = 0; i < 9; ++i) c.slide("Left");
    EXPECT_EQ(c.swipe1().currentIndex(), 9);
    EXPECT_EQ(c.swipe1().levelno(), 10);
    EXPECT_FALSE(c.startable());
    c.swipe("Left");
    EXPECT_TRUE(c.swipe1().canMove());
    EXPECT_EQ(c.logs().back(), "10");
    EXPECT_EQ(c.row(), Vec3(-9000, 0, 0));
    // Nine moves lead from card 1 to card 10, and the refused tenth swipe adds no sound.
    EXPECT_EQ(c.clicks(), 9u);
}

TEST(Carousel, TwentySlidesEachWayEndExactlyWhereTheyBeganWhateverTheFrameRate)
{
    struct Case {
        double fps;
        double timeScale;
    };
    // A time scale above 1 ends the slide's wait before its real-time tween: the row still lands.
    for (const Case& k : {Case{60, 1}, Case{7, 1}, Case{45, 1}, Case{144, 1}, Case{60, 2}, Case{30, 0.5}}) {
        SCOPED_TRACE(std::to_string(k.fps) + " fps, time scale " + std::to_string(k.timeScale));
        MenuOptions o;
        o.fps = k.fps;
        Carousel c(o);
        c.app.time().setTimeScale(k.timeScale);
        // A start away from zero shows that slides are relative to where the row stands. These
        // fractions are exact in binary, even at 12.25 - 9000, so exact comparison is sound.
        const Vec3 begin(12.25f, -3.5f, 0.75f);
        c.obj("cards")->transform().localPosition = begin;
        for (int i = 1; i <= 20; ++i) {
            c.slide("Left");
            // Ten cards allow nine steps, so swipes 10 to 20 leave the row at begin.x - 9000.
            EXPECT_EQ(c.row(), begin - Vec3(1000.0f * static_cast<float>(std::min(i, 9)), 0, 0)) << i;
        }
        for (int i = 1; i <= 20; ++i) c.slide("Right");
        EXPECT_EQ(c.row(), begin);
        EXPECT_EQ(c.swipe1().currentIndex(), 0);
        EXPECT_TRUE(c.obj("cards")->getComponents<PositionTween>().empty());
    }
}

TEST(Carousel, ListensOnlyWhileEnabled)
{
    Carousel c;
    Swipe1& s = c.swipe1();
    EXPECT_TRUE(Gestures::of(c.app).subscribed(s));
    s.setEnabled(false);
    EXPECT_FALSE(Gestures::of(c.app).subscribed(s));
    c.swipe("Left");
    EXPECT_EQ(s.currentIndex(), 0);
    s.MoveLeft();   // the arrow buttons still reach it
    EXPECT_EQ(s.currentIndex(), 1);
    // The slide finishes although the component is still disabled; deactivating the whole object
    // is a different case, tested below.
    c.settle();
    s.setEnabled(true);
    c.slide("Right");
    EXPECT_EQ(s.currentIndex(), 0);

    // From here on s and clicks() must not be used, since both reach into the destroyed object.
    // The row belongs to a separate object and can still be read.
    c.app.destroy(c.obj("carousel"));
    c.app.frame();
    c.swipe("Left");   // nobody listens any more
    EXPECT_EQ(c.row(), Vec3(0, 0, 0));
}

TEST(Carousel, HiddenDuringASlideItLandsAndTakesSwipesAgainWhenShown)
{
    Carousel c;
    c.swipe("Left");
    c.app.runFrames(10);
    c.obj("carousel")->setActive(false);   // ends its routines
    // After 10 of about 30 frames the row is still on its way. Hiding must finish the move at
    // once, or the carousel would stay locked with the row between two cards.
    EXPECT_TRUE(c.swipe1().canMove());
    EXPECT_EQ(c.row(), Vec3(-1000, 0, 0));
    c.app.frame();
    c.obj("carousel")->setActive(true);
    c.slide("Left");
    EXPECT_EQ(c.row(), Vec3(-2000, 0, 0));
    EXPECT_EQ(c.swipe1().levelno(), 3);
}

TEST(LevelsBox, HidesTheBoxWhenEnabledAndShowsItInPlaceOnRequest)
{
    Carousel c;
    GameObject* box = c.obj("levelsGrid");
    EXPECT_FALSE(box->activeSelf());
    c.get<levelsBox>("levelsBoxButton").EnableLevels();
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(box->transform().localPosition, Vec3(0, 20.875f, 0));
    // Switching the button's object off and on enables its component again, which hides the box a
    // second time.
    c.obj("levelsBoxButton")->setActive(false);
    c.obj("levelsBoxButton")->setActive(true);
    EXPECT_FALSE(box->activeSelf());
}

} // namespace
} // namespace dt::test
