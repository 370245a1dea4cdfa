#include "game/ui/PlayTween.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "platform/UITween.h"

namespace dt {

namespace {

// Puts the object at the tween's start, then swaps the tween for a new one with the same start,
// end, curve, duration, delay and finish handlers (its other settings stay the toolkit's
// defaults), played forward.
template <class T, class SetStart>
void restart(GameObject& o, SetStart setStart)
{
    T* old = o.getComponent<T>();
    if (!old) return;
    // The image is hidden while the object jumps, so that it is never seen at its old place.
    Image* image = o.getComponent<Image>();
    if (image) image->setEnabled(false);
    setStart(o.transform(), old->from);
    if (image) image->setEnabled(true);
    T* fresh = o.addComponent<T>();
    fresh->from = old->from;
    fresh->to = old->to;
    fresh->animationCurve = old->animationCurve;
    fresh->duration = old->duration;
    fresh->delay = old->delay;
    fresh->onFinished = old->onFinished;
    fresh->PlayForward();
    o.app().destroy(old);
}

} // namespace

void PlayTween::describe(TypeBuilder<PlayTween>& t)
{
    t.summary("Each time its object is enabled, restarts the object's PositionTween and then its ScaleTween from "
              "their start values, as fresh copies of their start, end, curve, duration, delay and finish "
              "handlers.");
}

void PlayTween::onEnable()
{
    GameObject& o = gameObject();
    restart<PositionTween>(o, [](Transform& tr, const Vec3& v) { tr.localPosition = v; });
    restart<ScaleTween>(o, [](Transform& tr, const Vec3& v) { tr.localScale = v; });
}

} // namespace dt
