/*
 * Supplies the sound and flash of a gunshot and the timer that ends the flash. playShotEffects
 * activates the flash object, whose MuzzleFlash notes the time in onEnable and deactivates it from
 * update, so the firing code needs no timer of its own.
 */
#include "game/player/WeaponScript.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"

#include <cmath>

namespace dt {

namespace {

std::vector<std::pair<std::string, std::string>> validateFlash(const MuzzleFlash& f)
{
    // An infinite or NaN showFor would make the comparison in update false for ever and leave the
    // flash on.
    if (!(std::isfinite(f.showFor) && f.showFor >= 0)) return {{"showFor", "must be a number of seconds, 0 or more"}};
    return {};
}

} // namespace

void playShotEffects(GameObject& soundSource, const ClipRef& clip, GameObject* flash)
{
    // Sound and flash are independent: a missing source or clip doesn't hold back the flash.
    if (auto* source = soundSource.getComponent<AudioSource>(); source && clip) source->PlayOneShot(clip);
    if (flash) flash->setActive(true);
}

void WeaponScript::describe(TypeBuilder<WeaponScript>& t)
{
    t.summary("A gun of a WeaponManagerScript: damage per shot; Fire plays fireSound as a one-shot on this object's "
              "audio source and shows muzzleFlash.");
    t.field("damage", &WeaponScript::damage);
    t.field("fireSound", &WeaponScript::fireSound);
    t.field("muzzleFlash", &WeaponScript::muzzleFlash);
    t.op("Fire", &WeaponScript::Fire);
}

void WeaponScript::Fire() { playShotEffects(gameObject(), fireSound, muzzleFlash.get()); }

void MuzzleFlash::describe(TypeBuilder<MuzzleFlash>& t)
{
    t.summary("On a muzzle-flash object: hides the object again showFor seconds of scaled time after each time it is "
              "shown.");
    t.field("showFor", &MuzzleFlash::showFor);
    t.validate(&validateFlash);
}

void MuzzleFlash::onEnable() { shownAt_ = app().time().time(); }

void MuzzleFlash::update()
{
    // With showFor at 0, the first update after showing hides the object.
    if (app().time().time() - shownAt_ >= showFor) gameObject().setActive(false);
}

} // namespace dt
