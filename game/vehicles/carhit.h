#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Registry.h"

#include <array>
#include <string_view>
#include <vector>

namespace dt {

class GameManager;
class HealthManager;

// A car the player wrecks with punches and kicks. It counts as a defeated enemy when it goes, and
// may then complete the level and switch scene objects on and off.
class carhit : public Component {
public:
    static constexpr std::string_view kTypeName = "carhit";
    static void describe(TypeBuilder<carhit>& t);

    // When a wreck switches a scene object on or off, by the game manager's defeated-enemy count.
    enum class EnableAfter { AllEnemiesKilled = -1, ThisEnemyKilled = 0, NumberOfEnemies = 1 };
    enum class DisableAfter {
        AllEnemiesKilledDisableAfter = -1,
        ThisEnemyKilledDisableAfter = 0,
        NumberOfEnemiesDisableAfter = 1
    };

    Ref<GameManager> gameManager;
    Ref<HealthManager> hm;
    bool isDead = false;
    std::vector<ClipRef> getHitAudio;
    std::vector<Ref<GameObject>> enableObject;
    std::vector<EnableAfter> enableAfter;
    std::vector<int> numberOfEnemies2;
    std::vector<Ref<GameObject>> disableobject;
    std::vector<DisableAfter> disableAfter;
    std::vector<int> numberOfEnemies4;
    Ref<GameObject> radar;

    void start() override;
    void GetHit(int damage);

private:
    void takeParts();
    void playHitSound();
};

inline constexpr std::array<EnumName<carhit::EnableAfter>, 3> enumNames(carhit::EnableAfter)
{
    return {{{carhit::EnableAfter::AllEnemiesKilled, "AllEnemiesKilled"},
             {carhit::EnableAfter::ThisEnemyKilled, "ThisEnemyKilled"},
             {carhit::EnableAfter::NumberOfEnemies, "NumberOfEnemies"}}};
}

inline constexpr std::array<EnumName<carhit::DisableAfter>, 3> enumNames(carhit::DisableAfter)
{
    return {{{carhit::DisableAfter::AllEnemiesKilledDisableAfter, "AllEnemiesKilledDisableAfter"},
             {carhit::DisableAfter::ThisEnemyKilledDisableAfter, "ThisEnemyKilledDisableAfter"},
             {carhit::DisableAfter::NumberOfEnemiesDisableAfter, "NumberOfEnemiesDisableAfter"}}};
}

} // namespace dt
