#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Registry.h"
#include "game/core/CountConditions.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class Animator;
class GameManager;
class HealthManager;
class NavAgent;
class WeaponManagerScript;

// A hostile character's fighting AI. It waits in its starting action until alerted, then closes in
// and fights: with a timed punch cycle, or in bursts when it carries a weapon manager. It takes
// hits, dies once (counting towards the level's tally and running the designer's death
// reactions) and is switched off 6 s after the lethal hit.
class EnemyAI : public Component {
public:
    static constexpr std::string_view kTypeName = "EnemyAI";
    static void describe(TypeBuilder<EnemyAI>& t);

    // When an entry of a death-reaction list fires, by the game manager's defeated-enemy count.
    enum class EnableAfter { AllEnemiesKilled = -1, ThisEnemyKilled = 0, NumberOfEnemies = 1 };
    enum class DisableAfter {
        AllEnemiesKilledDisableAfter = -1,
        ThisEnemyKilledDisableAfter = 0,
        NumberOfEnemiesDisableAfter = 1
    };

    // Where blood appears relative to the enemy's feet, in world axes: about chest height.
    static constexpr Vec3 kBloodOffset{0.007f, 1.37f, -0.13f};
    static constexpr float kCanBeHitDelay = 0.4f;  // melee gate after a landed blow
    static constexpr float kHittingWindow = 1.5f;  // a punch stays live this long
    static constexpr float kBurstReset = 5.0f;
    static constexpr int kBurstAfterReset = 2;
    static constexpr float kRagdollFreezeDelay = 3.0f;
    static constexpr float kDeactivateDelay = 6.0f;
    static constexpr Vec3 kCarPush{0.0f, 0.0f, 200.0f};   // world forward, over one physics step
    static constexpr Vec3 kShowOffset{0.0f, 1.0f, 0.0f};  // objects shown at a death appear this far up
    static constexpr float kGettingHitPeriod = 4.0f;
    static constexpr int kGettingHitDamage = 50;

    // Its own routines, started by name.
    static constexpr std::string_view kSetHittingFalse = "SetHittingFalse";
    static constexpr std::string_view kStartPunching = "StartPunching";
    static constexpr std::string_view kResetBurstLimit = "ResetBurstLimit";
    static constexpr std::string_view kDestroyObject = "destroyobject";
    static constexpr std::string_view kCollidersOff = "collidersoff";
    static constexpr std::string_view kStartGettingHit = "StartGettingHit";
    // The waypoint walker of a waiting enemy, which another's death may switch on.
    static constexpr std::string_view kWaypointWalker = "RunCirclesNavMesh";

    Ref<GameManager> gameManager;
    Ref<GameObject> player;
    bool playerDetected = true;
    float reHitTime = 3;
    bool hitting = false;
    TemplateRef bloodParticle;
    Ref<GameObject> forearm;
    bool isDead = false;
    std::vector<Ref<GameObject>> instantiateObject;
    std::vector<EnableAfter> instantiateAfter;
    std::vector<int> numberOfEnemies1;
    std::vector<Ref<GameObject>> enableObject;
    std::vector<EnableAfter> enableAfter;
    std::vector<int> numberOfEnemies2;
    bool updateArrow = false;
    EnableAfter updateAfter = EnableAfter::ThisEnemyKilled;
    int numberOfEnemies3 = 0;
    std::vector<Ref<GameObject>> disableobject;
    std::vector<DisableAfter> disableAfter;
    std::vector<int> numberOfEnemies4;
    std::vector<Ref<GameObject>> enableObject_Animation;
    std::vector<EnableAfter> enableAfter_Animation;
    std::vector<int> numberOfEnemies_Animations;
    std::vector<std::string> FunctionName;
    std::vector<EnableAfter> EnableFunction;
    std::vector<int> numberOfEnemies_Function;
    Ref<NavAgent> nma;
    Ref<Animator> animator;
    Ref<HealthManager> hm;
    Ref<WeaponManagerScript> wms;
    bool inFightingStance = false;
    bool canBeHit = true;
    std::vector<ClipRef> getHitAudio;
    int bulletsPerBurst = 3;
    bool IsTaser_Dead = false;
    bool otherAttackAfterDead = false;
    bool hitbycar = false;

    // The starting action: absent until a scene (or code) gives one; an empty name is a value.
    const std::string& animplay() const { return animplay_; }
    void setAnimplay(const std::string& state);
    bool hasAnimplay() const { return hasAnimplay_; }

    void start() override;
    void fixedUpdate() override;
    void onTap() override;

    void GetHit(int damage);
    void SetCanBeHit();
    Routine CanBeHit();
    void SetHittingTrue();
    Routine SetHittingFalse();
    Routine StartPunching();
    Routine ResetBurstLimit();
    Routine destroyobject();
    Routine collidersoff();
    Routine StartGettingHit();
    void Intansiate_Object();
    void Enable_Object();
    void Enemy_Run_Attack();
    void Update_Arrow();
    void Disable_object();
    void Objective_Change_gm();

private:
    void deathSequence();
    // Calls `fire` on each entry of a death-reaction list whose condition holds for this death.
    template <class Mode>
    void forEachFiring(const std::vector<Ref<GameObject>>& objects, const std::vector<Mode>& modes,
                       const std::vector<int>& counts, const std::function<void(GameObject&)>& fire);
    // The game manager's defeated count and level total, or nothing without a game manager.
    std::optional<CountTally> tally() const;

    std::string animplay_;
    bool hasAnimplay_ = false;
};

inline constexpr std::array<EnumName<EnemyAI::EnableAfter>, 3> enumNames(EnemyAI::EnableAfter)
{
    using E = EnemyAI::EnableAfter;
    return {{{E::AllEnemiesKilled, "AllEnemiesKilled"},
             {E::ThisEnemyKilled, "ThisEnemyKilled"},
             {E::NumberOfEnemies, "NumberOfEnemies"}}};
}

inline constexpr std::array<EnumName<EnemyAI::DisableAfter>, 3> enumNames(EnemyAI::DisableAfter)
{
    using E = EnemyAI::DisableAfter;
    return {{{E::AllEnemiesKilledDisableAfter, "AllEnemiesKilledDisableAfter"},
             {E::ThisEnemyKilledDisableAfter, "ThisEnemyKilledDisableAfter"},
             {E::NumberOfEnemiesDisableAfter, "NumberOfEnemiesDisableAfter"}}};
}

} // namespace dt
