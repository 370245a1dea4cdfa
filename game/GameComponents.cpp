#include "game/GameComponents.h"

#include "engine/Component.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"
#include "game/hud/miniCameraScript.h"
#include "game/level/GameManager.h"
#include "game/level/UIController.h"
#include "game/player/HealthManager.h"
#include "game/player/HealthbarScript.h"
#include "game/player/Player.h"
#include "game/player/PlayerScript.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/player/WeaponManagerScript.h"
#include "game/player/playerstay.h"
#include "game/player/punchplayer.h"
#include "game/puzzles/HackingPanelScript.h"
#include "game/puzzles/PuzzleSceneChecks.h"
#include "game/puzzles/colourchange.h"
#include "game/puzzles/slider_dec.h"
#include "game/vehicles/CarAIScript.h"
#include "platform/Cameras.h"
#include "platform/PanelTween.h"
#include "platform/TrafficDriver.h"

namespace dt {

namespace {
template <class C>
void addScript(Registry& r)
{
    r.add<C>().script = true;
}
} // namespace

void registerGameComponents(Registry& r)
{
    // Level flow.
    addScript<GameManager>(r);
    addScript<UIController>(r);
    // Player.
    addScript<ThirdPersonUserControl>(r);
    addScript<PlayerScript>(r);
    addScript<HealthManager>(r);
    addScript<HealthbarScript>(r);
    addScript<Player>(r);
    addScript<playerstay>(r);
    addScript<punchplayer>(r);
    addScript<WeaponManagerScript>(r);
    // Enemies.
    addScript<EnemyAI>(r);
    // Crowd.
    addScript<NPCScript2>(r);
    // Vehicles.
    addScript<CarAIScript>(r);
    // HUD.
    addScript<miniCameraScript>(r);
    // Puzzles and hazards.
    addScript<HackingPanelScript>(r);
    addScript<slider_dec>(r);
    addScript<colourchange>(r);
    addPuzzleSceneChecks(r);
    // Platform packages: cameras, traffic driver, panel tweens.
    addScript<CarCamera>(r);
    addScript<FollowCamera>(r);
    addScript<TrafficDriver>(r);
    addScript<PanelTween>(r);
}

bool isScriptComponent(const Component& c) { return c.typeInfo() && c.typeInfo()->script; }

} // namespace dt
