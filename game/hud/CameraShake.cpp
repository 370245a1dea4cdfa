/*
 * Offsets an object in x and y from a remembered world position, using four noise sources. The
 * templates hold the code once for two component types that share field names but no base class of
 * their own. startShake has to run before shakeOnce, because it fills in the centre and the noise
 * sources.
 */
#include "game/hud/CameraShake.h"

#include "engine/App.h"
#include "engine/GameObject.h"

namespace dt {

namespace {

template <class Shake>
void describeShake(TypeBuilder<Shake>& t)
{
    t.field("myTransform", &Shake::myTransform);
    t.field("initPos", &Shake::initPos);
    t.field("bigRadius", &Shake::bigRadius);
    t.field("bigSpeed", &Shake::bigSpeed);
    t.field("smallRadius", &Shake::smallRadius);
    t.field("smallSpeed", &Shake::smallSpeed);
    // CameraShake has no shake member, so the requires test drops this line for it and keeps it
    // for CameraShakeManual.
    if constexpr (requires { &Shake::shake; }) t.field("shake", &Shake::shake);
    t.field("noiseBigX", &Shake::noiseBigX);
    t.field("noiseBigY", &Shake::noiseBigY);
    t.field("noiseSmallX", &Shake::noiseSmallX);
    t.field("noiseSmallY", &Shake::noiseSmallY);
}

template <class Shake>
void startShake(Shake& s)
{
    // Values a scene stored for the object, the centre and the noise sources are replaced here at
    // the first frame.
    s.myTransform = &s.gameObject();
    s.initPos = s.transform().position();
    Random& random = s.app().random();
    // Each source draws its own random start, so the axes do not move in step. The order of the
    // draws decides which start each source gets from a given seed.
    s.noiseBigX = Noise(random, s.bigSpeed);
    s.noiseBigY = Noise(random, s.bigSpeed);
    s.noiseSmallX = Noise(random, s.smallSpeed);
    s.noiseSmallY = Noise(random, s.smallSpeed);
}

template <class Shake>
void shakeOnce(Shake& s)
{
    GameObject* moved = s.myTransform.get();
    if (!moved) return;
    const float dt = s.app().time().deltaTime();
    // One step of each noise, in a fixed order (operands of + are unsequenced).
    const float bigX = s.noiseBigX.Update(dt);
    const float bigY = s.noiseBigY.Update(dt);
    const float smallX = s.noiseSmallX.Update(dt);
    const float smallY = s.noiseSmallY.Update(dt);
    // With the default radii, bigX 0.5 and smallX -1 give 0.5 * 3 - 1 * 0.5 = 1; an axis stays
    // within 3.5 of the centre.
    const float x = bigX * s.bigRadius + smallX * s.smallRadius;
    const float y = bigY * s.bigRadius + smallY * s.smallRadius;
    // Built from initPos and not from the current position, so the offsets do not add up over the
    // frames.
    moved->transform().setPosition(s.initPos + Vec3(x, y, 0.0f));
}

} // namespace

void CameraShake::describe(TypeBuilder<CameraShake>& t)
{
    t.summary("Shakes its object while enabled around the world position of its first frame: noise on x and y, "
              "bigRadius at bigSpeed plus smallRadius at smallSpeed, on scaled time (frozen by a pause).");
    describeShake(t);
}

void CameraShake::start() { startShake(*this); }

void CameraShake::update() { shakeOnce(*this); }

void CameraShakeManual::describe(TypeBuilder<CameraShakeManual>& t)
{
    t.summary("CameraShake that shakes only while shake is set; when it clears the object stays where it was.");
    describeShake(t);
}

void CameraShakeManual::start() { startShake(*this); }

void CameraShakeManual::update()
{
    // The noise does not advance while shake is clear, so the next shake goes on from the same
    // point of it, around the same initPos.
    if (shake) shakeOnce(*this);
}

} // namespace dt
