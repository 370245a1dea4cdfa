#include "game/puzzles/Lightmanagescript.h"

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "game/core/Routines.h"

namespace dt {

namespace {
void invert(GameObject& o, int times)
{
    // Starting from off, five inversions run on, off, on, off, on, so the light ends on; an even
    // count would leave it unchanged.
    for (int i = 0; i < times; ++i) o.setActive(!o.activeSelf());
}
} // namespace

void Lightmanagescript::describe(TypeBuilder<Lightmanagescript>& t)
{
    t.summary("A warning-light pair with a siren: from its first frame (light2 off) ToggleLight runs every 0.3 s "
              "(scaled) while its object is active, starting over when it comes back; with show on the lights alternate and the siren plays, with show off both lights are "
              "off and the siren stops. Sirenshow inverts show.");
    t.field("light1", &Lightmanagescript::light1);
    t.field("light2", &Lightmanagescript::light2);
    t.field("show", &Lightmanagescript::show);
    t.field("siren", &Lightmanagescript::siren);
    t.op("Sirenshow", &Lightmanagescript::Sirenshow);
    t.op(std::string(routines::kToggleLight), &Lightmanagescript::ToggleLight);
}

void Lightmanagescript::startSteps()
{
    invokeRepeating(std::string(routines::kToggleLight), routines::kToggleLightFirstDelay,
                    routines::kToggleLightPeriod);
}

void Lightmanagescript::start()
{
    if (GameObject* l2 = light2.get()) l2->setActive(false);
    startSteps();
}

// The steps run while the rig's object is active: they stop with it and start over, from the
// lights as they are, when it comes back. Disabling the component alone leaves them running.
void Lightmanagescript::onEnable()
{
    if (started() && !isInvoking(routines::kToggleLight)) startSteps();
}

void Lightmanagescript::onDisable()
{
    if (!gameObject().activeInHierarchy()) cancelInvoke(routines::kToggleLight);
}

void Lightmanagescript::Sirenshow() { show = !show; }

void Lightmanagescript::ToggleLight()
{
    // A rig disabled when its object went inactive heard nothing of it; it starts over when it is
    // enabled again on an active object.
    if (!gameObject().activeInHierarchy()) {
        cancelInvoke(routines::kToggleLight);
        return;
    }
    GameObject* l1 = light1.get();
    GameObject* l2 = light2.get();
    AudioSource* sound = siren.get();
    if (!show) {
        if (l1) l1->setActive(false);
        if (l2) l2->setActive(false);
        if (sound) sound->Stop();
        return;
    }
    if (sound && !sound->isPlaying()) sound->Play();
    if (l1 && l1->activeSelf()) {
        l1->setActive(false);
        if (l2) invert(*l2, kInversionsPerStep);
    } else {
        if (l2) l2->setActive(false);
        if (l1) invert(*l1, kInversionsPerStep);
    }
}

} // namespace dt
