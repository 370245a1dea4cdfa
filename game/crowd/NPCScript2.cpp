/*
 * Handles the death of an ambient pedestrian in two stages. OnDeath sets the pose, effects and
 * possible level failure and removes what moves or collides, then starts StripAfterDeath, which
 * later removes the audio source, the animator and this component.
 */
#include "game/crowd/NPCScript2.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/crowd/Crowd.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "platform/PathWalker.h"

namespace dt {

namespace {
// Skips components already marked destroyed, so none is handed to destroy twice.
template <class C>
void removeAll(App& app, GameObject& o)
{
    for (C* c : o.getComponents<C>())
        if (!c->isDestroyed()) app.destroy(c);
}
} // namespace

void NPCScript2::describe(TypeBuilder<NPCScript2>& t)
{
    t.summary("An ambient pedestrian that panics or ducks with the crowd and dies at the first hit: OnDeath (once) "
              "raises Dead or DeadTease, may fail the level, spawns blood and a hit sound, removes the path walker, "
              "body and capsule at once and the audio source, animator and itself 2 s later.");
    t.field("isDead", &NPCScript2::isDead);
    t.field("bloodParticle", &NPCScript2::bloodParticle);
    t.field("getHitAudio", &NPCScript2::getHitAudio);
    t.field("IsTaser_Dead", &NPCScript2::IsTaser_Dead);
    t.field("failedcall", &NPCScript2::failedcall);
    t.op("OnDeath", &NPCScript2::OnDeath);
}

void NPCScript2::OnDeath()
{
    // Repeated hits stop here, so effects, the failure request and the delayed removal happen
    // once.
    if (isDead) return;
    isDead = true;
    GameObject& self = gameObject();
    if (auto* a = self.getComponent<Animator>()) a->setBool(IsTaser_Dead ? anim::kDeadTease : anim::kDead, true);
    if (failedcall)
        requestLevelEnd(findGameManager(app()), routines::kLevelFailed, levelend::kDelayNpcScript2Died,
                        levelend::Requester::PedestrianDied);
    if (auto* body = self.getComponent<Body>()) body->kinematic = true;
    crowd::spawnBlood(self, bloodParticle);
    // Needs the audio source, which is why that component is left for the second stage, as is the
    // animator playing the death pose.
    crowd::playHitSound(self, getHitAudio);
    removeAll<PathWalker>(app(), self);
    removeAll<Body>(app(), self);
    removeAll<CapsuleCollider>(app(), self);
    // The rest goes once the fall and the sound have played out.
    startRoutine("StripAfterDeath", StripAfterDeath());
}

Routine NPCScript2::StripAfterDeath()
{
    co_await seconds(kStripDelay);
    removeAll<AudioSource>(app(), gameObject());
    removeAll<Animator>(app(), gameObject());
    // Comes last because the routine belongs to this component and uses it to reach the app and
    // the object. Only the component goes; the pedestrian's object stays.
    app().destroy(this);
}

} // namespace dt
