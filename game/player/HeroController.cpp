/*
 * Turns stick and button input into movement, view angles and gunfire. update() samples the input
 * each frame, latching a jump and turning the view; fixedUpdate() spends that jump and walks along
 * the current yaw; lateUpdate() passes the angles to the pivot and ends the one-frame attack
 * press. Fire() does not read the attack flags: it picks the gun by weaponState, which the two
 * Switch methods set together with the drawn models.
 */
#include "game/player/HeroController.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/physics/CharacterMover.h"
#include "game/core/Tags.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerScript.h"
#include "game/player/PlayerWeaponScript.h"

#include <algorithm>
#include <cmath>

namespace dt {

void Weapons::describeRecord(RecordBuilder<Weapons>& b)
{
    b.field("sword_Hand", &Weapons::sword_Hand);
    b.field("sword_Holster", &Weapons::sword_Holster);
    b.field("bow_Hand", &Weapons::bow_Hand);
    b.field("bow_Holster", &Weapons::bow_Holster);
    b.field("bow_Quiver", &Weapons::bow_Quiver);
    b.field("rifle_Hand", &Weapons::rifle_Hand);
    b.field("rifle_Holster", &Weapons::rifle_Holster);
    b.field("pistol_Hand", &Weapons::pistol_Hand);
    b.field("pistol_Holster", &Weapons::pistol_Holster);
}

void HeroController::describe(TypeBuilder<HeroController>& t)
{
    t.summary("The hero's two-stick third-person controller: the joystick axes \"Horizontal\"/\"Vertical\" walk the "
              "character through its mover (only while it is tagged \"Player\"), relative to the heading that "
              "\"LookHorizontal\"/\"LookVertical\" turn (and cameraPivot shows); \"Jump\" jumps, \"Attack\" or "
              "AttackDown/AttackUp drive the primary attack. Fire shoots the rifle (after alerting the level's "
              "waiting enemies) or the pistol of the weapon set; SwitchToRifle/SwitchToPistol select a gun and "
              "draw only its holster model; SetFireFalse ends a held attack.");
    t.field("playerScript", &HeroController::playerScript);
    t.field("weaponState", &HeroController::weaponState);
    t.field("weapons", &HeroController::weapons);
    t.field("doAtk1Down", &HeroController::doAtk1Down);
    t.field("doAtk1", &HeroController::doAtk1);
    t.field("ismove", &HeroController::ismove);
    t.field("cameraPivot", &HeroController::cameraPivot);
    t.field("lookSpeed", &HeroController::lookSpeed);
    t.field("minPitch", &HeroController::minPitch);
    t.field("maxPitch", &HeroController::maxPitch);
    t.field("lookYaw", &HeroController::lookYaw);
    t.field("lookPitch", &HeroController::lookPitch);
    t.field("m_Move", &HeroController::m_Move);
    t.op("Fire", &HeroController::Fire);
    t.op("SwitchToRifle", &HeroController::SwitchToRifle);
    t.op("SwitchToPistol", &HeroController::SwitchToPistol);
    t.op("SetFireFalse", &HeroController::SetFireFalse);
    t.op("AttackDown", &HeroController::AttackDown);
    t.op("AttackUp", &HeroController::AttackUp);
    t.validate([](const HeroController& c) {
        std::vector<std::pair<std::string, std::string>> out;
        if (!std::isfinite(c.lookSpeed) || c.lookSpeed < 0) out.push_back({"lookSpeed", "must be 0 or more"});
        // Written as a negated comparison so that a NaN limit is reported too. std::clamp needs
        // the lower limit not to exceed the upper one.
        if (!(c.minPitch <= c.maxPitch)) out.push_back({"minPitch", "must not be above maxPitch"});
        return out;
    });
}

void HeroController::start()
{
    mover_ = gameObject().getComponent<CharacterMover>();
    lookYaw = transform().eulerAngles().y;
    // Brings a pitch set outside the limits into range before it is first used: 80 becomes 60 with
    // the default limits.
    lookPitch = std::clamp(lookPitch, minPitch, maxPitch);
}

void HeroController::update()
{
    Input& in = app().input();
    // Several frames can pass before the next physics step, so a press already latched must not be
    // overwritten by a later frame without one.
    if (!jump_) jump_ = in.joystickButtonDown("Jump");
    if (in.joystickButtonDown(kAttackButton)) {
        AttackDown();
        // Remembers that the joystick began this attack. Without it, the idle joystick button
        // would end an attack held on the HUD button in the next frame.
        stickAttack_ = true;
    } else if (stickAttack_ && !in.joystickButton(kAttackButton)) {
        AttackUp();
    }

    // The look stick turns the view at lookSpeed, in scaled time: a paused game does not look round.
    const float dt = app().time().deltaTime();
    // The remainder keeps the yaw within -180 to 180, so it does not grow as the player keeps
    // turning. At 120 degrees a second, a full stick for 0.02 s adds 2.4: 179 becomes 181.4 and
    // wraps to -178.6.
    lookYaw = std::remainder(lookYaw + in.joystickAxis(kLookHorizontal) * lookSpeed * dt, 360.0f);
    // Subtracted because negative pitch looks up; the pitch stops at its limits instead of
    // wrapping.
    lookPitch = std::clamp(lookPitch - in.joystickAxis(kLookVertical) * lookSpeed * dt, minPitch, maxPitch);
}

void HeroController::fixedUpdate()
{
    // A team-mate who is not under control is walked by its navigation follower, not by the sticks.
    if (!gameObject().compareTag(tags::kPlayer)) return;
    Input& in = app().input();
    float h = 0, v = 0;
    if (ismove) {
        h = in.joystickAxis("Horizontal");
        v = in.joystickAxis("Vertical");
    }
    // Only the yaw enters the heading, so looking up or down neither tilts nor slows the walk.
    const Quat heading = quatFromEuler(Vec3(0, lookYaw, 0));
    m_Move = v * forwardOf(heading) + h * rightOf(heading);
    // A diagonal stick is no faster than a straight one.
    const float len = glm::length(m_Move);
    // A stick at (1, 1) has length 1.41 and is scaled to about (0.71, 0.71). Shorter vectors stay
    // as they are, so a half-pushed stick still gives half the input, and a zero vector is never
    // divided.
    if (len > 1) m_Move /= len;
    // Called even with ismove off: the direction is then zero, but a latched jump still goes
    // through.
    if (CharacterMover* mover = mover_.get()) mover->move(m_Move, in.getKey("C"), jump_);
    // Cleared once handed over, or one press would ask for a jump at each physics step.
    jump_ = false;
}

void HeroController::lateUpdate()
{
    if (GameObject* pivot = cameraPivot.get()) pivot->transform().setRotation(quatFromEuler(Vec3(lookPitch, lookYaw, 0)));
    // A press lasts one frame.
    doAtk1Down = false;
}

void HeroController::Fire()
{
    // A hand that is empty or has no PlayerWeaponScript simply does not fire.
    auto fireFrom = [](const Ref<GameObject>& hand) {
        if (GameObject* o = hand.get())
            if (auto* gun = o->getComponent<PlayerWeaponScript>()) gun->Fire();
    };
    switch (weaponState) {
    case WeaponState::Rifle:
        // Only the first alert of a level sends the enemies; the game manager keeps that latch.
        if (PlayerScript* ps = playerScript.get())
            if (GameManager* gm = ps->gameManager.get()) gm->AlertEnemies();
        fireFrom(weapons.rifle_Hand);
        break;
    case WeaponState::Pistol:
        fireFrom(weapons.pistol_Hand);
        break;
    // Sword and bow have no firearm, so Fire() does nothing for them.
    default:
        break;
    }
}

void HeroController::SwitchToRifle()
{
    weaponState = WeaponState::Rifle;
    // The flags run rifle hand, rifle holster, pistol hand, pistol holster. Sword and bow models
    // are not touched.
    showModels(false, true, false, false);
}

void HeroController::SwitchToPistol()
{
    weaponState = WeaponState::Pistol;
    showModels(false, false, false, true);
}

// Unlike AttackUp() this also drops a press made in this frame. A joystick button still held does
// not restart the attack; it has to be pressed again.
void HeroController::SetFireFalse()
{
    doAtk1Down = false;
    doAtk1 = false;
    stickAttack_ = false;
}

void HeroController::AttackDown()
{
    doAtk1Down = true;
    doAtk1 = true;
}

// Leaves doAtk1Down set, so a press and release within one frame still counts as a press until
// lateUpdate().
void HeroController::AttackUp()
{
    doAtk1 = false;
    stickAttack_ = false;
}

void HeroController::showModels(bool rifleHand, bool rifleHolster, bool pistolHand, bool pistolHolster)
{
    // Only drawing changes: the hands stay active so that their guns keep working.
    auto draw = [](const Ref<GameObject>& model, bool on) {
        if (GameObject* o = model.get())
            if (auto* r = o->getComponent<Renderer>()) r->setEnabled(on);
    };
    draw(weapons.rifle_Hand, rifleHand);
    draw(weapons.rifle_Holster, rifleHolster);
    draw(weapons.pistol_Hand, pistolHand);
    draw(weapons.pistol_Holster, pistolHolster);
}

} // namespace dt
