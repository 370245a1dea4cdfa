/*
 * Runs a pickup point from the moment the player steps into its volume to the press of its button.
 * The trigger callbacks show and hide the shared interact button, and the press then runs one of
 * the public actions. Collecting raises the game manager's item count first and afterwards judges
 * the follow-up lists against that new count, so the order inside the action matters. The actions
 * that respect the end of the level ask ended() before they change anything but the button.
 * PickupItemButtonScript holds a reference to the pickup that claimed it last and forwards its
 * press there.
 */
#include "game/player/PickupItemScript.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/CountConditions.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "game/player/HealthManager.h"
#include "game/player/WeaponManagerScript.h"

#include <functional>
#include <string>
#include <utility>

namespace dt {

namespace {

// A condition list must cover its object list, and each NumberOfItems entry needs its count.
void checkConditions(std::vector<std::pair<std::string, std::string>>& out, std::size_t objects,
                     const std::vector<PickupItemScript::After>& modes, const char* modeField,
                     std::size_t counts, const char* objectField, const char* countField)
{
    // A list longer than its objects passes, since the surplus conditions are not read. With 3
    // objects and 2 conditions the message says 3 entries, has 2.
    if (modes.size() < objects)
        out.emplace_back(modeField, "needs a condition for each of the " + std::to_string(objects) + " entries of " +
                                        objectField + ", has " + std::to_string(modes.size()));
    // Counts are matched by position, not by how many conditions use them. For the conditions
    // ThisItemPicked, NumberOfItems and a single count, position 1 is reported, so the first entry
    // needs a filler count. Stopping at the shorter list keeps the index valid after the report
    // above.
    for (std::size_t i = 0; i < modes.size() && i < objects; ++i)
        if (modes[i] == PickupItemScript::After::NumberOfItems && i >= counts)
            out.emplace_back(countField, "needs a count at position " + std::to_string(i) + " for the NumberOfItems condition of " +
                                             modeField);
}

} // namespace

void PickupItemScript::describe(TypeBuilder<PickupItemScript>& t)
{
    t.summary("A pickup point: shows interactButton while the \"Player\" stands in its volume and tells a driver "
              "\"Get Out Of The Car\". Its button runs one action: CollectItemPicked (counts an item; the count "
              "conditions show, enable and hide objects and may advance the arrows), HealthPackPicked, "
              "WeaponPicked, or the switches InteractButtonClicked1 to 5.");
    t.field("gameManager", &PickupItemScript::gameManager);
    t.field("interactButton", &PickupItemScript::interactButton);
    t.field("activateObjects", &PickupItemScript::activateObjects);
    t.field("deactivateObjects", &PickupItemScript::deactivateObjects);
    t.field("changeplayerText", &PickupItemScript::changeplayerText);
    t.field("instantiateObject", &PickupItemScript::instantiateObject);
    t.field("instantiateAfter", &PickupItemScript::instantiateAfter);
    t.field("numberOfItems1", &PickupItemScript::numberOfItems1);
    t.field("enableObject", &PickupItemScript::enableObject);
    t.field("enableAfter", &PickupItemScript::enableAfter);
    t.field("numberOfItems2", &PickupItemScript::numberOfItems2);
    t.field("updateArrow", &PickupItemScript::updateArrow);
    t.field("updateAfter", &PickupItemScript::updateAfter);
    t.field("numberOfItems3", &PickupItemScript::numberOfItems3);
    t.field("disableobject", &PickupItemScript::disableobject);
    t.field("disableAfter", &PickupItemScript::disableAfter);
    t.field("numberOfItems4", &PickupItemScript::numberOfItems4);
    t.field("getout", &PickupItemScript::getout);
    t.op("CollectItemPicked", &PickupItemScript::CollectItemPicked);
    t.op("InteractButtonClicked1", &PickupItemScript::InteractButtonClicked1);
    t.op("InteractButtonClicked2", &PickupItemScript::InteractButtonClicked2);
    t.op("InteractButtonClicked3", &PickupItemScript::InteractButtonClicked3);
    t.op("InteractButtonClicked4", &PickupItemScript::InteractButtonClicked4);
    t.op("InteractButtonClicked5", &PickupItemScript::InteractButtonClicked5);
    t.op("HealthPackPicked", &PickupItemScript::HealthPackPicked);
    t.op("WeaponPicked", &PickupItemScript::WeaponPicked);
    // Checks the three lists whose conditions are matched by position. The arrow has a single
    // condition with a single count, so no lengths can disagree there.
    t.validate([](const PickupItemScript& c) {
        std::vector<std::pair<std::string, std::string>> out;
        checkConditions(out, c.instantiateObject.size(), c.instantiateAfter, "instantiateAfter", c.numberOfItems1.size(),
                        "instantiateObject", "numberOfItems1");
        checkConditions(out, c.enableObject.size(), c.enableAfter, "enableAfter", c.numberOfItems2.size(), "enableObject",
                        "numberOfItems2");
        checkConditions(out, c.disableobject.size(), c.disableAfter, "disableAfter", c.numberOfItems4.size(),
                        "disableobject", "numberOfItems4");
        return out;
    });
}

bool PickupItemScript::ended() const
{
    // A pickup without a game manager counts as not ended, so its actions still run.
    const GameManager* gm = gameManager.get();
    return gm && gm->ended;
}

bool PickupItemScript::holds(After mode, int count) const
{
    const GameManager* gm = gameManager.get();
    // Without a game manager there is no count to compare; only the unconditional entry holds.
    if (!gm) return mode == After::ThisItemPicked;
    // The enum's numeric values (-1, 0, 1) are what the shared condition test receives, so
    // renumbering After would change which condition is tested.
    return countConditionHolds(static_cast<int>(mode), count, gm->itemsCollected, gm->totalItemsToCollect);
}

void PickupItemScript::toggleObjects()
{
    // Activation comes first, so an object named in both lists ends up inactive.
    setAllActive(activateObjects, true);
    setAllActive(deactivateObjects, false);
}

void PickupItemScript::arrowStep()
{
    if (!updateArrow || !holds(updateAfter, numberOfItems3)) return;
    GameManager* gm = gameManager.get();
    // This test is still needed after holds(), which returns true without a manager when the
    // condition is ThisItemPicked.
    if (!gm) return;
    if (LookAt* arrow = gm->arrow.get()) arrow->IncrementTarget();
    if (LookAt2D* arrow2D = gm->arrow2D.get()) arrow2D->IncrementTarget();
}

void PickupItemScript::hideButton()
{
    if (GameObject* button = interactButton.get()) button->setActive(false);
}

void PickupItemScript::startLevelComplete(float delay)
{
    requestLevelEnd(gameManager.get(), routines::kLevelComplete, delay, levelend::Requester::PickupInteract);
}

void PickupItemScript::forEachHolding(const std::vector<Ref<GameObject>>& objects, const std::vector<After>& modes,
                                      const std::vector<int>& counts, const std::function<void(GameObject&)>& fire) const
{
    // Lists shorter than their object list are refused at load; one made by code stops where it ends.
    for (std::size_t i = 0; i < objects.size() && i < modes.size(); ++i) {
        // A NumberOfItems entry without a count is skipped instead of being compared with 0. The
        // other conditions may lack a count, and 0 is passed for them below.
        if (modes[i] == After::NumberOfItems && i >= counts.size()) continue;
        if (!holds(modes[i], i < counts.size() ? counts[i] : 0)) continue;
        if (GameObject* o = objects[i].get()) fire(*o);
    }
}

// Collects the item and then applies what depends on the count. Nothing here tests whether the
// level has ended, and the count goes up by one on each call.
void PickupItemScript::CollectItemPicked()
{
    toggleObjects();
    GameManager* gm = gameManager.get();
    // Must precede the follow-ups: with 2 items collected before, this pickup makes it 3, and an
    // entry asking for 3 is judged against 3 and not 2.
    if (gm) ++gm->itemsCollected;
    const Vec3 own = transform().localPosition;
    forEachHolding(instantiateObject, instantiateAfter, numberOfItems1, [&](GameObject& o) {
        // The object is moved before it is switched on, so it first appears in place. A pickup at
        // local height 2 puts it at 3; both positions are local, so this is directly above the
        // pickup only when the two share a parent space.
        o.transform().localPosition = Vec3(own.x, own.y + kInstantiateRise, own.z);
        o.setActive(true);
    });
    forEachHolding(enableObject, enableAfter, numberOfItems2, [](GameObject& o) { o.setActive(true); });
    arrowStep();
    // Runs after the enabling pass, so an object whose conditions hold in both lists ends up
    // disabled.
    forEachHolding(disableobject, disableAfter, numberOfItems4, [](GameObject& o) { o.setActive(false); });
    // Hidden explicitly, without relying on onTriggerExit for a pickup that is about to be
    // switched off.
    hideButton();
    gameObject().setActive(false);
}

void PickupItemScript::InteractButtonClicked1()
{
    toggleObjects();
    hideButton();
    gameObject().setActive(false);
}

void PickupItemScript::InteractButtonClicked2()
{
    // The button goes away even when the level has ended, but the pickup stays active, so a later
    // onTriggerStay can bring the button back.
    hideButton();
    if (ended()) return;
    if (auto* audio = gameObject().getComponent<AudioSource>()) audio->Play();
    toggleObjects();
}

void PickupItemScript::InteractButtonClicked3()
{
    // When the pickup's volume is this box, disabling it stops onTriggerStay from showing the
    // button again. The object itself must stay active for its animation and sound.
    if (auto* box = gameObject().getComponent<BoxCollider>()) box->setEnabled(false);
    hideButton();
    toggleObjects();
    if (auto* animation = gameObject().getComponent<Animation>()) animation->play();
    if (auto* audio = gameObject().getComponent<AudioSource>()) audio->Play();
}

void PickupItemScript::InteractButtonClicked4()
{
    // A level that is already over gets no further completion request, and the pickup then stays
    // as it is.
    if (ended()) return;
    startLevelComplete(levelend::kDelayPickupInteract4);
    gameObject().setActive(false);
}

// Unlike the fourth switch, this one has its own delay and leaves the pickup active.
void PickupItemScript::InteractButtonClicked5()
{
    if (ended()) return;
    startLevelComplete(levelend::kDelayPickupInteract5);
}

void PickupItemScript::HealthPackPicked()
{
    if (ended()) return;
    // Refills to the player's own maximum. HealthManager::lateUpdate reports only a fall, so the
    // refill does not show as a blow. The pack is used up even when no health component is
    // reached.
    if (GameManager* gm = gameManager.get())
        if (GameObject* player = gm->player.get())
            if (auto* health = player->getComponent<HealthManager>()) health->health = health->maxHealth;
    hideButton();
    gameObject().setActive(false);
}

void PickupItemScript::WeaponPicked()
{
    toggleObjects();
    // The weapon component already sits on the controller and is merely enabled. The item count is
    // untouched, so arrowStep() below judges the count as it stands.
    if (GameObject* controller = app().find(names::kThirdPersonController))
        if (auto* weapons = controller->getComponent<WeaponManagerScript>()) weapons->setEnabled(true);
    arrowStep();
    hideButton();
    gameObject().setActive(false);
}

void PickupItemScript::onTriggerEnter(Collider& other)
{
    // Answers only to the car's tag, while the button answers to the player's, so driving in shows
    // the text but not the button.
    if (!other.gameObject().compareTag(tags::kPlayerCar)) return;
    if (Text* label = getout.get()) {
        label->gameObject().setActive(true);
        label->text = std::string(kGetOutText);
    }
}

// Repeating the claim while the player stays inside restores the button if another pickup sharing
// it has just hidden it. With overlapping volumes, the pickup called last is the one served.
void PickupItemScript::onTriggerStay(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    GameObject* button = interactButton.get();
    if (!button) return;
    // Set before the button appears, so a press cannot reach the previously served pickup. A
    // button without this script is shown all the same.
    if (auto* serving = button->getComponent<PickupItemButtonScript>()) serving->pickupItem = this;
    button->setActive(true);
}

void PickupItemScript::onTriggerExit(Collider& other)
{
    // Only the button is hidden; pickupItem keeps its value until another pickup claims the
    // button.
    if (other.gameObject().compareTag(tags::kPlayer)) hideButton();
}

void PickupItemButtonScript::describe(TypeBuilder<PickupItemButtonScript>& t)
{
    t.summary("An interact button shared by pickups: PickupItemButtonPressed collects the item of the pickup the "
              "player stands in (pickupItem, set by that pickup).");
    t.field("pickupItem", &PickupItemButtonScript::pickupItem);
    t.op("PickupItemButtonPressed", &PickupItemButtonScript::PickupItemButtonPressed);
}

void PickupItemButtonScript::PickupItemButtonPressed()
{
    // The shared button leads to collecting and to none of the other actions; without a pickup the
    // press does nothing.
    if (PickupItemScript* pickup = pickupItem.get()) pickup->CollectItemPicked();
}

} // namespace dt
