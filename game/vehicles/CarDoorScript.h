#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class GameManager;

// The trigger volume at a car's driver door: the player walking in shows the enter-car button,
// walking out hides it, and EnterCar puts the player behind the wheel.
class CarDoorScript : public Component {
public:
    static constexpr std::string_view kTypeName = "CarDoorScript";
    static void describe(TypeBuilder<CarDoorScript>& t);

    // Capsule radius of the enemies while the player drives: wide triggers the car's rules can see.
    static constexpr float kDrivingEnemyRadius = 1.23f;

    Ref<GameManager> gameManager;
    Ref<GameObject> interactButton;
    Ref<GameObject> car;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    void EnterCar();
};

// The on-screen enter-car button; `carDoor` is the door volume that showed it last.
class CarDoorButtonScript : public Component {
public:
    static constexpr std::string_view kTypeName = "CarDoorButtonScript";
    static void describe(TypeBuilder<CarDoorButtonScript>& t);

    Ref<GameObject> carDoor;

    void EnterCarButtonPressed();
};

// The trigger volume at a car's passenger door: the companion walking in boards the car for good.
class PassengerDoorScript : public Component {
public:
    static constexpr std::string_view kTypeName = "PassengerDoorScript";
    static void describe(TypeBuilder<PassengerDoorScript>& t);

    Ref<GameObject> car;

    void onTriggerEnter(Collider& other) override;
};

} // namespace dt
