/*
 * Counts a car down blow by blow and, once its health is used up, reports it to the level as a
 * defeated enemy. GetHit is the way in: it looks up its parts, takes the damage and, on the
 * killing blow, runs the wreck steps once behind the isDead latch. Health is kept in the
 * HealthManager and the defeat tally in the GameManager, so this class holds neither number
 * itself.
 */
#include "game/vehicles/carhit.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "game/core/CountConditions.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "game/player/HealthManager.h"

namespace dt {

void carhit::describe(TypeBuilder<carhit>& t)
{
    t.summary("A car the player wrecks with blows: GetHit takes health and plays a hit sound; the wreck counts "
              "as a defeated enemy, may complete the level after 2 s and switches objects by count conditions.");
    t.field("gameManager", &carhit::gameManager);
    t.field("hm", &carhit::hm);
    t.field("isDead", &carhit::isDead);
    t.field("getHitAudio", &carhit::getHitAudio);
    t.field("enableObject", &carhit::enableObject);
    t.field("enableAfter", &carhit::enableAfter);
    t.field("numberOfEnemies2", &carhit::numberOfEnemies2);
    t.field("disableobject", &carhit::disableobject);
    t.field("disableAfter", &carhit::disableAfter);
    t.field("numberOfEnemies4", &carhit::numberOfEnemies4);
    t.field("radar", &carhit::radar);
    t.op("GetHit", &carhit::GetHit);
}

void carhit::takeParts()
{
    // A reference that is already set is kept, so repeated calls fill only the gaps.
    if (!gameManager)
        if (GameObject* gm = app().find(names::kGameManager)) gameManager = gm->getComponent<GameManager>();
    if (!hm) hm = gameObject().getComponent<HealthManager>();
}

void carhit::start()
{
    takeParts();
}

void carhit::playHitSound()
{
    // With no clips there is no valid index to pick, so this has to come before the draw.
    if (getHitAudio.empty()) return;
    const int pick = app().random().range(0, static_cast<int>(getHitAudio.size()));
    const ClipRef& clip = getHitAudio[static_cast<std::size_t>(pick)];
    AudioSource* source = gameObject().getComponent<AudioSource>();
    if (source && clip) source->PlayOneShot(clip);
}

void carhit::GetHit(int damage)
{
    takeParts();   // a blow that lands before the car's first frame
    HealthManager* health = hm.get();
    if (!health) return;
    health->health -= damage;
    if (health->health >= 0) playHitSound();
    if (health->health > 0 || isDead) return;

    // Latched before the tally goes up, so later blows return above and the car counts once. With
    // health put back to 0, a later blow of 10 leaves -10, which also fails the sound test.
    isDead = true;
    health->health = 0;
    GameManager* gm = gameManager.get();
    if (gm) gm->enemiesDefeated += 1;
    if (GameObject* marker = radar.get()) marker->setActive(false);
    playHitSound();
    if (!gm) return;
    // The tally already includes this car: with 5 enemies in the level, the fifth wreck asks for
    // the end.
    if (gm->completeIfEnemiesDefeated && gm->levelEnemies == gm->enemiesDefeated)
        requestLevelEnd(gm, routines::kLevelComplete, levelend::kDelayCarhitDestroyed, levelend::Requester::CarhitDestroyed);
    forEachCountCondition(enableObject, enableAfter, numberOfEnemies2, gm->enemiesDefeated, gm->levelEnemies,
                          [](GameObject& o) { o.setActive(true); });
    forEachCountCondition(disableobject, disableAfter, numberOfEnemies4, gm->enemiesDefeated, gm->levelEnemies,
                          [](GameObject& o) { o.setActive(false); });
}

} // namespace dt
