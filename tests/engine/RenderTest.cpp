/*
 * Checks a line renderer's point list and world positions, then a particle burst's start time, age
 * and seed, with a second app that has no burst run beside it as the yardstick.
 */
#include "engine/Render.h"
#include "tests/engine/PlatformFixture.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

TEST(LineDrawer, PointsOutsideTheLineAreIgnoredAndLocalPointsFollowTheObject)
{
    App app{platformRegistry()};
    app.setScene(std::make_unique<Scene>(app));
    GameObject* gun = app.createObject("Rifle");
    gun->transform().localPosition = Vec3(1, 0, 0);
    gun->transform().setLocalEulerAngles(Vec3(0, 90, 0));
    auto* line = app.createObject("Aim", gun)->addComponent<LineRenderer>();
    line->useWorldSpace = false;

    line->SetPosition(1, Vec3(0, 0, 12));
    line->SetPosition(2, Vec3(5, 5, 5));    // beyond the two points: ignored
    line->SetPosition(-1, Vec3(5, 5, 5));
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), Vec3(0, 0, 12));
    EXPECT_EQ(line->GetPosition(7), Vec3(0));
    // The yaw of 90 turns local (0, 0, 12) into (12, 0, 0), and the rifle's own x of 1 makes it
    // 13.
    const Vec3 end = line->worldPosition(1);   // 12 m along the yawed barrel
    EXPECT_NEAR(end.x, 13, 1e-4);
    EXPECT_NEAR(end.z, 0, 1e-4);

    line->setPositionCount(-3);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_EQ(TestFields::read(*line, "positionCount").text, "0");
}

TEST(ParticleBurst, StartsWhenShownAgainAndTakesNothingFromTheGamesRandomNumbers)
{
    App plain{platformRegistry()}, drawn{platformRegistry()};
    for (App* a : {&plain, &drawn}) a->setScene(std::make_unique<Scene>(*a));
    GameObject* flash = drawn.createObject("Flash");
    auto* burst = flash->addComponent<ParticleBurst>();
    EXPECT_EQ(burst->startTime(), 0.0);

    // Thirty frames make the 0.5 s expected below, so a frame is 1/60 s.
    plain.runFrames(30);
    drawn.runFrames(30);
    EXPECT_NEAR(burst->age(), 0.5, 1e-9);
    // Shown again, as a muzzle flash is at each shot: a new start, and other paths.
    const std::uint32_t firstSeed = burst->seed();
    flash->setActive(false);
    flash->setActive(true);
    EXPECT_NEAR(burst->startTime(), 0.5, 1e-9);
    EXPECT_NE(burst->seed(), firstSeed);
    // Both apps ran the same 30 frames, so an equal next number means the two starts of the burst
    // drew none from the app's generator.
    EXPECT_EQ(plain.random().next(), drawn.random().next());
}

} // namespace
} // namespace dt::test
