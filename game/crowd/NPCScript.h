#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Registry.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class Animator;
class GameManager;
class HealthManager;
class NavAgent;
class NavFollower;

// A captive: stands in a panic pose, cowers under aim, flees to a safe point after a long aim, and
// can be hit, shot or run over. Its death may fail the level, reveal objects and advance the arrows.
class NPCScript : public Component {
public:
    static constexpr std::string_view kTypeName = "NPCScript";
    static void describe(TypeBuilder<NPCScript>& t);

    // When a death reveals or advances something, by the game manager's defeated-enemy count.
    enum class EnableAfter { AllEnemiesKilled = -1, ThisEnemyKilled = 0, NumberOfEnemies = 1 };

    static constexpr float kMeleeGateSeconds = 0.4f;
    static constexpr float kFleeSpeed = 1.0f;
    // A car has to move strictly faster than this to run a captive over.
    static constexpr float kRunOverSpeed = 2.0f;

    Ref<GameManager> gameManager;
    bool canBeTargeted = true;
    bool isTargeted = false;
    std::vector<Ref<GameObject>> safePoints;
    int currentSafePoint = -1;
    Ref<Animator> animator;
    Ref<NavAgent> nma;
    Ref<HealthManager> hm;
    Ref<NavFollower> aicc;
    bool IsTaser_Dead = false;
    TemplateRef bloodParticle;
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
    bool canBeHit = true;
    std::vector<ClipRef> getHitAudio;
    bool isfailed = false;
    Ref<GameObject> failed_text;
    std::string animplay;
    std::string AnimBool;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;

    void StartPanicAfraid();
    void StopPanicAfraid();
    void OutOfAim();
    void RunToSafePoint();
    void SetCanBeHit();
    Routine CanBeHit();
    void GetHit(int damage);

private:
    bool holds(EnableAfter mode, int count) const;
    void firstDeath();
};

inline constexpr std::array<EnumName<NPCScript::EnableAfter>, 3> enumNames(NPCScript::EnableAfter)
{
    using E = NPCScript::EnableAfter;
    return {{{E::AllEnemiesKilled, "AllEnemiesKilled"},
             {E::ThisEnemyKilled, "ThisEnemyKilled"},
             {E::NumberOfEnemies, "NumberOfEnemies"}}};
}

} // namespace dt
