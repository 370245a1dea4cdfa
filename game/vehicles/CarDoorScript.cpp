/*
 * Passes the player and a companion from walking to riding through trigger volumes at the car
 * doors. A driver-door volume shows a shared button and leaves its own object in that button, so a
 * later press finds its way back to the door that was entered last. The press then runs EnterCar,
 * which changes the UI, the enemies and the player in that order. The passenger door needs no
 * button and boards the companion on contact.
 */
#include "game/vehicles/CarDoorScript.h"

#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Tags.h"
#include "game/level/GameManager.h"
#include "game/level/UIController.h"

namespace dt {

void CarDoorScript::describe(TypeBuilder<CarDoorScript>& t)
{
    t.summary("The driver-door trigger of a car: the \"Player\" entering shows interactButton (and writes this door "
              "into its CarDoorButtonScript), leaving hides it; EnterCar hands the car to the UI controller, widens "
              "the enemies' capsules to 1.23, switches to driving and takes the player along, inactive.");
    t.field("gameManager", &CarDoorScript::gameManager);
    t.field("interactButton", &CarDoorScript::interactButton);
    t.field("car", &CarDoorScript::car);
    t.op("EnterCar", &CarDoorScript::EnterCar);
}

void CarDoorScript::onTriggerEnter(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    GameObject* button = interactButton.get();
    if (!button) return;
    // The door registers itself before the button appears, so a press can't reach a door left over
    // from an earlier car. With two doors sharing one button, the later entry wins.
    if (auto* b = button->getComponent<CarDoorButtonScript>()) b->carDoor = &gameObject();
    button->setActive(true);
}

void CarDoorScript::onTriggerExit(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    if (GameObject* button = interactButton.get()) button->setActive(false);
}

void CarDoorScript::EnterCar()
{
    GameManager* gm = gameManager.get();
    if (!gm) return;
    if (UIController* ui = gm->UIController.get()) {
        // The controller gets the car before either of its calls runs, so whatever they read from
        // this field is the new car.
        ui->car = car;
        ui->maptransformChange();
    }
    gm->CapsuleCchange(kDrivingEnemyRadius);
    if (UIController* ui = gm->UIController.get()) ui->EnableCar();
    GameObject* player = gm->player.get();
    GameObject* c = car.get();
    if (player && c) {
        // Kept where it sat relative to the car, so that it gets out at the same door.
        player->transform().setParent(c, true);
        // Parenting comes before deactivation, and the inactive player then travels with the car
        // as its child.
        player->setActive(false);
    }
}

void CarDoorButtonScript::describe(TypeBuilder<CarDoorButtonScript>& t)
{
    t.summary("The enter-car button: EnterCarButtonPressed calls EnterCar on the CarDoorScript of carDoor, the door "
              "volume that showed the button last.");
    t.field("carDoor", &CarDoorButtonScript::carDoor);
    t.op("EnterCarButtonPressed", &CarDoorButtonScript::EnterCarButtonPressed);
}

void CarDoorButtonScript::EnterCarButtonPressed()
{
    // Both lookups may come up empty, when no door has registered or its object has no
    // CarDoorScript; the press then does nothing.
    if (GameObject* door = carDoor.get())
        if (auto* d = door->getComponent<CarDoorScript>()) d->EnterCar();
}

void PassengerDoorScript::describe(TypeBuilder<PassengerDoorScript>& t)
{
    t.summary("The passenger-door trigger of a car: an \"OtherPlayer\" (the companion) entering becomes a child of "
              "car and goes inactive; nothing brings it out again.");
    t.field("car", &PassengerDoorScript::car);
}

void PassengerDoorScript::onTriggerEnter(Collider& other)
{
    GameObject& passenger = other.gameObject();
    if (!passenger.compareTag(tags::kOtherPlayer)) return;
    // Without a car there is nothing to ride in, so the companion stays active and where it is.
    GameObject* c = car.get();
    if (!c) return;
    passenger.transform().setParent(c, true);
    passenger.setActive(false);
}

} // namespace dt
