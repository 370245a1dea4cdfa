#pragma once

#include "engine/Component.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

namespace dt {

class GameManager;
class Text;

// A pickup point: a trigger volume whose interact button shows while the player stands inside.
// The scene binds the button to one of the actions: collecting an item (counted in the game
// manager, and the count may switch objects and advance the waypoint arrows), a health pack, a
// weapon, or one of the interactive switches.
class PickupItemScript : public Component {
public:
    static constexpr std::string_view kTypeName = "PickupItemScript";
    static void describe(TypeBuilder<PickupItemScript>& t);

    // When a follow-up of a collection happens, by the game manager's count of items collected.
    enum class After { AllItemsPicked = -1, ThisItemPicked = 0, NumberOfItems = 1 };

    static constexpr std::string_view kGetOutText = "Get Out Of The Car";
    // A collection shows its instantiateObject entries this far above the pickup.
    static constexpr float kInstantiateRise = 1.0f;

    Ref<GameManager> gameManager;
    Ref<GameObject> interactButton;
    std::vector<Ref<GameObject>> activateObjects;
    std::vector<Ref<GameObject>> deactivateObjects;
    Ref<GameObject> changeplayerText;
    std::vector<Ref<GameObject>> instantiateObject;
    std::vector<After> instantiateAfter;
    std::vector<int> numberOfItems1;
    std::vector<Ref<GameObject>> enableObject;
    std::vector<After> enableAfter;
    std::vector<int> numberOfItems2;
    bool updateArrow = false;
    After updateAfter = After::ThisItemPicked;
    int numberOfItems3 = 0;
    std::vector<Ref<GameObject>> disableobject;
    std::vector<After> disableAfter;
    std::vector<int> numberOfItems4;
    Ref<Text> getout;

    void CollectItemPicked();
    void InteractButtonClicked1();
    void InteractButtonClicked2();
    void InteractButtonClicked3();
    void InteractButtonClicked4();
    void InteractButtonClicked5();
    void HealthPackPicked();
    void WeaponPicked();

    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    bool ended() const;
    // Whether a condition holds for the count of items collected so far.
    bool holds(After mode, int count) const;
    // Runs `fire` on each entry of a follow-up list whose condition (same position) holds.
    void forEachHolding(const std::vector<Ref<GameObject>>& objects, const std::vector<After>& modes,
                        const std::vector<int>& counts, const std::function<void(GameObject&)>& fire) const;
    void toggleObjects();
    void arrowStep();
    void hideButton();
    void startLevelComplete(float delay);
};

inline constexpr std::array<EnumName<PickupItemScript::After>, 3> enumNames(PickupItemScript::After)
{
    using E = PickupItemScript::After;
    return {{{E::AllItemsPicked, "AllItemsPicked"}, {E::ThisItemPicked, "ThisItemPicked"}, {E::NumberOfItems, "NumberOfItems"}}};
}

// An interact button shared by pickups: it serves the pickup the player stands in.
class PickupItemButtonScript : public Component {
public:
    static constexpr std::string_view kTypeName = "PickupItemButtonScript";
    static void describe(TypeBuilder<PickupItemButtonScript>& t);

    Ref<PickupItemScript> pickupItem;

    void PickupItemButtonPressed();
};

} // namespace dt
