// The humanoid: a low-poly body of boxes on a humanoid skeleton, and its clips.
//
// Poses are written for the right side and mirrored to the left, so one set of signs reads for
// both. The character faces +z; here its left is +x and its right −x, as glTF has it (the file is
// mirrored into the engine's axes when written).
//   arms (Arm):        y + swings forward, z + lowers from the T-pose (90 hangs at the side),
//                      x twists the arm about its length
//   elbows (ForeArm):  y + bends the forearm forward (towards the arm's front)
//   legs (UpLeg):      x − lifts the thigh forward, z − spreads it outward
//   knees (Leg):       x + bends the shin back;   feet (Foot): x + points the toes down
//   body (Hips, Spine…, Neck, Head): x + bends forward, y + turns left, z + leans right

#include "tools/models/Model.h"
#include "tools/models/Shapes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace models {

namespace {

// ---- Parameters ---------------------------------------------------------------------------
// The skeleton in the bind pose (a T-pose), metres: each joint's offset from its parent.
const std::string kPrefix = "mixamorig:";
// The legs are straight in the bind pose: 0.95 less the 0.05 drop to the hip joints, the thigh's
// 0.42 and the shin's 0.40 leaves 0.08, which is kAnkle. Change one and another has to follow, or
// the feet leave the ground. The 0.05 is written out both in kSkeleton and in plantLeg().
constexpr float kHipsHeight = 0.95f;
constexpr float kThigh = 0.42f;       // hip to knee
constexpr float kShin = 0.40f;        // knee to ankle
constexpr float kAnkle = 0.08f;       // ankle above the ground
constexpr float kHipSide = 0.10f;     // hip joints either side of the middle
constexpr float kUpperArm = 0.28f;
constexpr float kForearm = 0.25f;

// Default colours of the slots (outfits override them).
const glm::vec4 kSkin{0.80f, 0.60f, 0.46f, 1};
const glm::vec4 kShirt{0.55f, 0.55f, 0.58f, 1};
const glm::vec4 kTrousers{0.20f, 0.22f, 0.28f, 1};
const glm::vec4 kShoes{0.10f, 0.09f, 0.08f, 1};
const glm::vec4 kHair{0.18f, 0.12f, 0.08f, 1};
const glm::vec4 kHat{0.18f, 0.12f, 0.08f, 1};   // no hat: the hair's colour, a fuller hairdo

// Numbers the materials: the order must match the list in humanoid(), as the shapes in body() name
// their material by this value.
enum Slot { Skin, Shirt, Trousers, Shoes, Hair, Hat };

// One row of the skeleton table. Names lack kPrefix, and parent is null for the root.
struct JointDef {
    const char* name;
    const char* parent;
    glm::vec3 offset;
};

// Parents stand before their children, because body() looks a parent up among the joints already
// added. Left and right rows must stay mirror images in x, since poses are mirrored from one side
// to the other.
const JointDef kSkeleton[] = {
    {"Hips", nullptr, {0, kHipsHeight, 0}},
    {"Spine", "Hips", {0, 0.10f, 0}},
    {"Spine1", "Spine", {0, 0.12f, 0}},
    {"Spine2", "Spine1", {0, 0.12f, 0}},
    {"Neck", "Spine2", {0, 0.17f, 0}},
    {"Head", "Neck", {0, 0.10f, 0}},
    {"LeftShoulder", "Spine2", {0.05f, 0.12f, 0}},
    {"LeftArm", "LeftShoulder", {0.13f, 0, 0}},
    {"LeftForeArm", "LeftArm", {kUpperArm, 0, 0}},
    {"LeftHand", "LeftForeArm", {kForearm, 0, 0}},
    {"RightShoulder", "Spine2", {-0.05f, 0.12f, 0}},
    {"RightArm", "RightShoulder", {-0.13f, 0, 0}},
    {"RightForeArm", "RightArm", {-kUpperArm, 0, 0}},
    {"RightHand", "RightForeArm", {-kForearm, 0, 0}},
    {"LeftUpLeg", "Hips", {kHipSide, -0.05f, 0}},
    {"LeftLeg", "LeftUpLeg", {0, -kThigh, 0}},
    {"LeftFoot", "LeftLeg", {0, -kShin, 0}},
    {"LeftToeBase", "LeftFoot", {0, -0.05f, 0.12f}},
    {"RightUpLeg", "Hips", {-kHipSide, -0.05f, 0}},
    {"RightLeg", "RightUpLeg", {0, -kThigh, 0}},
    {"RightFoot", "RightLeg", {0, -kShin, 0}},
    {"RightToeBase", "RightFoot", {0, -0.05f, 0.12f}},
};

// ---- Poses --------------------------------------------------------------------------------
constexpr double kPi = 3.14159265358979323846;
double deg(double rad) { return rad * 180.0 / kPi; }

// Reflects a turn from one side to the other: the pitch about x stays, the turns about y and z
// change sign. Applied twice it gives the first value back.
glm::vec3 mirrored(glm::vec3 e) { return {e.x, -e.y, -e.z}; }

using Joints = std::map<std::string, JointPose>;

// Bends a leg so that its foot stands flat on the ground `forward` metres in front of its bind
// place, from where the hips are (turned about x only). `name` turns a joint's short name into the
// map's key.
template <typename Name>
void plantLeg(Joints& joints, const std::string& side, float forward, Name name)
{
    // Solves the leg as a triangle of thigh, shin and the line from hip to ankle. For guard(),
    // with the hips 0.06 lower and the left foot 0.16 ahead, dz = 0.16, dy = 0.76 and d = 0.777.
    // The line points 11.9 degrees forward, the thigh goes 18.2 beyond it to −30.1, the knee bends
    // 37.4 and the foot turns −7.3.
    const JointPose h = joints[name("Hips")];
    // The triangle lies in the y-z plane. A turn of the hips about y or z would tilt the leg out
    // of it, and the angles below would no longer fit.
    assert(h.euler.y == 0 && h.euler.z == 0);
    const double p = h.euler.x * kPi / 180.0;
    // The hip joint hangs 0.05 below the hips and swings with their pitch, so both its height and
    // its depth depend on p.
    const double hipY = kHipsHeight + h.shift.y - 0.05 * std::cos(p);
    const double hipZ = h.shift.z - 0.05 * std::sin(p);
    const double dz = forward - hipZ, dy = hipY - kAnkle;
    // Past the leg's reach of 0.82 the leg points at the place but the foot stops short of it. The
    // factor keeps d just under full stretch, so the knee's acos argument stays above −1; standing
    // upright therefore leaves a knee bend of about half a degree.
    const double d = std::min(std::sqrt(dz * dz + dy * dy), (kThigh + kShin) * 0.99999);
    const double towards = std::atan2(dz, dy);   // forward of straight down
    // The law of cosines gives the angle between the thigh and the line to the ankle. The knee's
    // bend below is what its inner angle lacks to 180 degrees.
    const double hip = std::acos((kThigh * kThigh + d * d - kShin * kShin) / (2 * kThigh * d));
    const double knee = kPi - std::acos((kThigh * kThigh + kShin * kShin - d * d) / (2 * kThigh * kShin));
    // The thigh hangs from the hips and inherits their pitch, so that pitch is taken off here.
    const float thigh = static_cast<float>(deg(-(towards + hip)) - h.euler.x);   // forward is negative
    const float bend = static_cast<float>(deg(knee));
    JointPose& up = joints[name(side + "UpLeg")];
    // Just the pitch is replaced; y and z turns already on the thigh stay.
    up.euler = {thigh, up.euler.y, up.euler.z};
    joints[name(side + "Leg")].euler = {bend, 0, 0};
    // Undoes the sum of the pitches above the foot, which keeps the sole level.
    joints[name(side + "Foot")].euler = {-(h.euler.x + thigh + bend), 0, 0};
}

// A whole-body pose under construction, by joint names without the prefix; every joint starts at
// its bind pose, so that each clip holds the whole body. A planted foot stays on the ground all
// the way to the next key that plants it too.
class Body {
public:
    // Fills in the whole skeleton. This lets set() catch a misspelt name, and a joint left
    // unmentioned is keyed at its bind pose rather than missing from the clip.
    Body()
    {
        for (const JointDef& j : kSkeleton) {
            joints_[j.name] = {};
        }
    }

    // Replaces one joint's turn; its shift stays. Setting a thigh, knee or foot by hand gives up
    // that side's plant, as a later hips() or the clip's adjust would otherwise overwrite it.
    // Order counts: set() after plant() frees the leg, plant() after set() takes it back.
    Body& set(const std::string& joint, glm::vec3 euler)
    {
        assert(joints_.count(joint));
        joints_[joint].euler = euler;
        for (const char* side : {"Left", "Right"}) {
            if (joint == side + std::string("UpLeg") || joint == side + std::string("Leg") || joint == side + std::string("Foot")) {
                planted_.erase(side);
            }
        }
        return *this;
    }
    Body& right(const std::string& part, glm::vec3 euler) { return set("Right" + part, euler); }
    // The caller writes right-side signs and the mirror turns them round: {0, 5, 70} is stored as
    // {0, −5, −70}.
    Body& left(const std::string& part, glm::vec3 euler) { return set("Left" + part, mirrored(euler)); }
    Body& both(const std::string& part, glm::vec3 euler) { return right(part, euler).left(part, euler); }
    // Replaces both the shift and the turn of the hips, then solves the planted legs again so that
    // the feet stay where they stood. While a foot is planted the turn may be about x alone, as
    // plantLeg() asserts. Going through set() instead would leave the legs unsolved.
    Body& hips(glm::vec3 shift, glm::vec3 euler = {0, 0, 0})
    {
        joints_["Hips"] = {euler, shift};
        replant();
        return *this;
    }
    Body& spine(glm::vec3 euler)   // spread over the three spine joints
    {
        // The thirds add up along the chain: −18 about y becomes −6 at each joint. A second call
        // replaces the first rather than adding to it.
        return set("Spine", euler / 3.0f).set("Spine1", euler / 3.0f).set("Spine2", euler / 3.0f);
    }

    // Keeps the foot's place besides solving the leg, because replant() and the clip's adjust need
    // the place and not the angles.
    Body& plant(const std::string& side, float forward)
    {
        planted_[side] = forward;
        plantLeg(joints_, side, forward, [](const std::string& n) { return n; });
        return *this;
    }
    Body& plant(float leftForward, float rightForward) { return plant("Left", leftForward).plant("Right", rightForward); }
    const std::map<std::string, float>& planted() const { return planted_; }

    // The same pose with left and right swapped.
    Body mirror() const
    {
        // Written straight into the new body, past set(), which would drop the plants. The legs
        // need no new solution, as the mirrored angles fit the mirrored hips.
        Body b;
        for (const auto& [name, p] : joints_) {
            b.joints_[swapped(name)] = {mirrored(p.euler), {-p.shift.x, p.shift.y, p.shift.z}};
        }
        for (const auto& [side, forward] : planted_) {
            b.planted_[swapped(side)] = forward;
        }
        return b;
    }

    Pose pose() const
    {
        Pose out;
        for (const auto& [name, p] : joints_) {
            // The prefix is added only on the way out; the rest of the class works with short
            // names.
            out[kPrefix + name] = p;
        }
        return out;
    }

private:
    static std::string swapped(const std::string& name)
    {
        // rfind() from position 0 tests whether the name starts with the word; 4 and 5 are the
        // lengths cut off. Joints on the middle line, such as Spine, keep their name.
        if (name.rfind("Left", 0) == 0) {
            return "Right" + name.substr(4);
        }
        if (name.rfind("Right", 0) == 0) {
            return "Left" + name.substr(5);
        }
        return name;
    }
    void replant()
    {
        for (const auto& [side, forward] : planted_) {
            plantLeg(joints_, side, forward, [](const std::string& n) { return n; });
        }
    }

    Joints joints_;
    std::map<std::string, float> planted_;   // side → how far forward its foot stands
};

// Turns timed bodies into a clip. The first key must be at 0 and the times must rise, as the
// writer expects. Loops run a smooth curve through their keys, while the others ease to a stop at
// each one. The feet's places are kept beside the poses, since a pose holds just turns and shifts.
Clip clip(const std::string& name, float length, bool loop, std::vector<std::pair<float, Body>> keys)
{
    Clip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    c.easing = loop ? Easing::Smooth : Easing::EaseInOut;
    std::vector<std::pair<float, std::map<std::string, float>>> planted;
    for (const auto& [t, body] : keys) {
        c.keys.push_back({t, body.pose()});
        planted.push_back({t, body.planted()});
    }
    // Closes the cycle as the sampling does, with the first key's places again at the end;
    // otherwise the feet would have nothing to slide to after the last key.
    if (loop) {
        planted.push_back({length, planted.front().second});
    }
    // Between two keys that plant the same foot, the foot slides evenly from one place to the other
    // on the ground, whatever the hips do.
    c.adjust = [planted](float t, Pose& pose) {
        std::size_t i = 0;
        while (i + 2 < planted.size() && t >= planted[i + 1].first) {
            ++i;
        }
        const auto& [t0, a] = planted[i];
        // With one key, min() picks the same entry twice; t1 then equals t0 and u is 0.
        const auto& [t1, b] = planted[std::min(i + 1, planted.size() - 1)];
        const float u = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0f, 1.0f) : 0.0f;
        // A foot planted in just one of the two keys is left to its interpolated angles. For one
        // that goes from 0 to 0.2 between 0 and 0.25 s, u is 0.5 at 0.125 s and the foot stands at
        // 0.1.
        for (const auto& [side, from] : a) {
            const auto to = b.find(side);
            if (to != b.end()) {
                plantLeg(pose, side, from + (to->second - from) * u, [](const std::string& n) { return kPrefix + n; });
            }
        }
    };
    return c;
}

// Standing at ease, arms hanging.
Body relaxed()
{
    // The arms stop 10 degrees short of hanging straight down. Idle, Jump, Throw and both deaths
    // start from this pose, so a change here moves them too.
    return Body().both("Arm", {0, 8, 80}).both("ForeArm", {0, 12, 0}).plant(0, 0);
}

// The fighting guard: left foot forward, knees soft, fists up before the chin.
Body guard(float dip = 0)
{
    // dip lowers the hips alone: the feet stay planted and the knees take it up. The punches, the
    // kick, the stick blow and the recoil all build on this pose by replacing some of its joints,
    // so edits here carry through to them.
    return Body()
        .hips({0, -0.06f - dip, 0})
        .plant(0.16f, -0.14f)
        .spine({4, -18, 0})
        .set("Head", {0, 15, 0})
        .right("Arm", {-52, 36, 68})
        .right("ForeArm", {0, 118, 0})
        .left("Arm", {-48, 40, 64})
        .left("ForeArm", {0, 104, 0});
}

// The right fist driven straight out at chest height, the body turned into it.
Body punchRight()
{
    // Replaces the trunk, head and right arm of guard(); the left arm and the planted feet carry
    // over. The trunk swings from −18 to 30 about y while the elbow opens from 118 to 4, and
    // together they carry the fist forward.
    return guard()
        .spine({6, 30, 0})
        .set("Head", {0, -20, 0})
        .right("Shoulder", {0, 10, 0})
        .right("Arm", {0, 62, 4})
        .right("ForeArm", {0, 4, 0});
}

Body punchLeft()
{
    // spine() and set() do not mirror, so the signs of the trunk's and head's turns are reversed
    // by hand here, while left() takes the arm's values in right-side signs.
    return guard()
        .spine({6, -36, 0})
        .set("Head", {0, 30, 0})
        .left("Shoulder", {0, 10, 0})
        .left("Arm", {0, 66, 4})
        .left("ForeArm", {0, 4, 0});
}

Body crouched()
{
    // The hips' pitch of 22 is taken off again in plantLeg(), so the left leg comes out at about
    // −93 in the thigh and 115 in the knee, with its sole level.
    return Body()
        .hips({0, -0.40f, 0}, {22, 0, 0})
        .plant(0.10f, -0.08f)
        .spine({12, 0, 0})
        .set("Head", {-20, 0, 0})
        .both("Arm", {0, 45, 68})
        .both("ForeArm", {0, 50, 0});
}

// One side of a walking or running stride: the right foot striking the ground ahead.
Body stride(float legSwing, float rearKnee, float armSwing, float elbow, float lean, float dip)
{
    // The hips turn about y, so the feet cannot be planted and the legs are set by angle. The lean
    // is shared out as 0.3 to the hips and 0.7 to the spine. About y, −6 in the hips, 10 in the
    // spine and −4 in the head add up to 0, which keeps the face forward. Each arm swings against
    // the leg on its side.
    return Body()
        .hips({0, -dip, 0}, {lean * 0.3f, -6, 0})
        .spine({lean * 0.7f, 10, 0})
        .set("Head", {0, -4, 0})
        .right("UpLeg", {-legSwing, 0, 0})
        .right("Leg", {6, 0, 0})
        .right("Foot", {-8, 0, 0})
        .left("UpLeg", {legSwing * 0.8f, 0, 0})
        .left("Leg", {rearKnee, 0, 0})
        .left("Foot", {22, 0, 0})
        .right("Arm", {0, -armSwing, 80})
        .left("Arm", {0, armSwing, 80})
        .both("ForeArm", {0, elbow, 0});
}

// Half-way: the right leg under the body, the left passing it with a bent knee.
Body passing(float swingKnee, float elbow, float lean, float rise)
{
    // The swinging thigh lifts in proportion to its knee: a knee of 46 gives −20.7, one of 105
    // gives −47.25. rise moves the hips up, whereas dip in stride() moves them down, so the body
    // bobs between the two.
    return Body()
        .hips({0, rise, 0}, {lean * 0.3f, 0, 0})
        .spine({lean * 0.7f, 0, 0})
        .right("UpLeg", {-4, 0, 0})
        .right("Leg", {10, 0, 0})
        .right("Foot", {-6, 0, 0})
        .left("UpLeg", {-swingKnee * 0.45f, 0, 0})
        .left("Leg", {swingKnee, 0, 0})
        .left("Foot", {10, 0, 0})
        .both("Arm", {0, 0, 80})
        .both("ForeArm", {0, elbow, 0});
}

// Rifle at the right shoulder, pointing forward; the left hand holds it further out.
Body rifle()
{
    // The trunk turns −22 about y, and the neck's 10 and the head's 12 undo it, so the face stays
    // on the line of aim.
    return Body()
        .hips({0, -0.05f, 0})
        .plant(0.18f, -0.16f)
        .spine({6, -22, 0})
        .set("Neck", {0, 10, 0})
        .set("Head", {0, 12, 0})
        .right("Arm", {-17, 41, 39})
        .right("ForeArm", {0, 114, 0})
        .left("Arm", {-44, 80, 30})
        .left("ForeArm", {0, 42, 0});
}

// A pistol in both hands, arms straight out before the eyes.
Body pistol()
{
    // Both arms share one set of values, as the pose is symmetric. The negative z holds them a
    // little above shoulder height.
    return Body()
        .hips({0, -0.04f, 0})
        .plant(0.12f, -0.10f)
        .spine({4, 0, 0})
        .both("Arm", {45, 100, -10})
        .both("ForeArm", {0, 4, 0});
}

Body seated()
{
    // The feet are not planted; the turns of the leg cancel by themselves, −88 + 84 + 4 = 0, which
    // leaves the soles level.
    return Body()
        .hips({0, -0.40f, 0})
        .both("UpLeg", {-88, 0, -6})
        .both("Leg", {84, 0, 0})
        .both("Foot", {4, 0, 0})
        .spine({-8, 0, 0})
        .set("Head", {6, 0, 0})
        .both("Arm", {-29, 20, 67})
        .both("ForeArm", {0, 80, 0});
}

// Builds the clips one after another, with times in seconds. The clips that do not loop start from
// relaxed(), guard(), rifle() or pistol(), the first poses of Idle, FightStance, RifleAim and
// PistolAim, so they join on to those loops.
std::vector<Clip> clips()
{
    std::vector<Clip> out;

    // The pose at 0 returns at 2.4 s by itself: a loop lists no closing key.
    out.push_back(clip("Idle", 2.4f, true,
                       {{0, relaxed()},
                        {1.2f, relaxed().spine({-2, 0, 0}).set("Head", {-2, 6, 0}).both("Arm", {0, 10, 77})}}));

    {
        // Half a cycle is posed and mirror() supplies the other half: the right foot lands at 0,
        // the left leg passes at 0.25, the left foot lands at 0.5. The keys are evenly spaced,
        // which is what the loop's curve takes them to be.
        const Body contact = stride(24, 22, 20, 14, 2, 0.03f);
        const Body pass = passing(46, 16, 2, 0.0f);
        out.push_back(clip("Walk", 1.0f, true, {{0, contact}, {0.25f, pass}, {0.5f, contact.mirror()}, {0.75f, pass.mirror()}}));
    }
    {
        // The same four keys as the walk with a wider swing, a deeper knee and more lean, at steps
        // of 0.7 / 4 = 0.175 s.
        const Body contact = stride(40, 70, 38, 85, 12, 0.05f);
        const Body pass = passing(105, 90, 12, 0.01f);
        out.push_back(clip("Run", 0.7f, true,
                           {{0, contact}, {0.175f, pass}, {0.35f, contact.mirror()}, {0.525f, pass.mirror()}}));
    }

    // Jump: a dip, the push-off, then a tuck held while airborne.
    {
        // The feet are planted up to the key at 0.24 s. push and tuck do not plant them, so from
        // there on the legs follow their own angles and can leave the ground.
        const Body dip = Body().hips({0, -0.22f, 0}, {18, 0, 0}).plant(0, 0).spine({14, 0, 0}).both("Arm", {0, -35, 70}).both("ForeArm", {0, 20, 0});
        const Body push = Body().hips({0, 0.06f, 0}).spine({-6, 0, 0}).both("Foot", {25, 0, 0}).both("Arm", {0, 85, -40}).both("ForeArm", {0, 15, 0});
        const Body tuck = Body()
                              .spine({8, 0, 0})
                              .both("UpLeg", {-55, 0, 0})
                              .both("Leg", {85, 0, 0})
                              .both("Foot", {20, 0, 0})
                              .both("Arm", {0, 60, 20})
                              .both("ForeArm", {0, 45, 0});
        // The last key is the tuck again with the head changed, so the clip ends in the air and
        // does not return to standing.
        out.push_back(clip("Jump", 0.7f, false, {{0, relaxed()}, {0.15f, dip}, {0.24f, Body().hips({0, -0.05f, 0}, {6, 0, 0}).plant(0, 0).spine({4, 0, 0}).both("Arm", {0, 40, 10})}, {0.3f, push}, {0.55f, tuck}, {0.7f, Body(tuck).set("Head", {-6, 0, 0})}}));
    }

    out.push_back(clip("Crouch", 1.6f, true, {{0, crouched()}, {0.8f, crouched().spine({9, 0, 0}).set("Head", {-17, 4, 0})}}));

    // The hips go 3 cm down and up again over planted feet, so the movement shows in the knees.
    out.push_back(clip("FightStance", 1.0f, true, {{0, guard()}, {0.5f, guard(0.03f)}}));

    // Wind-up, blow, a short hold and back. The hold is a second key that moves the arm by just 2
    // degrees, so the fist lingers before it returns.
    out.push_back(clip("Punch", 0.6f, false,
                       {{0, guard()},
                        {0.12f, guard().spine({4, -28, 0}).right("Arm", {-52, 22, 72}).right("ForeArm", {0, 130, 0})},
                        {0.22f, punchRight()},
                        {0.34f, punchRight().right("Arm", {0, 60, 3})},
                        {0.6f, guard()}}));

    // The left-handed counterpart. The wind-up turns the trunk from −18 to −8, away from the
    // blow's −36, to give it a longer way to travel.
    out.push_back(clip("Punch2", 0.55f, false,
                       {{0, guard()},
                        {0.1f, guard().spine({4, -8, 0}).left("Arm", {-48, 30, 68}).left("ForeArm", {0, 114, 0})},
                        {0.2f, punchLeft()},
                        {0.3f, punchLeft().left("Arm", {0, 64, 3})},
                        {0.55f, guard()}}));

    // Kick: the right knee chambers, the leg snaps out forward at hip height, and folds back.
    {
        // hips() solves both legs, then the right() calls free the right one. The left foot is
        // planted at 0.16 in every key of the clip and carries the body. The right is planted in
        // the two guard keys alone, so its leg is interpolated by angle throughout.
        const Body chamber = guard()
                                 .hips({0, -0.04f, 0}, {-6, 0, 0})
                                 .plant("Left", 0.16f)
                                 .right("UpLeg", {-80, 0, 0})
                                 .right("Leg", {105, 0, 0})
                                 .right("Foot", {25, 0, 0})
                                 .spine({-4, -10, 0});
        // Used for two keys in a row, which holds the leg out from 0.36 to 0.5 s.
        const Body out1 = guard()
                              .hips({0, -0.03f, 0}, {-12, 0, 0})
                              .plant("Left", 0.16f)
                              .right("UpLeg", {-76, 0, 0})
                              .right("Leg", {4, 0, 0})
                              .right("Foot", {-20, 0, 0})
                              .spine({-6, -6, 0})
                              .right("Arm", {0, -10, 70});
        out.push_back(clip("Kick", 0.8f, false,
                           {{0, guard()}, {0.2f, chamber}, {0.36f, out1}, {0.5f, out1}, {0.64f, chamber}, {0.8f, guard()}}));
    }

    // HitStick: a stick raised over the right shoulder and brought down in front.
    {
        // An arm z of −70 is well above the shoulder and the strike's 28 is below it; the trunk
        // adds to the blow by bending from −6 to 16.
        const Body raised = guard().spine({-6, -14, 0}).right("Arm", {0, 30, -70}).right("ForeArm", {0, 95, 0});
        const Body strike = guard().spine({16, 14, 0}).right("Arm", {0, 70, 28}).right("ForeArm", {0, 8, 0});
        out.push_back(clip("HitStick", 0.9f, false, {{0, guard()}, {0.3f, raised}, {0.45f, strike}, {0.55f, strike}, {0.9f, guard()}}));
    }

    {
        // The hips jump 6 cm back while the feet stay planted where guard() has them, so the body
        // recoils without a step.
        const Body recoil = guard()
                                .hips({0, -0.08f, -0.06f})
                                .plant(0.16f, -0.14f)
                                .spine({-18, -8, 0})
                                .set("Head", {-22, 18, 0})
                                .both("Arm", {0, 10, 45})
                                .both("ForeArm", {0, 40, 0});
        out.push_back(clip("GetHit", 0.45f, false, {{0, guard()}, {0.1f, recoil}, {0.45f, guard()}}));
    }

    // Dead: the knees give, the body falls back and lies face up.
    {
        // buckle and sitting still plant the feet, which slide a little forward as the hips sink.
        // From falling on the legs are free, because hips this low and this far back lie down
        // rather than stand.
        const Body buckle = Body()
                                .hips({0, -0.32f, -0.05f}, {-12, 0, 0})
                                .plant(0.05f, 0.0f)
                                .spine({-14, 0, 0})
                                .set("Head", {-18, 0, 0})
                                .both("Arm", {0, -10, 40})
                                .both("ForeArm", {0, 30, 0});
        const Body sitting = Body()
                                 .hips({0, -0.52f, -0.22f}, {-30, 0, 0})
                                 .plant(0.12f, 0.08f)
                                 .spine({-10, 0, 0})
                                 .set("Head", {-14, 0, 0})
                                 .both("Arm", {0, -5, 30})
                                 .both("ForeArm", {0, 25, 0});
        const Body falling = Body()
                                 .hips({0, -0.68f, -0.45f}, {-65, 0, 0})
                                 .both("UpLeg", {-35, 0, -4})
                                 .both("Leg", {45, 0, 0})
                                 .both("Foot", {-15, 0, 0})
                                 .spine({-8, 0, 0})
                                 .set("Head", {-10, 0, 0})
                                 .both("Arm", {0, 0, 20})
                                 .both("ForeArm", {0, 20, 0});
        // The pitch of −90 puts the back down, and the hips end 0.95 − 0.83 = 0.12 m above the
        // ground. The legs get different angles so that the body does not lie symmetrically.
        const Body lying = Body()
                               .hips({0, -0.83f, -0.72f}, {-90, 0, 0})
                               .right("UpLeg", {-8, 0, -8})
                               .left("UpLeg", {-16, 0, -5})
                               .right("Leg", {12, 0, 0})
                               .left("Leg", {26, 0, 0})
                               .both("Foot", {30, 0, 0})
                               .set("Head", {0, 35, 0})
                               .both("Arm", {0, 0, 42})
                               .both("ForeArm", {0, 25, 0});
        out.push_back(clip("Dead", 1.3f, false,
                           {{0, relaxed()}, {0.35f, buckle}, {0.55f, sitting}, {0.75f, falling}, {1.0f, lying}, {1.3f, Body(lying).set("Head", {0, 40, 0})}}));
    }

    // DeadTease: stunned: the body shakes stiffly, sinks to the knees and falls face down.
    {
        // sink lowers the hips over planted feet, and s, switching between 1 and −1, throws the
        // trunk, head and arms one way and then the other. With 4 cm more sink at each 0.1 s step,
        // the shaking and the sagging run together.
        auto shake = [](float sink, float s) {
            return Body()
                .hips({0, -sink, 0})
                .plant(0.02f, -0.02f)
                .spine({-8 * s, 6 * s, 0})
                .set("Head", {-14 * s, -10 * s, 0})
                .both("Arm", {0, 5, 55 + 8 * s})
                .both("ForeArm", {0, 15 + 10 * s, 0});
        };
        const Body sinking = Body()
                                 .hips({0, -0.30f, 0.02f}, {10, 0, 0})
                                 .plant(0.02f, -0.02f)
                                 .spine({6, 0, 0})
                                 .both("Arm", {0, 8, 70})
                                 .both("ForeArm", {0, 20, 0});
        // The hips' 20 and the thighs' −20 cancel, so the thighs hang straight down. The hip
        // joints are about 0.50 m up and the thigh is 0.42 long, which brings the knees to about
        // 0.08 m.
        const Body knees = Body()
                               .hips({0, -0.40f, 0.05f}, {20, 0, 0})
                               .both("UpLeg", {-20, 0, 0})
                               .both("Leg", {110, 0, 0})
                               .both("Foot", {-40, 0, 0})
                               .spine({10, 0, 0})
                               .both("Arm", {0, 10, 75})
                               .both("ForeArm", {0, 20, 0});
        // A pitch of 90 puts the face down, where Dead has −90. The hips travel 0.72 m forward and
        // end 0.14 m above the ground.
        const Body lying = Body()
                               .hips({0, -0.81f, 0.72f}, {90, 0, 0})
                               .both("UpLeg", {4, 0, -6})
                               .both("Foot", {45, 0, 0})
                               .set("Head", {-10, 40, 0})
                               .right("Arm", {0, -10, 45})
                               .left("Arm", {0, 10, 60})
                               .both("ForeArm", {0, 20, 0});
        out.push_back(clip("DeadTease", 1.6f, false,
                           {{0, relaxed()},
                            {0.1f, shake(0.04f, 1)},
                            {0.2f, shake(0.08f, -1)},
                            {0.3f, shake(0.12f, 1)},
                            {0.4f, shake(0.16f, -1)},
                            {0.5f, shake(0.20f, 1)},
                            {0.68f, sinking},
                            {0.85f, knees},
                            {1.25f, lying},
                            {1.6f, Body(lying).set("Head", {-10, 44, 0})}}));
    }

    {
        // Gestures laid over relaxed(), so the feet stay planted throughout. The first two poses
        // move the right arm alone; the third brings in the left.
        const Body a = relaxed().right("Arm", {0, 30, 72}).right("ForeArm", {0, 75, 0});
        const Body b = relaxed().right("Arm", {0, 42, 62}).right("ForeArm", {0, 95, 0}).set("Head", {-6, 10, 0});
        const Body c = relaxed()
                           .right("Arm", {0, 25, 74})
                           .right("ForeArm", {0, 60, 0})
                           .left("Arm", {0, 38, 66})
                           .left("ForeArm", {0, 85, 0})
                           .set("Head", {4, -8, 0});
        out.push_back(clip("Talking", 3.0f, true, {{0, a}, {0.75f, b}, {1.5f, c}, {2.25f, Body(b).set("Head", {2, 4, 0})}}));
    }

    // PanicAfraid: cowering from a gun, hands up before the face, trembling.
    {
        // s adds the same few degrees to the spine, arms and elbows; the uneven run of 0, 2.5, −1
        // and 2 at steps of 0.2 s makes the tremble. Hips and feet do not depend on it.
        auto cower = [](float s) {
            return Body()
                .hips({0, -0.16f, -0.02f}, {8, 0, 0})
                .plant(0.02f, -0.04f)
                .spine({18 + s, s, 0})
                .set("Head", {22, 0, 0})
                .both("Arm", {-63, 85 + s, 5})
                .both("ForeArm", {0, 101 + s, 0});
        };
        out.push_back(clip("PanicAfraid", 0.8f, true, {{0, cower(0)}, {0.2f, cower(2.5f)}, {0.4f, cower(-1)}, {0.6f, cower(2)}}));
    }

    // Panic: running in place, arms flailing over the head.
    {
        // Takes the body by value and overrides its arms, elbows and head, so the zeros passed to
        // stride() and passing() for them do not show. s sends the arms opposite ways, one forward
        // as the other goes back.
        auto flail = [](Body b, float s) {
            return b.right("Arm", {0, 20 * s, -55}).left("Arm", {0, -20 * s, -55}).both("ForeArm", {0, 55, 0}).set("Head", {-12, 0, 0});
        };
        const Body contact = flail(stride(30, 60, 0, 0, 6, 0.04f), 1);
        const Body pass = flail(passing(85, 0, 6, 0.01f), 0);
        // The mirrored contact pose is flailed with −1, which agrees with what the mirror makes of
        // s = 1: −20 on the right and 20 on the left.
        out.push_back(clip("Panic", 0.6f, true, {{0, contact}, {0.15f, pass}, {0.3f, flail(contact.mirror(), -1)}, {0.45f, pass.mirror()}}));
    }

    // Duck: crouched low, both hands clasped over the head.
    {
        // The bends add up down the chain: 30 in the hips, 40 in the spine and 10 each in neck and
        // head make 90, so the face looks at the ground. s deepens the spine's share by 3 degrees
        // at mid-loop.
        auto duck = [](float s) {
            return Body()
                .hips({0, -0.46f, 0}, {30, 0, 0})
                .plant(0.10f, -0.06f)
                .spine({40 + s, 0, 0})
                .set("Neck", {10, 0, 0})
                .set("Head", {10, 0, 0})
                .both("Arm", {-30, 110, -66})
                .both("ForeArm", {0, 103, 0});
        };
        out.push_back(clip("Duck", 1.2f, true, {{0, duck(0)}, {0.6f, duck(3)}}));
    }

    // Throw: the arm drawn back over the shoulder, whipped forward, released high in front.
    {
        // Every key of this clip plants both feet, so the step out to 0.2 and −0.12, and the way
        // back at the end, are even slides along the ground.
        const Body wind = relaxed()
                              .plant(0.2f, -0.12f)
                              .spine({-10, -30, 0})
                              .set("Head", {0, 25, 0})
                              .right("Arm", {0, -35, -45})
                              .right("ForeArm", {0, 100, 0})
                              .left("Arm", {0, 70, 35})
                              .left("ForeArm", {0, 20, 0});
        const Body release = relaxed()
                                 .plant(0.2f, -0.12f)
                                 .spine({12, 22, 0})
                                 .set("Head", {0, -15, 0})
                                 .right("Arm", {0, 70, -25})
                                 .right("ForeArm", {0, 12, 0})
                                 .left("Arm", {0, 10, 70});
        const Body follow = relaxed()
                                .plant(0.2f, -0.12f)
                                .spine({22, 30, 0})
                                .set("Head", {-10, -20, 0})
                                .right("Arm", {0, 75, 45})
                                .right("ForeArm", {0, 15, 0});
        out.push_back(clip("Throw", 0.8f, false, {{0, relaxed()}, {0.25f, wind}, {0.42f, release}, {0.55f, follow}, {0.8f, relaxed()}}));
    }

    out.push_back(clip("RifleAim", 2.0f, true, {{0, rifle()}, {1.0f, rifle().spine({7, -21, 0})}}));
    {
        // The jolt takes 0.05 s and fades over the next 0.25 s. The feet stay planted, as just the
        // trunk, head and right arm are replaced.
        const Body kick = rifle().spine({0, -24, 0}).right("Arm", {-17, 36, 36}).set("Head", {-4, 12, 0});
        out.push_back(clip("RifleFire", 0.3f, false, {{0, rifle()}, {0.05f, kick}, {0.3f, rifle()}}));
    }
    out.push_back(clip("PistolAim", 2.0f, true, {{0, pistol()}, {1.0f, pistol().spine({5, 1, 0})}}));
    {
        // As with the rifle, but the arms rise from −10 to −16 and the elbows give from 4 to 14.
        const Body kick = pistol().both("Arm", {45, 100, -16}).both("ForeArm", {0, 14, 0}).spine({1, 0, 0});
        out.push_back(clip("PistolFire", 0.3f, false, {{0, pistol()}, {0.05f, kick}, {0.3f, pistol()}}));
    }
    // One hand rises as the other sinks, 5 degrees to either side of the 67 in seated(), and then
    // they change over, with the head turning from one side to the other.
    out.push_back(clip("Drive", 2.0f, true,
                       {{0, seated()},
                        {0.7f, seated().right("Arm", {-29, 20, 62}).left("Arm", {-29, 20, 72}).set("Head", {6, 8, 0})},
                        {1.4f, seated().right("Arm", {-29, 20, 72}).left("Arm", {-29, 20, 62}).set("Head", {6, -8, 0})}}));

    // Starting actions: what a character does until something alerts it.
    {
        // Two equal keys in a row make a pause, though not a motionless one, as the loop's curve
        // carries on past them. Midway between the puffs at 1.4 and 1.9 s the elbow reaches 124
        // rather than 118, an eighth of its 48-degree rise beyond the key.
        const Body puff = relaxed().right("Arm", {-60, 97, 9}).right("ForeArm", {0, 118, 0}).set("Head", {-4, 0, 0});
        const Body down = relaxed().right("Arm", {0, 20, 74}).right("ForeArm", {0, 70, 0});
        out.push_back(clip("Smoking", 4.0f, true, {{0, down}, {1.0f, down}, {1.4f, puff}, {1.9f, puff}, {2.4f, down}}));
    }
    {
        // The hips are 0.12 m behind the middle and the feet 0.08 and 0.16 ahead of it, so the
        // body slants backwards.
        const Body lean = Body()
                              .hips({0, -0.06f, -0.12f}, {-8, 0, 0})
                              .plant(0.08f, 0.16f)
                              .spine({-4, 0, 0})
                              .set("Head", {4, 8, 0})
                              .both("Arm", {0, -12, 80})
                              .both("ForeArm", {0, 10, 0});
        out.push_back(clip("Leaning", 3.0f, true, {{0, lean}, {1.5f, Body(lean).set("Head", {6, -6, 0})}}));
    }
    {
        // look turns the head alone: 25 degrees to the left at 1.2 s, as far to the right at 2.6
        // s, and back to the front by 4 s.
        auto crossed = [](float look) {
            return Body()
                .hips({0, -0.01f, 0})
                .plant(0.03f, -0.03f)
                .set("Head", {0, look, 0})
                .right("Arm", {-16, 90, 47})
                .right("ForeArm", {0, 86, 0})
                .left("Arm", {-14, 88, 58})
                .left("ForeArm", {0, 84, 0});
        };
        out.push_back(clip("Guarding", 4.0f, true, {{0, crossed(0)}, {1.2f, crossed(25)}, {2.6f, crossed(-25)}}));
    }
    {
        // Just the left foot is planted; the right leg is set by angle to bring its knee near the
        // ground. The hip joint is at 0.95 − 0.44 − 0.05 = 0.46 m and the thigh takes off about
        // 0.42, leaving some 0.04 m.
        const Body kneel = Body()
                               .hips({0, -0.44f, 0.02f})
                               .plant("Left", 0.38f)
                               .right("UpLeg", {4, 0, 0})
                               .right("Leg", {100, 0, 0})
                               .right("Foot", {-22, 0, 0})
                               .spine({10, 0, 0})
                               .set("Head", {-8, 0, 0})
                               .both("Arm", {0, 30, 74})
                               .both("ForeArm", {0, 40, 0});
        out.push_back(clip("Kneel", 3.0f, true, {{0, kneel}, {1.5f, Body(kneel).spine({12, 0, 0})}}));
    }
    return out;
}

// ---- The body -----------------------------------------------------------------------------
void body(Model& m)
{
    // Bind positions in the model's space, by short name. The shapes below are placed in that
    // space and not relative to their joint.
    std::map<std::string, glm::vec3> world;
    for (const JointDef& j : kSkeleton) {
        const int parent = j.parent ? m.joint(kPrefix + j.parent) : -1;
        assert(!j.parent || parent >= 0);
        m.joints.push_back({kPrefix + j.name, parent, j.offset});
        // Plain sums are enough, as the bind pose has no turns: LeftForeArm comes to x = 0.05 +
        // 0.13 + 0.28 = 0.46.
        world[j.name] = j.offset + (j.parent ? world[j.parent] : glm::vec3(0));
    }
    auto J = [&](const char* name) { return m.joint(kPrefix + name); };
    auto at = [&](const char* name) { return world[name]; };
    Shapes s(m);

    // Trunk.
    s.box(J("Hips"), Trousers, {-0.16f, 0.84f, -0.10f}, {0.16f, 1.02f, 0.10f});
    // Neighbouring pieces overlap by a centimetre and have the same size where they meet, 0.155 by
    // 0.105 and then 0.175 by 0.115, so the trunk has no step between its joints.
    s.taper(J("Spine"), Shirt, Axis::Y, {0, 1.00f, 0}, {0, 1.14f, 0}, {0.15f, 0.10f}, {0.155f, 0.105f});
    s.taper(J("Spine1"), Shirt, Axis::Y, {0, 1.13f, 0}, {0, 1.28f, 0.005f}, {0.155f, 0.105f}, {0.175f, 0.115f});
    s.taper(J("Spine2"), Shirt, Axis::Y, {0, 1.27f, 0.005f}, {0, 1.47f, 0}, {0.175f, 0.115f}, {0.20f, 0.10f});
    s.taper(J("Neck"), Skin, Axis::Y, {0, 1.45f, 0}, {0, 1.58f, 0.01f}, {0.05f, 0.05f}, {0.045f, 0.045f});

    // Head: face, nose, hair, and the hat (a cap with a peak).
    s.taper(J("Head"), Skin, Axis::Y, {0, 1.56f, 0.01f}, {0, 1.80f, 0}, {0.085f, 0.095f}, {0.10f, 0.105f});
    s.box(J("Head"), Skin, {-0.018f, 1.64f, 0.10f}, {0.018f, 1.69f, 0.135f});
    s.box(J("Head"), Hair, {-0.108f, 1.74f, -0.115f}, {0.108f, 1.82f, 0.085f});
    s.box(J("Head"), Hair, {-0.108f, 1.60f, -0.118f}, {0.108f, 1.76f, -0.07f});
    // A little wider than the hair and 5 cm higher, so it covers the top of the hair.
    s.box(J("Head"), Hat, {-0.112f, 1.80f, -0.12f}, {0.112f, 1.87f, 0.11f});
    s.box(J("Head"), Hat, {-0.10f, 1.795f, 0.10f}, {0.10f, 1.815f, 0.19f});

    for (const char* side : {"Left", "Right"}) {
        const std::string n(side);
        auto j = [&](const char* part) { return J((n + part).c_str()); };
        auto p = [&](const char* part) { return at((n + part).c_str()); };
        // The joint positions already carry their side's sign; x is for the extra lengths along
        // the arm, such as the 0.11 of the hand.
        const float x = n == "Left" ? 1.0f : -1.0f;
        // Arms along x in the T-pose; the sleeves are the shirt's.
        s.taper(j("Arm"), Shirt, Axis::X, p("Arm") - glm::vec3(0.02f * x, 0, 0), p("ForeArm"), {0.058f, 0.062f},
                {0.046f, 0.05f});
        s.taper(j("ForeArm"), Shirt, Axis::X, p("ForeArm"), p("Hand"), {0.046f, 0.05f}, {0.038f, 0.042f});
        s.taper(j("Hand"), Skin, Axis::X, p("Hand"), p("Hand") + glm::vec3(0.11f * x, 0, 0), {0.028f, 0.045f},
                {0.022f, 0.04f});
        // Legs.
        s.taper(j("UpLeg"), Trousers, Axis::Y, p("UpLeg") + glm::vec3(0, 0.04f, 0), p("Leg"), {0.085f, 0.09f},
                {0.06f, 0.065f});
        // Ends 2 cm above the ankle, at 0.10 m, inside the shoe, whose box reaches up to 0.11.
        s.taper(j("Leg"), Trousers, Axis::Y, p("Leg"), p("Foot") + glm::vec3(0, 0.02f, 0), {0.06f, 0.065f},
                {0.045f, 0.05f});
        const glm::vec3 f = p("Foot");
        s.box(j("Foot"), Shoes, {f.x - 0.05f, 0, -0.07f}, {f.x + 0.05f, 0.11f, 0.12f});
        // Starts at z = 0.12, where the shoe's box ends and the toe joint lies, so the toes turn
        // at the seam.
        s.box(j("ToeBase"), Shoes, {f.x - 0.048f, 0, 0.12f}, {f.x + 0.048f, 0.065f, 0.20f});
    }
}

} // namespace

// Puts materials, body and clips together. The clips refer to joints by name, so they depend on
// the names in kSkeleton and not on the order in which body() adds them.
Model humanoid()
{
    Model m;
    m.name = "humanoid";
    m.materials = {{"skin", kSkin, 0, 0.8f},      {"shirt", kShirt, 0, 0.9f}, {"trousers", kTrousers, 0, 0.9f},
                   {"shoes", kShoes, 0, 0.5f},    {"hair", kHair, 0, 0.9f},   {"hat", kHat, 0, 0.8f}};
    body(m);
    m.clips = clips();
    return m;
}

} // namespace models
