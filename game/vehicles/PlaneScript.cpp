/*
 * Holds the plane level's rules, the overhead follower and the blinking runway markings, three
 * components that share no state. PlaneScript sets the gear from the height each frame and turns
 * contacts into level ends, with impactSpeed measuring crashes. followplane copies position and
 * heading from its target. RunwayTextureBlink runs a timer and paints a cached list of renderers,
 * which findMarkings rebuilds only when its key changes.
 */
#include "game/vehicles/PlaneScript.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/ObjectSet.h"
#include "engine/Render.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/LevelEnd.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"

#include <algorithm>

namespace dt {

void PlaneScript::describe(TypeBuilder<PlaneScript>& t)
{
    t.summary("The plane's level rules: \"GearState\" -1 at local height 50 and above, else 1; in a \"Runway\" "
              "volume below speed 10 completes after 1 s; \"Water\" fails after 1 s; any collision above speed 3 "
              "fails after 2 s; both failures activate explosion.");
    t.field("gameManager", &PlaneScript::gameManager);
    t.field("explosion", &PlaneScript::explosion);
}

float impactSpeed(const Collision& c) { return glm::length(c.ownVelocity); }

float PlaneScript::speed() const
{
    // Without a Body the speed is 0, which counts as slow enough to have landed.
    const Body* b = gameObject().getComponent<Body>();
    return b ? glm::length(b->velocity) : 0.0f;
}

void PlaneScript::update()
{
    // The model, and so its animator, may hang from a child placed at the wheels.
    Animator* animator = gameObject().getComponentInChildren<Animator>();
    if (!animator) return;
    // Local height is measured from the parent, not from the ground below. At 50 the gear is up,
    // at 49.9 it is down.
    const bool up = transform().localPosition.y >= kGearUpHeight;
    animator->setInteger(anim::kGearState, up ? anim::kGearRaised : anim::kGearLowered);
}

void PlaneScript::onTriggerStay(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kRunway)) return;
    if (speed() >= levelend::kPlaneLandedBelowSpeed) return;
    if (GameManager* gm = gameManager.get())
        requestLevelEnd(gm, routines::kLevelComplete, levelend::kDelayPlaneLanded, levelend::Requester::PlaneLanded);
}

void PlaneScript::onTriggerEnter(Collider& other)
{
    // Speed plays no part here: even a gentle touch of water fails the level.
    if (!other.gameObject().compareTag(tags::kWater)) return;
    app().log(gameObject().name() + " " + other.gameObject().name());
    if (GameManager* gm = gameManager.get())
        requestLevelEnd(gm, routines::kLevelFailed, levelend::kDelayPlaneInWater, levelend::Requester::PlaneInWater);
    if (GameObject* e = explosion.get()) e->setActive(true);
}

void PlaneScript::onCollisionEnter(const Collision& c)
{
    if (impactSpeed(c) <= levelend::kPlaneCrashAboveSpeed) return;
    app().log(gameObject().name() + " " + (c.gameObject ? c.gameObject->name() : std::string()));
    if (GameManager* gm = gameManager.get())
        requestLevelEnd(gm, routines::kLevelFailed, levelend::kDelayPlaneCrashed, levelend::Requester::PlaneCrashed);
    if (GameObject* e = explosion.get()) e->setActive(true);
}

void followplane::describe(TypeBuilder<followplane>& t)
{
    t.summary("Keeps its object 1000 above planeTarget every frame, with its own pitch and roll and the plane's "
              "yaw.");
    t.field("planeTarget", &followplane::planeTarget);
}

void followplane::update()
{
    GameObject* plane = planeTarget.get();
    if (!plane) return;
    transform().setPosition(plane->transform().position() + Vec3(0.0f, kHeight, 0.0f));
    const Vec3 own = transform().eulerAngles();
    // Only the yaw is taken over: with own angles (80, 10, 0) and a plane yaw of 30 the result is
    // (80, 30, 0).
    transform().setEulerAngles(Vec3(own.x, plane->transform().eulerAngles().y, own.z));
}

void RunwayTextureBlink::describe(TypeBuilder<RunwayTextureBlink>& t)
{
    t.summary("Blinks the runway markings: every 0.7 s of scaled time toggles a between 0 and 1 and sets the "
              "colour of every renderer with material ChangRuckMaterial to white with alpha a.");
    t.field("aTime", &RunwayTextureBlink::aTime);
    t.field("ChangRuckMaterial", &RunwayTextureBlink::ChangRuckMaterial);
    t.field("a", &RunwayTextureBlink::a);
}

void RunwayTextureBlink::update()
{
    aTime -= app().time().deltaTime();
    if (aTime < 0) {
        // The timer restarts at the full period and drops the overshoot: 0.02 s left and a 0.05 s
        // frame give 0.7, not 0.67. So there is at most one toggle a frame. As aTime starts at 0,
        // the first frame with time in it already toggles.
        aTime = kPeriod;
        a = a == 0.0f ? 1.0f : 0.0f;
    }
    // An unset name would otherwise match renderers that have no material name.
    if (ChangRuckMaterial.empty()) return;
    findMarkings();
    for (const Ref<Renderer>& m : markings_) {
        Renderer* r = m.get();
        // The cached list includes renderers on inactive objects. They are skipped here and take
        // the current alpha once active again, as the colour is set every frame.
        if (r && !r->isDestroyed() && r->gameObject().activeInHierarchy() && !r->gameObject().isDestroyed())
            r->color = Color{1.0f, 1.0f, 1.0f, a};
    }
}

void RunwayTextureBlink::findMarkings()
{
    std::array<const ObjectSet*, 2> sets{app().scene() ? &app().scene()->objects : nullptr, &app().persistentObjects()};
    decltype(markingsWhen_) now{};
    // The key for each set is its object count and the last object's sequence number; a missing or
    // empty set stays at 0, 0. The count alone would miss one object lost and another made: 40
    // objects ending in number 112 may become 40 ending in 113.
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i] && !sets[i]->objects().empty()) now[i] = {sets[i]->objects().size(), sets[i]->objects().back()->sequence()};
    if (now == markingsWhen_ && markingsOf_ == ChangRuckMaterial) return;
    // The key is kept even if the search finds nothing, so a scene without markings is not
    // searched again every frame.
    markingsWhen_ = now;
    markingsOf_ = ChangRuckMaterial;
    markings_.clear();
    // Searches the scene's objects and the persistent ones, active or not. The cast also accepts
    // classes derived from Renderer, and one object may add several.
    for (const ObjectSet* set : sets)
        if (set)
            for (const auto& o : set->objects())
                for (const auto& c : o->components())
                    if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->material == ChangRuckMaterial) markings_.emplace_back(r);
}

} // namespace dt
