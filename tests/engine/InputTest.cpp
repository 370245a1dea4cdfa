/*
 * Checks that input from the script and from the keyboard is kept apart per source and only
 * combined when it is read. Axis values are added and held to the stick's range, while a key or
 * button counts as held as long as one source holds it. The down and up answers belong to a single
 * frame, so the tests call endFrame() to move on.
 */
#include "engine/Input.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

TEST(Input, EachSourceKeepsItsOwnAxisAndTheGameReadsTheirSum)
{
    Input in;
    in.setJoystickAxis("Vertical", 1);                              // the script walks forward
    in.setJoystickAxis("Vertical", 0, InputSource::Keyboard);       // a window with no key held
    EXPECT_FLOAT_EQ(in.joystickAxis("Vertical"), 1);
    in.setJoystickAxis("Horizontal", 0.5f);
    in.setJoystickAxis("Horizontal", -1, InputSource::Keyboard);
    // 0.5 from the script and -1 from the keyboard add up to -0.5.
    EXPECT_FLOAT_EQ(in.joystickAxis("Horizontal"), -0.5f);
    in.setJoystickAxis("Horizontal", 1, InputSource::Keyboard);
    EXPECT_FLOAT_EQ(in.joystickAxis("Horizontal"), 1) << "the sum stays within the stick's range";
    in.setJoystickAxis("Horizontal", 0, InputSource::Keyboard);
    EXPECT_FLOAT_EQ(in.joystickAxis("Horizontal"), 0.5f) << "the person letting go leaves the script's value";
    in.endFrame();
    EXPECT_FLOAT_EQ(in.joystickAxis("Vertical"), 1) << "an axis holds across frames";
}

TEST(Input, AKeyHeldByTwoSourcesIsUpOnlyWhenBothLetGo)
{
    Input in;
    in.keyDown("C");
    EXPECT_TRUE(in.getKeyDown("C"));
    in.endFrame();
    in.keyDown("C", InputSource::Keyboard);
    EXPECT_FALSE(in.getKeyDown("C")) << "already held";
    // With no source named this lets go for the script only, so the keyboard's hold keeps the key
    // down and no release is seen.
    in.keyUp("C");
    EXPECT_TRUE(in.getKey("C"));
    EXPECT_FALSE(in.getKeyUp("C"));
    EXPECT_TRUE(in.sourceHoldsKey("C", InputSource::Keyboard));
    EXPECT_FALSE(in.sourceHoldsKey("C", InputSource::Script));
    in.keyUp("C", InputSource::Keyboard);
    EXPECT_FALSE(in.getKey("C"));
    EXPECT_TRUE(in.getKeyUp("C"));
}

TEST(Input, AOneFramePressAndAHeldButtonFromDifferentSources)
{
    Input in;
    // No keyUp follows: endFrame() ends the press by itself.
    in.keyPress("9");
    EXPECT_TRUE(in.getKeyDown("9"));
    in.endFrame();
    EXPECT_FALSE(in.getKey("9"));
    EXPECT_TRUE(in.getKeyUp("9")) << "a press's release shows in the next frame";

    in.setButton("Jump", true, InputSource::Keyboard);
    EXPECT_TRUE(in.joystickButtonDown("Jump"));
    in.endFrame();
    in.setButton("Jump", false);   // the script never held it
    EXPECT_TRUE(in.joystickButton("Jump"));
    EXPECT_FALSE(in.joystickButtonDown("Jump"));
    in.setButton("Jump", false, InputSource::Keyboard);
    EXPECT_FALSE(in.joystickButton("Jump"));
}

} // namespace
} // namespace dt::test
