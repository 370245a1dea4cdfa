/*
 * Checks when physics::tap accepts a touch: each test builds an object with a ContactLog, sets its
 * state, taps it directly and compares the returned flag with the number of onTap calls heard.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace dt::test {
namespace {

TEST_F(PhysicsTest, ATouchReachesTheComponentsOfAnObjectWithAnEnabledCollider)
{
    struct Case {
        const char* name;
        bool hasCollider, colliderEnabled, componentEnabled, objectActive;
        bool touched;
    };
    const Case cases[] = {
        {"plain", true, true, true, true, true},
        {"disabled component", true, true, false, true, true},
        {"disabled collider", true, false, true, true, false},
        {"inactive object", true, true, true, false, false},
        {"no collider", false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = object(c.name, Vec3(0));
        ContactLog* l = log(o);
        // An object without a collider is refused just like one whose collider is switched off.
        if (c.hasCollider) collider<BoxCollider>(o)->setEnabled(c.colliderEnabled);
        l->setEnabled(c.componentEnabled);
        o->setActive(c.objectActive);
        EXPECT_EQ(physics::tap(*o), c.touched);
        EXPECT_EQ(l->taps, c.touched ? 1 : 0);
    }
}

TEST_F(PhysicsTest, AnObjectBeingDestroyedTakesNoTouch)
{
    GameObject* o = object("doomed", Vec3(0));
    ContactLog* l = log(o);
    collider<SphereCollider>(o);
    // No frame runs between destroy and the tap, so the refusal must already hold while the
    // destruction is pending.
    app->destroy(o);
    EXPECT_FALSE(physics::tap(*o));
    EXPECT_EQ(l->taps, 0);
}

} // namespace
} // namespace dt::test
