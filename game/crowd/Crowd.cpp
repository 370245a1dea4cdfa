/*
 * Stateless helpers for people being hit or run over: blood, a random hit clip, the arrow advance
 * and two readings of physics bodies. A missing template, clip, arrow or component makes them do
 * nothing, or return false or 0.
 */
#include "game/crowd/Crowd.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Tags.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"

namespace dt::crowd {

void spawnBlood(GameObject& person, const TemplateRef& blood)
{
    if (!blood) return;
    person.app().instantiate(*blood, person.transform().position() + kBloodOffset, Quat(1, 0, 0, 0));
}

void playHitSound(GameObject& person, const std::vector<ClipRef>& clips)
{
    if (clips.empty()) return;
    // The upper bound has to be excluded for the index to stay valid: 3 clips give 0, 1 or 2.
    const int pick = person.app().random().range(0, static_cast<int>(clips.size()));
    const ClipRef& clip = clips[static_cast<std::size_t>(pick)];
    if (auto* source = person.getComponent<AudioSource>(); source && clip) source->PlayOneShot(clip);
}

void advanceArrows(GameManager& gm)
{
    if (LookAt* arrow = gm.arrow.get()) arrow->IncrementTarget();
    if (LookAt2D* arrow = gm.arrow2D.get()) arrow->IncrementTarget();
}

bool isRunOverBy(const Collision& hit, float speed)
{
    if (!hit.collider || !hit.body) return false;
    // Either tag is enough, as a collider and its body may sit on different objects.
    const bool car = hit.collider->gameObject().compareTag(tags::kPlayerCar) || hit.body->gameObject().compareTag(tags::kPlayerCar);
    // Read after the step, the car has already been slowed by what it struck.
    return car && glm::length(hit.otherVelocity) > speed;
}

float bodySpeed(const GameObject& object)
{
    const Body* body = object.getComponent<Body>();
    return body ? glm::length(body->velocity) : 0.0f;
}

} // namespace dt::crowd
