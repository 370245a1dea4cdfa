#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "game/hud/LookAt.h"

#include <gtest/gtest.h>

#include <vector>

namespace dt {
namespace {

// An arrow over the route [A, empty, B], or over [A] alone.
class ArrowRoute : public ::testing::Test {
protected:
    App app{makeRegistry()};
    GameObject* a = app.createObject("A");
    GameObject* b = app.createObject("B");

    template <class Arrow>
    Arrow& arrow(std::vector<Ref<GameObject>> route)
    {
        auto* arrow = app.createObject("Arrow")->addComponent<Arrow>();
        arrow->targets = std::move(route);
        app.frame();   // the first frame points it at the first entry
        return *arrow;
    }
};

TEST_F(ArrowRoute, AnEmptyEntryHidesTheArrowAndOnlyUseArrowShowsItAgain)
{
    for (bool useArrow : {false, true}) {
        SCOPED_TRACE(useArrow);
        LookAt& arrow = this->arrow<LookAt>({a, nullptr, b});
        arrow.useArrow = useArrow;
        EXPECT_EQ(arrow.currentTarget.get(), a);
        arrow.IncrementTarget();
        EXPECT_EQ(arrow.currentTargetNumber, 1);
        EXPECT_EQ(arrow.currentTarget.get(), nullptr);
        EXPECT_FALSE(arrow.gameObject().activeSelf());
        arrow.IncrementTarget();
        EXPECT_EQ(arrow.currentTarget.get(), b);
        EXPECT_EQ(arrow.gameObject().activeSelf(), useArrow);
        arrow.IncrementTarget();   // past the last entry
        EXPECT_EQ(arrow.currentTargetNumber, 2);
        EXPECT_FALSE(arrow.gameObject().activeSelf());
    }
}

TEST_F(ArrowRoute, AOneTargetRouteHidesOnTheFirstStepUnlessToldToStay)
{
    LookAt2D& flat = arrow<LookAt2D>({a});
    EXPECT_TRUE(flat.useArrow);   // the flat arrow's default
    flat.IncrementTarget();
    EXPECT_FALSE(flat.gameObject().activeSelf());
    EXPECT_EQ(flat.currentTargetNumber, 0);

    LookAt& stays = arrow<LookAt>({a});
    stays.disableIfTargetsEnded = false;
    stays.IncrementTarget();
    EXPECT_TRUE(stays.gameObject().activeSelf());
    EXPECT_EQ(stays.currentTarget.get(), a);

    LookAt& none = arrow<LookAt>({});
    none.IncrementTarget();
    EXPECT_TRUE(none.gameObject().activeSelf());
    EXPECT_EQ(none.currentTargetNumber, 0);
}

TEST_F(ArrowRoute, AHiddenArrowAdvancedBeforeItsFirstFrameKeepsItsNewTarget)
{
    // As a completed hack does: show the arrow and move it on in the same breath.
    auto* arrow = app.createObject("Arrow")->addComponent<LookAt>();
    arrow->gameObject().setActive(false);
    arrow->targets = {a, b};
    app.frame();
    arrow->gameObject().setActive(true);
    arrow->IncrementTarget();
    app.frame();   // the arrow's first frame
    EXPECT_EQ(arrow->currentTargetNumber, 1);
    EXPECT_EQ(arrow->currentTarget.get(), b);

    // Left alone, the first frame points it at the first entry.
    auto* fresh = app.createObject("Fresh")->addComponent<LookAt2D>();
    fresh->targets = {a, b};
    app.frame();
    EXPECT_EQ(fresh->currentTarget.get(), a);
}

} // namespace
} // namespace dt
