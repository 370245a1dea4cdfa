#pragma once

#include "engine/Component.h"

#include <array>
#include <string_view>

namespace dt {

class CharacterMover;
class PlayerScript;

enum class WeaponState { Sword = 0, Bow = 1, Rifle = 2, Pistol = 3 };
inline constexpr std::array<EnumName<WeaponState>, 4> enumNames(WeaponState)
{
    return {{{WeaponState::Sword, "Sword"},
             {WeaponState::Bow, "Bow"},
             {WeaponState::Rifle, "Rifle"},
             {WeaponState::Pistol, "Pistol"}}};
}

// The weapon models of the hero: for each weapon the object in the hand and the one in the holster.
// Any of them may be absent. The rifle and pistol hands carry the firearm components.
struct Weapons {
    static constexpr const char* kRecordName = "Weapons";
    static void describeRecord(RecordBuilder<Weapons>& b);

    Ref<GameObject> sword_Hand;
    Ref<GameObject> sword_Holster;
    Ref<GameObject> bow_Hand;
    Ref<GameObject> bow_Holster;
    Ref<GameObject> bow_Quiver;
    Ref<GameObject> rifle_Hand;
    Ref<GameObject> rifle_Holster;
    Ref<GameObject> pistol_Hand;
    Ref<GameObject> pistol_Holster;
};

// The hero's third-person action controller, driven by two sticks: the move stick ("Horizontal",
// "Vertical") walks the character through its mover, relative to where the look stick
// ("LookHorizontal", "LookVertical") points the view. It holds the weapon in use and the weapon
// models, and connects its firearms to the game's guns: a rifle shot also alerts the level's
// waiting enemies.
class HeroController : public Component {
public:
    static constexpr std::string_view kTypeName = "HeroController";
    static void describe(TypeBuilder<HeroController>& t);

    static constexpr std::string_view kLookHorizontal = "LookHorizontal";
    static constexpr std::string_view kLookVertical = "LookVertical";
    static constexpr std::string_view kAttackButton = "Attack";

    Ref<PlayerScript> playerScript;
    WeaponState weaponState = WeaponState::Sword;
    Weapons weapons;
    bool doAtk1Down = false;   // the primary attack was pressed in this frame
    bool doAtk1 = false;       // the primary attack is held
    bool ismove = true;        // false: the move stick is ignored
    Ref<GameObject> cameraPivot;   // the view the look stick turns; optional
    float lookSpeed = 120;         // degrees a second at full stick
    float minPitch = -30;          // degrees; negative looks up
    float maxPitch = 60;
    float lookYaw = 0;             // degrees; the heading the move stick is relative to (the
                                   // character's own at the first frame)
    float lookPitch = 10;
    Vec3 m_Move{0.0f};

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    void Fire();
    void SwitchToRifle();
    void SwitchToPistol();
    void SetFireFalse();
    // The HUD attack button's press and release.
    void AttackDown();
    void AttackUp();

private:
    void showModels(bool rifleHand, bool rifleHolster, bool pistolHand, bool pistolHolster);

    Ref<CharacterMover> mover_;
    bool jump_ = false;        // a press latched until the next physics step
    bool stickAttack_ = false; // the held attack came from the joystick button
};

} // namespace dt
