/*
 * Opens a panel when the player enters a volume, or when ActivatePopup is called by name. Only the
 * trigger path switches the volume off; a call by name leaves it as it is.
 */
#include "game/hud/PopupScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Tags.h"

namespace dt {

void PopupScript::describe(TypeBuilder<PopupScript>& t)
{
    t.summary("A pop-up volume: the \"Player\" entering calls ActivatePopup (gameplayUI hidden, popup shown, time "
              "scale set to timeScale), then the volume switches itself off unless disableTrigger is false.");
    t.field("gameplayUI", &PopupScript::gameplayUI);
    t.field("popup", &PopupScript::popup);
    t.field("timeScale", &PopupScript::timeScale);
    t.field("disableTrigger", &PopupScript::disableTrigger);
    t.op("ActivatePopup", &PopupScript::ActivatePopup);
}

void PopupScript::onTriggerEnter(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    ActivatePopup();
    // With disableTrigger false the volume stays active, and a later entry opens the pop-up again.
    gameObject().setActive(!disableTrigger);
}

void PopupScript::ActivatePopup()
{
    if (GameObject* hud = gameplayUI.get()) hud->setActive(false);
    if (GameObject* panel = popup.get()) panel->setActive(true);
    // The default of 0 stops scaled time; the earlier scale is not kept here.
    app().time().setTimeScale(timeScale);
}

} // namespace dt
