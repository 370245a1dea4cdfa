#include "game/GameComponents.h"

#include "engine/Component.h"
#include "game/ads/AdsCall.h"
#include "game/ads/AdsManager.h"
#include "game/ads/ConsentScript.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"
#include "game/frontend/MainMenuController.h"
#include "game/frontend/Swipe1.h"
#include "game/frontend/loading.h"
#include "game/hud/miniCameraScript.h"
#include "game/level/EndCutscene.h"
#include "game/level/Fading.h"
#include "game/level/GameManager.h"
#include "game/level/LevelTriggers.h"
#include "game/level/ReloadLvl.h"
#include "game/level/TimedSwitches.h"
#include "game/level/UIController.h"
#include "game/player/HealthManager.h"
#include "game/player/HealthbarScript.h"
#include "game/player/Player.h"
#include "game/player/PlayerScript.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/player/WeaponManagerScript.h"
#include "game/player/playerstay.h"
#include "game/player/punchplayer.h"
#include "game/puzzles/LaserEnableDisable.h"
#include "game/puzzles/Lightmanagescript.h"
#include "game/puzzles/LockContainer.h"
#include "game/ui/PlayTween.h"
#include "game/ui/ToolTip.h"
#include "game/vehicles/CarAIScript.h"
#include "platform/Cameras.h"
#include "platform/PanelTween.h"
#include "platform/TrafficDriver.h"
#include "platform/UITween.h"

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
    addScript<win>(r);
    addScript<endgame>(r);
    addScript<nexttoplayer>(r);
    addScript<objchange>(r);
    addScript<Disablenew>(r);
    addScript<DisableMe>(r);
    addScript<EndCutscene>(r);
    addScript<Fading>(r);
    addScript<ReloadLvl>(r);
    // Front end.
    addScript<loading>(r);
    addScript<MainMenuController>(r);
    addScript<Swipe1>(r);
    addScript<levelsBox>(r);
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
    // Puzzles and hazards.
    addScript<LaserEnableDisable>(r);
    addScript<Lightmanagescript>(r);
    addScript<LockContainer>(r);
    // Ads and consent.
    addScript<AdsManager>(r);
    addScript<AdsCall>(r);
    addScript<ConsentScript>(r);
    // HUD.
    addScript<miniCameraScript>(r);
    // UI helpers.
    addScript<PlayTween>(r);
    addScript<ToolTip>(r);
    // Platform packages: cameras, traffic driver, panel, position and scale tweens.
    addScript<CarCamera>(r);
    addScript<FollowCamera>(r);
    addScript<TrafficDriver>(r);
    addScript<PanelTween>(r);
    addScript<DelayedOpen>(r);
    addScript<PositionTween>(r);
    addScript<ScaleTween>(r);
}

bool isScriptComponent(const Component& c) { return c.typeInfo() && c.typeInfo()->script; }

} // namespace dt
