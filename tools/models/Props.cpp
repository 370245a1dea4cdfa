// Small props the levels place: static meshes without joints, standing on y = 0 (the phone and
// the bottle on their own base), their fronts towards +z.

#include "tools/models/Model.h"
#include "tools/models/Shapes.h"

namespace models {

namespace {

// ---- Parameters ---------------------------------------------------------------------------
const glm::vec4 kWood{0.55f, 0.38f, 0.20f, 1};
const glm::vec4 kWoodDark{0.36f, 0.24f, 0.12f, 1};
const glm::vec4 kMetal{0.45f, 0.47f, 0.50f, 1};
const glm::vec4 kDark{0.08f, 0.08f, 0.09f, 1};
const glm::vec4 kBarrierRed{0.80f, 0.10f, 0.08f, 1};
const glm::vec4 kWhite{0.92f, 0.92f, 0.90f, 1};
const glm::vec4 kLampLight{1.0f, 0.92f, 0.65f, 1};
const glm::vec4 kLaserRed{1.0f, 0.08f, 0.05f, 1};
const glm::vec4 kScreen{0.10f, 0.55f, 0.35f, 1};
const glm::vec4 kBottleGlass{0.15f, 0.45f, 0.20f, 1};
// Only the crate's outer size follows this; batten thickness and panel inset are fixed in crate().
constexpr float kCrate = 1.0f;          // edge, metres
constexpr float kLampHeight = 4.5f;
constexpr int kRound = 8;                // sides of round things

Model crate()
{
    // The position in this material list is the slot number that the shape calls take second, here
    // 0 for wood and 1 for edge, so reordering it recolours the parts. The -1 they take first
    // stands for no joint.
    Model m{"crate", {{"wood", kWood, 0, 0.9f}, {"edge", kWoodDark, 0, 0.9f}}, {}, {}, {}};
    Shapes s(m);
    const float h = kCrate / 2, e = 0.08f;
    // The panels sit 1 cm inside the battens' outer faces, at 0.49 against 0.5, so the two
    // materials never share a plane there and flicker.
    s.box(-1, 0, {-h + 0.01f, 0.01f, -h + 0.01f}, {h - 0.01f, kCrate - 0.01f, h - 0.01f});
    // Battens along the twelve edges.
    for (float a : {-1.0f, 1.0f}) {
        for (float b : {-1.0f, 1.0f}) {
            // Each pass adds one batten along y, one along x and one along z, so four passes give
            // twelve. The conditional terms make the thickness grow inwards from the edge: a = 1
            // spans 0.42 to 0.5, a = -1 spans -0.5 to -0.42.
            s.box(-1, 1, {a * h - (a > 0 ? e : 0), 0, b * h - (b > 0 ? e : 0)}, {a * h + (a < 0 ? e : 0), kCrate, b * h + (b < 0 ? e : 0)});
            s.box(-1, 1, {-h, h + a * h - (a > 0 ? e : 0), b * h - (b > 0 ? e : 0)}, {h, h + a * h + (a < 0 ? e : 0), b * h + (b < 0 ? e : 0)});
            s.box(-1, 1, {a * h - (a > 0 ? e : 0), h + b * h - (b > 0 ? e : 0), -h}, {a * h + (a < 0 ? e : 0), h + b * h + (b < 0 ? e : 0), h});
        }
    }
    return m;
}

Model barrier()
{
    Model m{"barrier", {{"stripe", kBarrierRed, 0, 0.6f}, {"white", kWhite, 0, 0.6f}, {"metal", kMetal, 0.6f, 0.5f}}, {}, {}, {}};
    Shapes s(m);
    // A bar of alternating stripes on two A-shaped legs.
    const int stripes = 6;
    const float width = 2.0f, y = 0.9f;
    for (int i = 0; i < stripes; ++i) {
        // Multiplying by the float width first avoids integer division. Stripe 0 runs from -1 to
        // about -0.667, and each stripe ends where the next begins, so the bar has no gaps.
        const float x0 = -width / 2 + width * i / stripes, x1 = -width / 2 + width * (i + 1) / stripes;
        s.box(-1, i % 2, {x0, y - 0.12f, -0.03f}, {x1, y + 0.12f, 0.03f});
    }
    for (float x : {-0.85f, 0.85f}) {
        s.box(-1, 2, {x - 0.03f, 0, -0.25f}, {x + 0.03f, 0.05f, 0.25f});
        // The post stops at the bar's underside, 0.9 - 0.12 = 0.78.
        s.box(-1, 2, {x - 0.025f, 0.05f, -0.025f}, {x + 0.025f, y - 0.12f, 0.025f});
    }
    return m;
}

Model lamp()
{
    Model m{"lamp", {{"metal", kDark, 0.6f, 0.5f}, {"light", kLampLight, 0, 0.2f}}, {}, {}, {}};
    Shapes s(m);
    s.prism(-1, 0, Axis::Y, {0, 0, 0}, {0, 0.3f, 0}, 0.14f, kRound);
    s.prism(-1, 0, Axis::Y, {0, 0.3f, 0}, {0, kLampHeight, 0}, 0.06f, kRound);
    // The arm ends at z = 0.9, just inside the head, whose back face lies between 0.87 and 0.89,
    // so no gap shows at the join.
    s.box(-1, 0, {-0.04f, kLampHeight - 0.08f, -0.04f}, {0.04f, kLampHeight, 0.9f});
    s.taper(-1, 0, Axis::Y, {0, kLampHeight - 0.12f, 0.95f}, {0, kLampHeight + 0.02f, 0.95f}, {0.22f, 0.14f}, {0.08f, 0.06f});
    // The light's top meets the head's underside at kLampHeight - 0.12; change both together.
    s.box(-1, 1, {-0.18f, kLampHeight - 0.16f, 0.85f}, {0.18f, kLampHeight - 0.12f, 1.05f});
    return m;
}

Model laserEmitter()
{
    Model m{"laser_emitter", {{"metal", kMetal, 0.7f, 0.4f}, {"lens", kLaserRed, 0, 0.2f}}, {}, {}, {}};
    Shapes s(m);
    // A housing on a wall bracket; the beam leaves the lens along +z.
    s.box(-1, 0, {-0.12f, 0, -0.06f}, {0.12f, 0.04f, 0.06f});
    s.box(-1, 0, {-0.08f, 0.04f, -0.08f}, {0.08f, 0.2f, 0.1f});
    // The lens starts on the housing's front face, z = 0.1, at the middle of its height, 0.04 to
    // 0.2.
    s.prism(-1, 1, Axis::Z, {0, 0.12f, 0.1f}, {0, 0.12f, 0.13f}, 0.04f, kRound);
    return m;
}

Model hackingPanel()
{
    Model m{"hacking_panel", {{"casing", kMetal, 0.5f, 0.5f}, {"screen", kScreen, 0, 0.2f}, {"keys", kDark, 0, 0.7f}}, {}, {}, {}};
    Shapes s(m);
    // A box on a post, its screen and keypad facing +z.
    s.box(-1, 0, {-0.05f, 0, -0.05f}, {0.05f, 1.0f, 0.05f});
    s.box(-1, 0, {-0.3f, 1.0f, -0.08f}, {0.3f, 1.6f, 0.08f});
    s.box(-1, 1, {-0.24f, 1.3f, 0.08f}, {0.24f, 1.54f, 0.09f});
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Key centres run from -0.18 to 0.18 in x, leaving 4 cm between keys. The top row ends
            // at 1.22 + 0.05 = 1.27, just under the screen at 1.3, so a fourth row would run into
            // it.
            const float x = -0.18f + col * 0.12f, y = 1.08f + row * 0.07f;
            s.box(-1, 2, {x - 0.04f, y, 0.08f}, {x + 0.04f, y + 0.05f, 0.1f});
        }
    }
    return m;
}

Model phone()
{
    Model m{"phone", {{"casing", kDark, 0.2f, 0.5f}, {"screen", kScreen, 0, 0.2f}}, {}, {}, {}};
    Shapes s(m);
    // Lying on its back, screen up, top towards +z.
    s.box(-1, 0, {-0.035f, 0, -0.07f}, {0.035f, 0.012f, 0.07f});
    // The screen stands 2 mm proud of the casing, as a flush one would share its plane.
    s.box(-1, 1, {-0.03f, 0.012f, -0.05f}, {0.03f, 0.014f, 0.06f});
    return m;
}

Model bottle()
{
    Model m{"bottle", {{"glass", kBottleGlass, 0.1f, 0.15f}, {"cap", kMetal, 0.6f, 0.5f}}, {}, {}, {}};
    Shapes s(m);
    s.prism(-1, 0, Axis::Y, {0, 0, 0}, {0, 0.2f, 0}, 0.035f, kRound);
    // Each section starts at the height where the one below ends, so changing one height means
    // moving everything above it.
    s.prism(-1, 0, Axis::Y, {0, 0.2f, 0}, {0, 0.24f, 0}, 0.022f, kRound);
    s.prism(-1, 0, Axis::Y, {0, 0.24f, 0}, {0, 0.3f, 0}, 0.013f, kRound);
    s.prism(-1, 1, Axis::Y, {0, 0.3f, 0}, {0, 0.315f, 0}, 0.015f, kRound);
    return m;
}

} // namespace

std::vector<Model> props()
{
    // The program's main writes each model to a file called after its name, so a new prop needs a
    // name no other model has, or one overwrites the other.
    return {crate(), barrier(), lamp(), laserEmitter(), hackingPanel(), phone(), bottle()};
}

} // namespace models
