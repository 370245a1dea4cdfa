// The vehicles: the player's car and the traffic cars (one builder, four shapes), the plane and
// the hovercraft. Each faces +z and is made with its left at +x, like the humanoid; its moving
// parts are joints under "Armature" that the controllers turn and the clips move.

#include "tools/models/Model.h"
#include "tools/models/Shapes.h"

namespace models {

namespace {

// ---- Parameters ---------------------------------------------------------------------------
// Car shapes, metres. Wheels turn about their x axis to roll and their y axis to steer; doors turn
// about y on their front edge.
struct CarShape {
    const char* name;
    float length, width;
    float sill, belt, roof;          // heights: underside, top of the doors, roof
    float cabinFront, cabinBack;     // z of the cabin's ends at the belt
    float roofFront, roofBack;       // and at the roof
    float wheelRadius, wheelBase;    // axles at ±wheelBase/2
    glm::vec4 paint;
};

const CarShape kCars[] = {
    {"car", 4.3f, 1.86f, 0.28f, 0.82f, 1.28f, 0.75f, -1.25f, 0.15f, -0.95f, 0.34f, 2.7f, {0.75f, 0.08f, 0.06f, 1}},
    {"traffic_sedan", 4.5f, 1.80f, 0.30f, 0.88f, 1.45f, 1.0f, -1.35f, 0.45f, -0.95f, 0.33f, 2.7f, {0.16f, 0.32f, 0.62f, 1}},
    {"traffic_hatchback", 3.9f, 1.72f, 0.30f, 0.90f, 1.50f, 0.85f, -1.85f, 0.30f, -1.75f, 0.31f, 2.5f, {0.86f, 0.78f, 0.30f, 1}},
    {"traffic_van", 4.9f, 1.95f, 0.34f, 1.10f, 2.05f, 1.55f, -2.40f, 1.10f, -2.40f, 0.36f, 3.0f, {0.90f, 0.90f, 0.88f, 1}},
};

const glm::vec4 kGlass{0.25f, 0.35f, 0.42f, 1};
const glm::vec4 kTyre{0.06f, 0.06f, 0.06f, 1};
const glm::vec4 kTrim{0.22f, 0.22f, 0.24f, 1};
const glm::vec4 kHeadlight{1.0f, 0.95f, 0.75f, 1};
const glm::vec4 kTaillight{0.85f, 0.05f, 0.05f, 1};
constexpr float kDoorOpen = 65;      // degrees
constexpr float kDoorTime = 0.6f;    // seconds to open
constexpr int kWheelSides = 8;

// The plane: a small propeller aircraft. Its gear folds back about x, wheels to the tail.
const glm::vec4 kPlaneBody{0.92f, 0.92f, 0.90f, 1};
const glm::vec4 kPlaneStripe{0.10f, 0.25f, 0.60f, 1};
constexpr float kGearFold = 95;      // degrees, raised
constexpr float kGearTime = 1.5f;    // seconds from raised to lowered
constexpr float kPropellerTurn = 0.12f;   // seconds a turn in the spin clip

// The hovercraft: a hull on a rubber skirt, pushed by two fans at the back.
const glm::vec4 kHull{0.95f, 0.55f, 0.10f, 1};
const glm::vec4 kSkirt{0.08f, 0.08f, 0.09f, 1};
constexpr float kFanTurn = 0.2f;

enum CarSlot { Paint, Glass, Tyre, Trim, Headlight, Taillight };

// A clip that turns `joint` from one pose to another, as an opening door or a lowering gear does.
Clip swing(const std::string& name, float length, const std::vector<std::pair<std::string, glm::vec3>>& joints,
           glm::vec3 from, glm::vec3 to)
{
    Clip c;
    c.name = name;
    c.length = length;
    Key a{0, {}}, b{length, {}};
    for (const auto& [joint, sign] : joints) {
        a.pose[joint].euler = from * sign;
        b.pose[joint].euler = to * sign;
    }
    c.keys = {a, b};
    return c;
}

// A full turn about z, again and again.
Clip spin(const std::string& name, float turn, const std::vector<std::string>& joints)
{
    Clip c;
    c.name = name;
    c.length = turn;
    c.loop = true;
    c.easing = Easing::Linear;
    for (int k = 0; k <= 3; ++k) {
        Key key{turn * k / 3, {}};
        for (const std::string& j : joints) {
            key.pose[j].euler = {0, 0, 120.0f * k};
        }
        c.keys.push_back(key);
    }
    return c;
}

Model car(const CarShape& c)
{
    Model m;
    m.name = c.name;
    m.materials = {{"paint", c.paint, 0.3f, 0.4f},   {"glass", kGlass, 0.1f, 0.1f},    {"tyre", kTyre, 0, 0.95f},
                   {"trim", kTrim, 0.4f, 0.6f},       {"headlight", kHeadlight, 0, 0.3f}, {"taillight", kTaillight, 0, 0.4f}};
    const float w = c.width / 2, l = c.length / 2, r = c.wheelRadius, axle = c.wheelBase / 2;
    const float track = w - 0.16f, tyre = 0.24f;
    m.joints.push_back({"Chassis", -1, {0, 0, 0}});
    const struct {
        const char* name;
        float x, z;
    } wheels[] = {{"WheelFL", track, axle}, {"WheelFR", -track, axle}, {"WheelRL", track, -axle}, {"WheelRR", -track, -axle}};
    for (const auto& wh : wheels) {
        m.joints.push_back({wh.name, 0, {wh.x, r, wh.z}});
    }
    const float doorFront = c.cabinFront - 0.05f, doorLength = std::min(1.15f, doorFront - c.cabinBack + 0.1f);
    m.joints.push_back({"DoorL", 0, {w, (c.sill + c.belt) / 2, doorFront}});
    m.joints.push_back({"DoorR", 0, {-w, (c.sill + c.belt) / 2, doorFront}});

    Shapes s(m);
    const float floor = c.sill + 0.08f;
    s.box(0, Paint, {-w, floor, -l}, {w, c.belt, l});
    s.box(0, Trim, {-w + 0.05f, c.sill, -l + 0.1f}, {w - 0.05f, floor, l - 0.1f});
    // The cabin narrows and shortens to the roof; the roof is painted.
    s.taper(0, Glass, Axis::Y, {0, c.belt, (c.cabinFront + c.cabinBack) / 2}, {0, c.roof - 0.05f, (c.roofFront + c.roofBack) / 2},
            {w - 0.06f, (c.cabinFront - c.cabinBack) / 2}, {w - 0.16f, (c.roofFront - c.roofBack) / 2});
    s.box(0, Paint, {-w + 0.16f, c.roof - 0.05f, c.roofBack}, {w - 0.16f, c.roof, c.roofFront});
    s.box(0, Trim, {-w, c.sill + 0.05f, l}, {w, floor + 0.12f, l + 0.06f});
    s.box(0, Trim, {-w, c.sill + 0.05f, -l - 0.06f}, {w, floor + 0.12f, -l});
    for (float side : {1.0f, -1.0f}) {
        s.box(0, Headlight, {side * (w - 0.08f) - 0.18f, c.belt - 0.18f, l}, {side * (w - 0.08f) + 0.18f, c.belt - 0.06f, l + 0.02f});
        s.box(0, Taillight, {side * (w - 0.08f) - 0.16f, c.belt - 0.18f, -l - 0.02f}, {side * (w - 0.08f) + 0.16f, c.belt - 0.06f, -l});
    }
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 centre = m.joints[1 + i].offset;
        const float out = centre.x > 0 ? 1.0f : -1.0f;
        s.prism(1 + i, Tyre, Axis::X, centre - glm::vec3(tyre / 2, 0, 0), centre + glm::vec3(tyre / 2, 0, 0), r, kWheelSides);
        s.prism(1 + i, Trim, Axis::X, centre + glm::vec3(out * tyre / 2, 0, 0), centre + glm::vec3(out * (tyre / 2 + 0.02f), 0, 0),
                r * 0.55f, kWheelSides);
    }
    for (int d = 0; d < 2; ++d) {
        const int joint = 5 + d;
        const float x = d == 0 ? w : -w, out = d == 0 ? 0.03f : -0.03f;
        s.box(joint, Paint, {std::min(x, x + out), floor + 0.02f, doorFront - doorLength}, {std::max(x, x + out), c.belt - 0.02f, doorFront});
        s.box(joint, Trim, {std::min(x + out, x + 2 * out), c.belt - 0.16f, doorFront - 0.35f},
              {std::max(x + out, x + 2 * out), c.belt - 0.12f, doorFront - 0.2f});
    }
    // Each door swings its back edge out, away from the car.
    m.clips.push_back(swing("DoorLOpen", kDoorTime, {{"DoorL", {1, 1, 1}}}, {0, 0, 0}, {0, -kDoorOpen, 0}));
    m.clips.push_back(swing("DoorROpen", kDoorTime, {{"DoorR", {1, 1, 1}}}, {0, 0, 0}, {0, kDoorOpen, 0}));
    return m;
}

Model plane()
{
    Model m;
    m.name = "plane";
    m.materials = {{"body", kPlaneBody, 0.3f, 0.5f}, {"stripe", kPlaneStripe, 0.2f, 0.5f}, {"glass", kGlass, 0.1f, 0.1f},
                   {"tyre", kTyre, 0, 0.95f},         {"trim", kTrim, 0.4f, 0.6f}};
    enum { Body, Stripe, Glass, Tyre, Trim };
    m.joints = {{"Fuselage", -1, {0, 0, 0}},
                {"Propeller", 0, {0, 1.35f, 3.35f}},
                {"Gear", 0, {0, 0.95f, 1.9f}},
                {"GearRear", 0, {0, 1.05f, -0.3f}}};
    Shapes s(m);
    // Fuselage: a nose, the cabin and a long taper to the tail.
    s.taper(0, Body, Axis::Z, {0, 1.35f, 3.3f}, {0, 1.4f, 1.6f}, {0.35f, 0.32f}, {0.55f, 0.5f});
    s.taper(0, Body, Axis::Z, {0, 1.4f, 1.6f}, {0, 1.45f, -0.2f}, {0.55f, 0.5f}, {0.55f, 0.55f});
    s.taper(0, Body, Axis::Z, {0, 1.45f, -0.2f}, {0, 1.75f, -4.2f}, {0.55f, 0.55f}, {0.12f, 0.18f});
    s.taper(0, Glass, Axis::Z, {0, 1.95f, 1.4f}, {0, 2.0f, 0.0f}, {0.42f, 0.06f}, {0.45f, 0.14f});
    s.box(0, Stripe, {-0.56f, 1.3f, -2.0f}, {0.56f, 1.42f, 1.6f});
    // Wings, tailplane and fin.
    s.taper(0, Body, Axis::X, {0, 1.15f, 0.8f}, {5.2f, 1.3f, 0.7f}, {0.08f, 0.85f}, {0.04f, 0.55f});
    s.taper(0, Body, Axis::X, {0, 1.15f, 0.8f}, {-5.2f, 1.3f, 0.7f}, {0.08f, 0.85f}, {0.04f, 0.55f});
    s.box(0, Stripe, {4.6f, 1.28f, 0.2f}, {5.2f, 1.34f, 1.2f});
    s.box(0, Stripe, {-5.2f, 1.28f, 0.2f}, {-4.6f, 1.34f, 1.2f});
    s.taper(0, Body, Axis::X, {0, 1.75f, -3.9f}, {1.8f, 1.78f, -3.95f}, {0.04f, 0.4f}, {0.03f, 0.25f});
    s.taper(0, Body, Axis::X, {0, 1.75f, -3.9f}, {-1.8f, 1.78f, -3.95f}, {0.04f, 0.4f}, {0.03f, 0.25f});
    s.taper(0, Stripe, Axis::Y, {0, 1.75f, -3.85f}, {0, 2.9f, -4.2f}, {0.05f, 0.45f}, {0.04f, 0.25f});
    // The propeller's hub and two blades, turning about z.
    s.taper(1, Trim, Axis::Z, {0, 1.35f, 3.3f}, {0, 1.35f, 3.6f}, {0.16f, 0.16f}, {0.04f, 0.04f});
    s.box(1, Trim, {-0.06f, 0.35f, 3.42f}, {0.06f, 2.35f, 3.46f});
    s.box(1, Trim, {-1.0f, 1.29f, 3.42f}, {1.0f, 1.41f, 3.46f});
    // The main gear: struts down to two wheels, lowered in the bind pose.
    for (float x : {0.9f, -0.9f}) {
        s.box(2, Trim, {x - 0.04f, 0.3f, 1.86f}, {x + 0.04f, 1.0f, 1.94f});
        s.prism(2, Tyre, Axis::X, {x - 0.09f, 0.28f, 1.9f}, {x + 0.09f, 0.28f, 1.9f}, 0.28f, 10);
    }
    s.box(2, Trim, {-0.94f, 0.95f, 1.86f}, {0.94f, 1.03f, 1.94f});
    s.box(3, Trim, {-0.03f, 0.3f, -0.33f}, {0.03f, 1.1f, -0.27f});
    s.prism(3, Tyre, Axis::X, {-0.06f, 0.2f, -0.3f}, {0.06f, 0.2f, -0.3f}, 0.2f, 10);
    m.clips.push_back(swing("GearDown", kGearTime, {{"Gear", {1, 1, 1}}, {"GearRear", {1, 1, 1}}}, {kGearFold, 0, 0}, {0, 0, 0}));
    m.clips.push_back(swing("GearUp", kGearTime, {{"Gear", {1, 1, 1}}, {"GearRear", {1, 1, 1}}}, {0, 0, 0}, {kGearFold, 0, 0}));
    m.clips.push_back(spin("Propeller", kPropellerTurn, {"Propeller"}));
    return m;
}

Model hovercraft()
{
    Model m;
    m.name = "hovercraft";
    m.materials = {{"hull", kHull, 0.2f, 0.5f}, {"skirt", kSkirt, 0, 0.95f}, {"glass", kGlass, 0.1f, 0.1f}, {"trim", kTrim, 0.4f, 0.6f}};
    enum { HullSlot, SkirtSlot, Glass, Trim };
    m.joints = {{"Hull", -1, {0, 0, 0}}, {"Skirt", 0, {0, 0.3f, 0}}, {"FanL", 0, {0.75f, 1.65f, -2.0f}}, {"FanR", 0, {-0.75f, 1.65f, -2.0f}}};
    Shapes s(m);
    s.taper(1, SkirtSlot, Axis::Y, {0, 0, 0}, {0, 0.55f, 0}, {1.2f, 2.3f}, {1.35f, 2.55f});
    s.box(0, HullSlot, {-1.3f, 0.55f, -2.5f}, {1.3f, 0.95f, 2.5f});
    s.taper(0, Glass, Axis::Y, {0, 0.95f, 0.6f}, {0, 1.55f, 0.3f}, {0.8f, 0.9f}, {0.65f, 0.6f});
    s.box(0, HullSlot, {-0.7f, 1.55f, -0.35f}, {0.7f, 1.62f, 0.95f});
    for (float x : {0.75f, -0.75f}) {
        // The duct stands still; the fan inside it turns about z.
        s.box(0, HullSlot, {x - 0.6f, 0.95f, -2.15f}, {x + 0.6f, 1.05f, -1.85f});
        s.box(0, HullSlot, {x - 0.6f, 2.25f, -2.15f}, {x + 0.6f, 2.35f, -1.85f});
        s.box(0, HullSlot, {x - 0.6f, 0.95f, -2.15f}, {x - 0.5f, 2.35f, -1.85f});
        s.box(0, HullSlot, {x + 0.5f, 0.95f, -2.15f}, {x + 0.6f, 2.35f, -1.85f});
        const int fan = x > 0 ? 2 : 3;
        s.prism(fan, Trim, Axis::Z, {x, 1.65f, -2.05f}, {x, 1.65f, -1.95f}, 0.1f, 8);
        s.box(fan, Trim, {x - 0.48f, 1.61f, -2.02f}, {x + 0.48f, 1.69f, -1.98f});
        s.box(fan, Trim, {x - 0.04f, 1.17f, -2.02f}, {x + 0.04f, 2.13f, -1.98f});
    }
    m.clips.push_back(spin("Fans", kFanTurn, {"FanL", "FanR"}));
    return m;
}

} // namespace

std::vector<Model> vehicles()
{
    std::vector<Model> out;
    for (const CarShape& c : kCars) {
        out.push_back(car(c));
    }
    out.push_back(plane());
    out.push_back(hovercraft());
    return out;
}

} // namespace models
