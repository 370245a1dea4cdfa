#pragma once

#include "engine/Component.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dt {

class Body;
class GameManager;
class Renderer;

// How fast a vehicle's own body went into a collision: its speed going into the step, since read
// after the step the contact has already stopped it. A resting vehicle struck by something has none.
float impactSpeed(const Collision& c);

// The plane the player lands: lowers the gear below 50 m, completes the level once it has slowed
// down on the runway, fails it on a crash or in water.
class PlaneScript : public Component {
public:
    static constexpr std::string_view kTypeName = "PlaneScript";
    static void describe(TypeBuilder<PlaneScript>& t);

    // At this local height and above the gear is up.
    static constexpr float kGearUpHeight = 50.0f;

    Ref<GameManager> gameManager;
    Ref<GameObject> explosion;

    void update() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;

private:
    float speed() const;
};

// Keeps an overhead camera 1000 m above the plane, turned with the plane's heading.
class followplane : public Component {
public:
    static constexpr std::string_view kTypeName = "followplane";
    static void describe(TypeBuilder<followplane>& t);

    static constexpr float kHeight = 1000.0f;

    Ref<GameObject> planeTarget;

    void update() override;
};

// Blinks the runway markings: the material's alpha toggles every 0.7 s of scaled time.
class RunwayTextureBlink : public Component {
public:
    static constexpr std::string_view kTypeName = "RunwayTextureBlink";
    static void describe(TypeBuilder<RunwayTextureBlink>& t);

    static constexpr float kPeriod = 0.7f;

    float aTime = 0;
    // The markings' material: every renderer drawing with it takes the colour.
    std::string ChangRuckMaterial;
    float a = 0;

    void update() override;

private:
    // The renderers drawing with the markings' material, found again only when the scene has made
    // or lost objects or the material's name changed: no game rule changes a renderer's material.
    void findMarkings();
    std::vector<Ref<Renderer>> markings_;
    std::string markingsOf_;
    std::array<std::pair<std::size_t, std::uint64_t>, 2> markingsWhen_{};
};

} // namespace dt
