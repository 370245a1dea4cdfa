/*
 * Switches a camera's follow target through a timed list. The first-frame hook records in smooth
 * which of two follow components to drive and then starts the routine, which waits and assigns one
 * entry at a time.
 */
#include "game/hud/ChangeCamTarget.h"

#include "engine/GameObject.h"
#include "platform/ChaseCameras.h"

namespace dt {

void ChangeCamTarget::describe(TypeBuilder<ChangeCamTarget>& t)
{
    t.summary("At its first frame picks the enabled follow component (SmoothFollow: smooth false; else "
              "ChaseCamera: smooth true) and starts ChangeCam: for each newTarget, waits its time (scaled) and "
              "makes it the target; a time list shorter than the targets ends the sequence early.");
    t.field("newTarget", &ChangeCamTarget::newTarget);
    t.field("time", &ChangeCamTarget::time);
    t.field("smooth", &ChangeCamTarget::smooth);
    t.routine("ChangeCam", &ChangeCamTarget::ChangeCam);
}

void ChangeCamTarget::start()
{
    const auto* follow = gameObject().getComponent<SmoothFollow>();
    const auto* chase = gameObject().getComponent<ChaseCamera>();
    // SmoothFollow wins when both are enabled; when neither is, smooth keeps the value it had.
    if (follow && follow->enabled())
        smooth = false;
    else if (chase && chase->enabled())
        smooth = true;
    startRoutine(std::string("ChangeCam"), ChangeCam());
}

Routine ChangeCamTarget::ChangeCam()
{
    for (std::size_t i = 0; i < newTarget.size(); ++i) {
        // Each change needs its wait.
        if (i >= time.size()) break;
        // Each wait begins after the previous change, so times of 2 and 3 change the target at 2 s
        // and 5 s.
        co_await seconds(time[i]);
        if (i >= newTarget.size()) break;   // the list may have changed during the wait
        if (smooth) {
            // The component is looked up after the wait; if it is missing, this change is skipped
            // and the sequence goes on.
            if (auto* chase = gameObject().getComponent<ChaseCamera>()) chase->target = newTarget[i];
        } else {
            if (auto* follow = gameObject().getComponent<SmoothFollow>()) follow->target = newTarget[i];
        }
    }
}

} // namespace dt
