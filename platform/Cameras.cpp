#include "platform/Cameras.h"

#include "engine/GameObject.h"

namespace dt {

void CarCamera::describe(TypeBuilder<CarCamera>& t)
{
    t.summary("The car camera of the vehicle package: while enabled, follows its target from distance behind "
              "and height above, looking at it.");
    t.field("target", &CarCamera::target);
    t.field("distance", &CarCamera::distance);
    t.field("height", &CarCamera::height);
}

void CarCamera::lateUpdate()
{
    GameObject* t = target.get();
    if (!t) return;
    const Vec3 at = t->transform().position();
    Vec3 back = t->transform().forward();
    back.y = 0;
    const float len = glm::length(back);
    back = len > 0 ? back / len : Vec3(0, 0, 1);
    transform().setPosition(at - back * distance + Vec3(0, height, 0));
    transform().lookAt(at);
}

void FollowCamera::describe(TypeBuilder<FollowCamera>& t)
{
    t.summary("The on-foot follow camera: while enabled, keeps offset (world axes) from its target and looks at "
              "it.");
    t.field("target", &FollowCamera::target);
    t.field("offset", &FollowCamera::offset);
}

void FollowCamera::lateUpdate()
{
    GameObject* t = target.get();
    if (!t) return;
    const Vec3 at = t->transform().position();
    transform().setPosition(at + offset);
    transform().lookAt(at);
}

} // namespace dt
