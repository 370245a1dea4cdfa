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
#include "game/vehicles/CarAIScript.h"
#include "platform/Cameras.h"
#include "platform/PanelTween.h"
#include "platform/TrafficDriver.h"

#include <typeindex>

namespace dt {

void registerGameComponents(Registry& r)
{
    // Level flow.
    r.add<GameManager>();
    r.add<UIController>();
    // Player.
    r.add<ThirdPersonUserControl>();
    r.add<PlayerScript>();
    r.add<HealthManager>();
    r.add<HealthbarScript>();
    r.add<Player>();
    r.add<playerstay>();
    r.add<punchplayer>();
    r.add<WeaponManagerScript>();
    // Enemies.
    r.add<EnemyAI>();
    // Crowd.
    r.add<NPCScript2>();
    // Vehicles.
    r.add<CarAIScript>();
    // HUD.
    r.add<miniCameraScript>();
    // Platform packages: cameras, traffic driver, panel tweens.
    r.add<CarCamera>();
    r.add<FollowCamera>();
    r.add<TrafficDriver>();
    r.add<PanelTween>();
}

bool isScriptComponent(const Component& c)
{
    // Built once from the same list; only read afterwards.
    static const Registry scripts = [] {
        Registry r;
        registerGameComponents(r);
        return r;
    }();
    return scripts.find(std::type_index(typeid(c))) != nullptr;
}

} // namespace dt
