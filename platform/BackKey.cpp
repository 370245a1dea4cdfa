/*
 * Turns a key press into a pause or a resume by looking at which panel is active, keeping no
 * paused flag of its own.
 */
#include "platform/BackKey.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

namespace dt {

void BackKey::describe(TypeBuilder<BackKey>& t)
{
    t.summary("Escape or the back key: runs onPause while playPanel shows, onResume while pausePanel shows.");
    t.field("playPanel", &BackKey::playPanel);
    t.field("pausePanel", &BackKey::pausePanel);
    t.field("onPause", &BackKey::onPause);
    t.field("onResume", &BackKey::onResume);
}

void BackKey::update()
{
    const Input& in = app().input();
    if (!in.getKeyDown("Escape") && !in.getKeyDown("Back")) return;
    GameObject* paused = pausePanel.get();
    GameObject* playing = playPanel.get();
    // The pause panel is tested first, so the key resumes when both show, and the else keeps one
    // press from running both lists.
    if (paused && paused->activeInHierarchy()) invokeAll(onResume);
    else if (playing && playing->activeInHierarchy()) invokeAll(onPause);
}

} // namespace dt
