#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

class Animator;
class GameManager;
class HealthManager;
class LookAt;
class Random;

// The player's game logic: takes hits and dies, reacts to the level's trigger volumes, throws
// carried items, and publishes the limb flags that melee hit detection reads.
class PlayerScript : public Component {
public:
    static constexpr std::string_view kTypeName = "PlayerScript";
    static void describe(TypeBuilder<PlayerScript>& t);

    // Where blood appears relative to the player's feet, in world axes: about chest height.
    static constexpr Vec3 kBloodOffset{0.007f, 1.37f, -0.13f};
    // Each torque component of a thrown item is a whole number in [min, max).
    static constexpr int kThrowTorqueMin = 50;
    static constexpr int kThrowTorqueMax = 150;
    static constexpr float kSirenHalfPeriod = 1.0f;

    Ref<Animator> animator;
    Ref<HealthManager> hm;
    bool rightHandHitting = false;
    bool leftHandHitting = false;
    bool rightFootHitting = false;
    bool leftFootHitting = false;
    bool canGetHit = true;
    TemplateRef bloodParticle;
    Ref<GameManager> gameManager;
    std::vector<ClipRef> getHitAudio;
    Ref<LookAt> arrow;
    int maxThrowObjects = 0;
    int throwObjectsLeft = 0;
    std::vector<TemplateRef> throwItems;
    int currentThrowItemIndex = 0;
    Ref<GameObject> throwItemSpawnPosition;
    float throwItemForceY = 0;
    float throwItemForceZ = 0;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    void GetHit(int damage);
    void SetRightHandHittingTrue() { rightHandHitting = true; }
    void SetRightHandHittingFalse() { rightHandHitting = false; }
    void SetLeftHandHittingTrue() { leftHandHitting = true; }
    void SetLeftHandHittingFalse() { leftHandHitting = false; }
    void SetRightFootHittingTrue() { rightFootHitting = true; }
    void SetRightFootHittingFalse() { rightFootHitting = false; }
    void SetLeftFootHittingTrue() { leftFootHitting = true; }
    void SetLeftFootHittingFalse() { leftFootHitting = false; }
    void CanGetHitTrue() { canGetHit = true; }
    void CanGetHitFalse() { canGetHit = false; }
    void DeadAnimPlayed();
    void ThrowItem();
    void AddThrowObjects(int n);
    Routine StartSiren();

    // The spin of a thrown item: three independent whole numbers in [kThrowTorqueMin, kThrowTorqueMax).
    static Vec3 throwTorque(Random& rng);

private:
    void setThrowCounter(const std::string& text);
    void setThrowButtonActive(bool on);
};

} // namespace dt
