/*
 * Fills a registry with the component types of the game and of the platform packages, and tells
 * these apart from other components afterwards. Nearly all entries go through addScript, which
 * registers the type and sets the script mark on what the registry returns; the puzzle checks
 * register through a function of their own. isScriptComponent later reads that mark back from a
 * component's type info. A type has to be registered before its mark can be read, so registration
 * comes first and the query works on live components.
 */
#include "engine/Component.h"
#include "game/GameComponents.h"
#include "game/ads/AdsCall.h"
#include "game/ads/AdsManager.h"
#include "game/ads/ConsentScript.h"
#include "game/crowd/NPCScript.h"
#include "game/crowd/NPCScript2.h"
#include "game/crowd/PedestrianZoneScript.h"
#include "game/crowd/StairDismount.h"
#include "game/enemies/AwarenessTriggers.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyHealthBarScript.h"
#include "game/enemies/RunCirclesNavMesh.h"
#include "game/enemies/jokerlaugh.h"
#include "game/enemies/stop_police.h"
#include "game/frontend/MainMenuController.h"
#include "game/frontend/Swipe1.h"
#include "game/frontend/loading.h"
#include "game/hud/ArrowWaypointScript.h"
#include "game/hud/CameraShake.h"
#include "game/hud/ChangeCamTarget.h"
#include "game/hud/GUIManager.h"
#include "game/hud/LookAt.h"
#include "game/hud/PopupScript.h"
#include "game/hud/Radar.h"
#include "game/hud/WaypointDistance.h"
#include "game/hud/miniCameraScript.h"
#include "game/level/EndCutscene.h"
#include "game/level/EndingReasons.h"
#include "game/level/Fading.h"
#include "game/level/GameManager.h"
#include "game/level/LevelTriggers.h"
#include "game/level/ReloadLvl.h"
#include "game/level/ResultPanel.h"
#include "game/level/TimedSwitches.h"
#include "game/level/UIController.h"
#include "game/player/CharacterManager.h"
#include "game/player/HealthManager.h"
#include "game/player/HealthbarScript.h"
#include "game/player/HeroController.h"
#include "game/player/HitCheck.h"
#include "game/player/PickupItemScript.h"
#include "game/player/Player.h"
#include "game/player/PlayerAttackCheck.h"
#include "game/player/PlayerScript.h"
#include "game/player/PlayerWeaponScript.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/player/ThrowingItemScript.h"
#include "game/player/WeaponManagerScript.h"
#include "game/player/WeaponScript.h"
#include "game/player/playerstay.h"
#include "game/player/punchplayer.h"
#include "game/puzzles/HackingPanelScript.h"
#include "game/puzzles/LaserEnableDisable.h"
#include "game/puzzles/Lightmanagescript.h"
#include "game/puzzles/LockContainer.h"
#include "game/puzzles/PuzzleSceneChecks.h"
#include "game/puzzles/colourchange.h"
#include "game/puzzles/slider_dec.h"
#include "game/ui/PlayTween.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/ToolTip.h"
#include "game/vehicles/CarAIScript.h"
#include "game/vehicles/CarDoorScript.h"
#include "game/vehicles/CarScript.h"
#include "game/vehicles/HovercraftCollision.h"
#include "game/vehicles/PlaneScript.h"
#include "game/vehicles/carhit.h"
#include "platform/BackKey.h"
#include "platform/Cameras.h"
#include "platform/ChaseCameras.h"
#include "platform/FlightModel.h"
#include "platform/FollowTarget.h"
#include "platform/Hovercraft.h"
#include "platform/KeepInView.h"
#include "platform/Joystick.h"
#include "platform/PanelTween.h"
#include "platform/PathWalker.h"
#include "platform/Ragdoll.h"
#include "platform/SpritePictures.h"
#include "platform/TrafficDriver.h"
#include "platform/UITween.h"
#include "platform/VehicleController.h"
#include "platform/VehicleParts.h"
#include "platform/VehicleReadout.h"

namespace dt {

namespace {
// The one place where the script mark is set in this list. C must be a complete type here, which
// is why the header of each registered type is included above. Registering a type with a bare
// r.add would leave the mark to its default, and code that asks isScriptComponent, such as
// enabling the scripts of an object, could then pass it over.
template <class C>
void addScript(Registry& r)
{
    // The mark is written on the object that add hands back, so it belongs to the type and is
    // shared by all components of that type, not stored per component.
    r.add<C>().script = true;
}
} // namespace

// A new component type needs a line here and its header above. The template argument is a class
// name, so a misspelled one fails to compile, while a forgotten one compiles and is simply not
// registered by this function. The headings group the entries for the reader; addScript treats the
// groups alike.
void registerGameComponents(Registry& r)
{
    // Level flow.
    addScript<GameManager>(r);
    addScript<UIController>(r);
    // This type and the ones down to DisableMe have no include of their own name: one header can
    // declare several components, so the include list is no guide to which types are registered.
    // Each class still needs its own line.
    addScript<win>(r);
    addScript<endgame>(r);
    addScript<nexttoplayer>(r);
    addScript<objchange>(r);
    addScript<Disablenew>(r);
    addScript<DisableMe>(r);
    addScript<EndCutscene>(r);
    addScript<Fading>(r);
    addScript<ReloadLvl>(r);
    addScript<EndingReasons>(r);
    addScript<ResultPanel>(r);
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
    addScript<WeaponScript>(r);
    addScript<MuzzleFlash>(r);
    addScript<PlayerWeaponScript>(r);
    addScript<PlayerAttackCheck>(r);
    addScript<HitCheck>(r);
    addScript<PickupItemScript>(r);
    addScript<PickupItemButtonScript>(r);
    addScript<ThrowingItemScript>(r);
    addScript<CharacterManager>(r);
    addScript<HeroController>(r);
    // Enemies.
    addScript<EnemyAI>(r);
    addScript<PlayerDetected>(r);
    addScript<enemytalk>(r);
    addScript<enemytrigger>(r);
    addScript<EnemiesActive>(r);
    addScript<stop_police>(r);
    addScript<RunCirclesNavMesh>(r);
    addScript<EnemyHealthBarScript>(r);
    addScript<jokerlaugh>(r);
    // Crowd.
    addScript<NPCScript>(r);
    addScript<NPCScript2>(r);
    addScript<PedestrianZoneScript>(r);
    addScript<StairDismount>(r);
    // Vehicles.
    addScript<CarAIScript>(r);
    addScript<carhit>(r);
    addScript<CarDoorScript>(r);
    addScript<CarDoorButtonScript>(r);
    addScript<CarScript>(r);
    addScript<PassengerDoorScript>(r);
    addScript<PlaneScript>(r);
    addScript<followplane>(r);
    addScript<RunwayTextureBlink>(r);
    addScript<HovercraftCollision>(r);
    // Puzzles and hazards.
    addScript<LaserEnableDisable>(r);
    addScript<Lightmanagescript>(r);
    addScript<LockContainer>(r);
    addScript<HackingPanelScript>(r);
    addScript<slider_dec>(r);
    addScript<colourchange>(r);
    // The one entry that bypasses addScript. This function receives the registry itself, so which
    // puzzle types exist and whether they carry the script mark is settled there and not in this
    // list.
    addPuzzleSceneChecks(r);
    // Ads and consent.
    addScript<AdsManager>(r);
    addScript<AdsCall>(r);
    addScript<ConsentScript>(r);
    // HUD.
    addScript<miniCameraScript>(r);
    addScript<LookAt>(r);
    addScript<LookAt2D>(r);
    addScript<ArrowWaypointScript>(r);
    addScript<WaypointDistance>(r);
    addScript<Radar>(r);
    addScript<EnemyRadar>(r);
    addScript<GUIManager>(r);
    addScript<CameraShake>(r);
    addScript<CameraShakeManual>(r);
    addScript<ChangeCamTarget>(r);
    addScript<PopupScript>(r);
    // UI helpers.
    addScript<PlayTween>(r);
    addScript<ToolTip>(r);
    // Platform packages: cameras, vehicles, walkers, ragdolls and tweens.
    addScript<CarCamera>(r);
    addScript<FollowCamera>(r);
    addScript<FollowTarget>(r);
    addScript<ChaseCamera>(r);
    addScript<SmoothFollow>(r);
    addScript<KeepInView>(r);
    addScript<TrafficDriver>(r);
    addScript<VehicleController>(r);
    addScript<FlightModel>(r);
    addScript<Hovercraft>(r);
    addScript<VehicleReadout>(r);
    addScript<Wheels>(r);
    addScript<Propeller>(r);
    addScript<PathWalker>(r);
    addScript<Ragdoll>(r);
    addScript<PanelTween>(r);
    addScript<SpritePictures>(r);
    addScript<Joystick>(r);
    addScript<BackKey>(r);
    // Comes from game/ui although it stands among the platform types. The group makes no
    // difference to the mark, which is the same for game and platform scripts.
    addScript<SettingsPanel>(r);
    addScript<JoystickButton>(r);
    addScript<LeftHandedLayout>(r);
    addScript<DelayedOpen>(r);
    addScript<PositionTween>(r);
    addScript<ScaleTween>(r);
}

// A component without type info counts as no script; the null test must come first because the
// second half reads through the same pointer. The answer depends only on the type, so it is the
// same whether the component is enabled or not.
bool isScriptComponent(const Component& c) { return c.typeInfo() && c.typeInfo()->script; }

} // namespace dt
