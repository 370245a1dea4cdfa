// Turns a model into a glTF 2.0 binary through tinygltf.

#include "tools/models/Model.h"

#include <glm/gtc/quaternion.hpp>
#include <tiny_gltf.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <sstream>

namespace models {

// ---- Parameters ---------------------------------------------------------------------------
// Clips are baked to this many samples a second (besides every key), so that the eased curves
// between keys survive the LINEAR interpolation the file holds.
constexpr float kBakeRate = 20;
// Every number is rounded to these steps, so that the last bits of the maths library's sines
// never reach the file.
constexpr double kLengthStep = 1e-5;   // metres
constexpr double kUnitStep = 1e-6;     // normals, quaternions, seconds

namespace {

constexpr double kPi = 3.14159265358979323846;

// Snaps x to the nearest multiple of step. With a step of 1e-5, -0.000004 becomes
// std::round(-0.4), which is -0.0; that compares equal to 0, so a plain 0 is returned.
double round(double x, double step)
{
    const double r = std::round(x / step) * step;
    return r == 0 ? 0.0 : r;   // never "-0"
}

// On a vector the product turns about z first, then x, then y, all about the parent's axes. This
// order gives the angles in the poses their meaning: an arm is lowered about z before it swings
// about y. Changing it would alter any pose that turns about more than one axis.
glm::quat quatFromEuler(glm::vec3 degrees)
{
    const auto rad = [](float d) { return static_cast<float>(d * kPi / 180.0); };
    const glm::quat qx = glm::angleAxis(rad(degrees.x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(rad(degrees.y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(rad(degrees.z), glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

// The binary chunk, in four views: vertex attributes, indices, inverse bind matrices, clips.
class Builder {
public:
    // The values index data_ and, until finish() renumbers them, also stand as the accessors'
    // bufferView. ViewCount must stay last, as it is the number of views.
    enum View { Vertices, Indices, Matrices, Clips, ViewCount };

    explicit Builder(tinygltf::Model& m) : m_(m), data_(ViewCount) {}

    // Floats, with their bounds when the format asks for them (positions, key times).
    int accessor(View view, const std::vector<float>& values, int type, bool bounds)
    {
        // The clips share what they can: a time line, a pose held still.
        const auto key = std::make_tuple(static_cast<int>(view), type, values);
        // Only clip data is looked up. The key leaves out bounds, which works because the scalars
        // in this view are time lines, asked for with bounds, and the vectors are channel values,
        // asked for without.
        if (view == Clips) {
            if (const auto it = shared_.find(key); it != shared_.end()) {
                return it->second;
            }
        }
        const std::size_t width = tinygltf::GetNumComponentsInType(type);
        const int index = accessor(view, values.data(), values.size() * sizeof(float), values.size() / width,
                                   TINYGLTF_COMPONENT_TYPE_FLOAT, type);
        // The flat list is folded by component: with a width of 3, value 4 is the y of the second
        // element, since 4 % 3 = 1.
        if (bounds) {
            tinygltf::Accessor& a = m_.accessors[index];
            a.minValues.assign(width, 1e30);
            a.maxValues.assign(width, -1e30);
            for (std::size_t i = 0; i < values.size(); ++i) {
                a.minValues[i % width] = std::min(a.minValues[i % width], static_cast<double>(values[i]));
                a.maxValues[i % width] = std::max(a.maxValues[i % width], static_cast<double>(values[i]));
            }
        }
        if (view == Clips) {
            shared_[key] = index;
        }
        return index;
    }

    // Appends raw bytes to one view and describes them in a new accessor; size is in bytes, count
    // in elements. The offset is taken before the append and is relative to the view, so it stays
    // right when finish() lays the views end to end. Returns the accessor's index.
    int accessor(View view, const void* bytes, std::size_t size, std::size_t count, int componentType, int type,
                 bool normalized = false)
    {
        std::vector<unsigned char>& d = data_[view];
        tinygltf::Accessor a;
        a.bufferView = view;
        a.byteOffset = d.size();
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        a.normalized = normalized;
        append(d, bytes, size);
        m_.accessors.push_back(a);
        return static_cast<int>(m_.accessors.size()) - 1;
    }

    // Joins the views into one buffer. Call it once, after the last accessor and before the model
    // is written: an accessor added later would keep its provisional view number. m_.bufferViews
    // must be empty on entry, because the second loop looks views up by their View value.
    void finish()
    {
        tinygltf::Buffer buffer;
        for (int v = 0; v < ViewCount; ++v) {
            tinygltf::BufferView bv;
            bv.buffer = 0;
            // append() keeps each view's size a multiple of four, so the views start on four bytes
            // too.
            bv.byteOffset = buffer.data.size();
            bv.byteLength = data_[v].size();
            if (v == Vertices) {
                bv.target = TINYGLTF_TARGET_ARRAY_BUFFER;
            } else if (v == Indices) {
                bv.target = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
            }
            buffer.data.insert(buffer.data.end(), data_[v].begin(), data_[v].end());
            m_.bufferViews.push_back(bv);
        }
        // Views nothing uses are left out, and the accessors renumbered to match.
        std::vector<int> index(ViewCount, -1);
        // For a model without joints or clips the last two views are empty and index becomes {0,
        // 1, -1, -1}. Dropping them moves no data, as an empty view takes no bytes in the buffer.
        std::vector<tinygltf::BufferView> kept;
        for (int v = 0; v < ViewCount; ++v) {
            if (m_.bufferViews[v].byteLength > 0) {
                index[v] = static_cast<int>(kept.size());
                kept.push_back(m_.bufferViews[v]);
            }
        }
        m_.bufferViews = kept;
        for (tinygltf::Accessor& a : m_.accessors) {
            a.bufferView = index[a.bufferView];
        }
        m_.buffers.push_back(buffer);
    }

private:
    static void append(std::vector<unsigned char>& d, const void* bytes, std::size_t size)
    {
        const auto* b = static_cast<const unsigned char*>(bytes);
        d.insert(d.end(), b, b + size);
        // Three two-byte indices make 6 bytes, and (6 + 3) / 4 * 4 = 8, while 8 stays 8. The
        // accessor's count leaves the padding out.
        d.resize((d.size() + 3) / 4 * 4, 0);   // every accessor starts on four bytes
    }

    tinygltf::Model& m_;
    std::vector<std::vector<unsigned char>> data_;
    // Accessor index by view, type and values. One builder serves the whole file, so clips share
    // with one another as well as within themselves.
    std::map<std::tuple<int, int, std::vector<float>>, int> shared_;
};

std::vector<double> vec(glm::vec3 v, double step)
{
    return {round(v.x, step), round(v.y, step), round(v.z, step)};
}

// A joint the key does not mention gets a default JointPose, so a key may name just the joints it
// moves.
JointPose poseOf(const Key& k, const std::string& joint)
{
    const auto it = k.pose.find(joint);
    return it == k.pose.end() ? JointPose{} : it->second;
}

// The value of a joint's pose at time t, between the clip's keys.
JointPose sample(const Clip& clip, const std::string& joint, float t)
{
    // The keys, with a loop's closing key.
    std::vector<const Key*> keys;
    for (const Key& k : clip.keys) {
        keys.push_back(&k);
    }
    // Declared outside the if because keys holds a pointer to it until the function returns. With
    // loop keys at 0, 0.25, 0.5 and 0.75 in a clip of length 1, the first pose comes again at 1
    // and n is 5.
    Key closing;
    if (clip.loop && clip.keys.back().time < clip.length) {
        closing = clip.keys.front();
        closing.time = clip.length;
        keys.push_back(&closing);
    }
    const int n = static_cast<int>(keys.size());
    // Outside the keys the pose is held. These two returns also leave t strictly between the first
    // and the last key, which the search below relies on.
    if (n == 1 || t <= keys.front()->time) {
        return poseOf(*keys.front(), joint);
    }
    if (t >= keys.back()->time) {
        return poseOf(*keys.back(), joint);
    }
    int i = 0;
    // Finds the segment that holds t, stopping at n - 2 so that keys[i + 1] exists. Keys must be
    // in order of time; two at the same time are stepped over, so the division below meets no zero
    // span.
    while (i + 2 < n && t >= keys[i + 1]->time) {
        ++i;
    }
    const float u = (t - keys[i]->time) / (keys[i + 1]->time - keys[i]->time);
    const JointPose a = poseOf(*keys[i], joint);
    const JointPose b = poseOf(*keys[i + 1], joint);
    if (clip.easing != Easing::Smooth) {
        // The eased form comes to rest at each key: u = 0.25 gives 0.0625 * 2.5 = 0.156. Angles
        // are mixed one by one in degrees, not as quaternions, so a turn of more than half a
        // circle is kept.
        const float e = clip.easing == Easing::Linear ? u : u * u * (3 - 2 * u);
        return {glm::mix(a.euler, b.euler, e), glm::mix(a.shift, b.shift, e)};
    }
    // Catmull-Rom through the neighbours; a loop wraps round (its closing key is its first).
    auto at = [&](int j) {
        if (clip.loop) {
            // The closing key repeats key 0, so the cycle has n - 1 keys. With n = 5, at(-1) gives
            // 3, the last key before the loop starts over, and at(5) gives 1. The inner sum is
            // needed because % keeps the sign of a negative j.
            j = ((j % (n - 1)) + (n - 1)) % (n - 1);
        } else {
            // Without a loop, the end key stands in for the neighbour it lacks.
            j = std::clamp(j, 0, n - 1);
        }
        return poseOf(*keys[j], joint);
    };
    const JointPose p0 = at(i - 1), p3 = at(i + 2);
    auto curve = [u](glm::vec3 q0, glm::vec3 q1, glm::vec3 q2, glm::vec3 q3) {
        // Gives q1 at u = 0 and q2 at u = 1. Between them it may run past both: for 0, 1, 1, 0 the
        // middle is 0.5 * (2 + 0.5 - 0.25) = 1.125. Keys count as evenly spaced, whatever their
        // times.
        return 0.5f * ((2.0f * q1) + (q2 - q0) * u + (2.0f * q0 - 5.0f * q1 + 4.0f * q2 - q3) * u * u +
                       (3.0f * q1 - q0 - 3.0f * q2 + q3) * u * u * u);
    };
    return {curve(p0.euler, a.euler, b.euler, p3.euler), curve(p0.shift, a.shift, b.shift, p3.shift)};
}

// Collects the times at which a clip is baked: the keys, the end and the even samples between
// them. The set sorts them and drops repeats; rounding first makes equal times compare equal.
std::vector<float> sampleTimes(const Clip& clip)
{
    std::set<double> times;
    for (const Key& k : clip.keys) {
        times.insert(round(k.time, kUnitStep));
    }
    times.insert(round(clip.length, kUnitStep));
    const int steps = static_cast<int>(std::floor(clip.length * kBakeRate));
    for (int s = 1; s <= steps; ++s) {
        const double t = round(s / static_cast<double>(kBakeRate), kUnitStep);
        // An even sample less than a quarter step (0.0125 s) from a key or the end is dropped: a
        // key at 0.34 s removes the sample at 0.35 s but not the one at 0.30 s.
        bool nearKey = false;
        for (const Key& k : clip.keys) {
            nearKey = nearKey || std::abs(t - k.time) < 0.25 / kBakeRate;
        }
        nearKey = nearKey || std::abs(t - clip.length) < 0.25 / kBakeRate;
        if (!nearKey && t < clip.length) {
            times.insert(t);
        }
    }
    return std::vector<float>(times.begin(), times.end());
}

// Adds one animation: bakes the whole body at the sample times, then writes a rotation and perhaps
// a translation channel for each joint the keys name. Joint j must already be node firstJointNode
// + j. It adds accessors, so it has to run before Builder::finish().
void addClip(tinygltf::Model& m, Builder& b, const Model& model, const Clip& clip, int firstJointNode)
{
    // A first key at 0 and a positive length give at least the two sample times that the short
    // form of a still channel needs.
    assert(!clip.keys.empty() && clip.keys.front().time == 0 && clip.length > 0);
    const std::vector<float> times = sampleTimes(clip);
    int timesAccessor = -1;
    int endsAccessor = -1;   // [0, length], for a channel that holds still
    auto input = [&](bool full) {
        int& a = full ? timesAccessor : endsAccessor;
        if (a < 0) {
            a = b.accessor(Builder::Clips, full ? times : std::vector<float>{0, times.back()}, TINYGLTF_TYPE_SCALAR,
                           true);
        }
        return a;
    };

    tinygltf::Animation anim;
    anim.name = clip.name;
    // A channel that holds still at the bind pose is left out: the joint is there anyway.
    auto channel = [&](int node, const char* path, const std::vector<float>& values, int type, int width,
                       const std::vector<float>& bind) {
        // Exact comparison works because the values are already rounded. Each sample is set
        // against the first, component by component.
        bool still = true;
        for (std::size_t i = width; i < values.size(); ++i) {
            still = still && values[i] == values[i % width];
        }
        if (still && std::equal(bind.begin(), bind.end(), values.begin())) {
            return;
        }
        tinygltf::AnimationSampler s;
        s.interpolation = "LINEAR";
        // A still channel shrinks to two equal samples on the two-entry time line, so input and
        // output keep the same number of samples.
        s.input = input(!still);
        s.output = b.accessor(Builder::Clips,
                              still ? std::vector<float>(values.begin(), values.begin() + 2 * width) : values, type,
                              false);
        anim.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        c.sampler = static_cast<int>(anim.samplers.size()) - 1;
        c.target_node = node;
        c.target_path = path;
        anim.channels.push_back(c);
    };

    // The whole pose at every sample, so that the clip's own touch-up sees all of it.
    std::vector<Pose> poses;
    for (float t : times) {
        Pose pose;
        // Gathers the joints of all keys; emplace leaves a name that is already there alone.
        for (const Key& k : clip.keys) {
            for (const auto& [name, p] : k.pose) {
                pose.emplace(name, JointPose{});
            }
        }
        for (auto& [name, p] : pose) {
            p = sample(clip, name, t);
        }
        // Runs once every joint is sampled, because it may read one joint, such as the hips, to
        // set others.
        if (clip.adjust) {
            clip.adjust(t, pose);
        }
        poses.push_back(pose);
    }

    for (std::size_t j = 0; j < model.joints.size(); ++j) {
        const Joint& joint = model.joints[j];
        // Both are judged by the keys, not by what adjust does: a joint no key names gets no
        // channel, and one no key shifts gets no translation.
        bool named = false, shifted = false;
        for (const Key& k : clip.keys) {
            const auto it = k.pose.find(joint.name);
            named = named || it != k.pose.end();
            shifted = shifted || (it != k.pose.end() && it->second.shift != glm::vec3(0));
        }
        if (!named) {
            continue;
        }
        std::vector<float> rotations, translations;
        // This constructor takes w first, so this is the identity. Starting from it gives the
        // first sample a w of at least 0, and the file wants x, y, z, w, hence the order below.
        glm::quat previous(1, 0, 0, 0);
        for (const Pose& pose : poses) {
            const JointPose p = pose.at(joint.name);
            glm::quat q = quatFromEuler(p.euler);
            if (glm::dot(q, previous) < 0) {
                q = -q;   // the short way round from the sample before
            }
            previous = q;
            for (float c : {q.x, q.y, q.z, q.w}) {
                rotations.push_back(static_cast<float>(round(c, kUnitStep)));
            }
            // An animated translation replaces the node's own, so the joint's offset is added in.
            for (double c : vec(joint.offset + p.shift, kLengthStep)) {
                translations.push_back(static_cast<float>(c));
            }
        }
        const int node = firstJointNode + static_cast<int>(j);
        channel(node, "rotation", rotations, TINYGLTF_TYPE_VEC4, 4, {0, 0, 0, 1});
        if (shifted) {
            // Rounded in the same way as the samples, so that an unmoved joint compares equal.
            std::vector<float> bind;
            for (double c : vec(joint.offset, kLengthStep)) {
                bind.push_back(static_cast<float>(c));
            }
            channel(node, "translation", translations, TINYGLTF_TYPE_VEC3, 3, bind);
        }
    }
    m.animations.push_back(anim);
}

// The model mirrored left for right (x → −x): shapes, joints and clips. A clip's touch-up only
// reads and writes pitches and heights, which the mirror leaves as they are.
Model mirrored(Model model)
{
    // The model comes in by value, so the caller's stays as it was. Names are not swapped: a joint
    // at +x moves to −x under the same name.
    for (Primitive& p : model.primitives) {
        for (Vertex& v : p.vertices) {
            v.position.x = -v.position.x;
            v.normal.x = -v.normal.x;
        }
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            std::swap(p.indices[i + 1], p.indices[i + 2]);   // still counter-clockwise from outside
        }
    }
    for (Joint& j : model.joints) {
        j.offset.x = -j.offset.x;
    }
    for (Clip& c : model.clips) {
        for (Key& k : c.keys) {
            for (auto& [name, p] : k.pose) {
                // A mirror in x keeps turns about x and reverses those about y and z.
                p.euler = {p.euler.x, -p.euler.y, -p.euler.z};
                p.shift.x = -p.shift.x;
            }
        }
    }
    return model;
}

} // namespace

// Builds the file in an order its indices depend on: materials, the armature as node 0, joints
// from node 1, the mesh node after them, then the clips, which target joint nodes, and finish()
// once all accessors exist. Without joints there is no armature or skin, and the mesh is node 0.
std::vector<unsigned char> writeGlb(const Model& made)
{
    const Model model = mirrored(made);
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "downtown tools/models";
    Builder b(m);

    for (const Material& mat : model.materials) {
        tinygltf::Material g;
        g.name = mat.name;
        g.pbrMetallicRoughness.baseColorFactor = {round(mat.color.r, kUnitStep), round(mat.color.g, kUnitStep),
                                                   round(mat.color.b, kUnitStep), round(mat.color.a, kUnitStep)};
        g.pbrMetallicRoughness.metallicFactor = round(mat.metallic, kUnitStep);
        g.pbrMetallicRoughness.roughnessFactor = round(mat.roughness, kUnitStep);
        m.materials.push_back(g);
    }

    tinygltf::Scene scene;
    const bool skinned = !model.joints.empty();
    const int firstJointNode = 1;
    if (skinned) {
        tinygltf::Node armature;
        armature.name = "Armature";
        m.nodes.push_back(armature);
        for (std::size_t j = 0; j < model.joints.size(); ++j) {
            const Joint& joint = model.joints[j];
            tinygltf::Node n;
            n.name = joint.name;
            n.translation = vec(joint.offset, kLengthStep);
            m.nodes.push_back(n);
            const int parentNode = joint.parent < 0 ? 0 : firstJointNode + joint.parent;
            // Parents must come before their children: the parent's node has to exist here, and
            // world[joint.parent] has to be filled in the loop below.
            assert(joint.parent < static_cast<int>(j));
            m.nodes[parentNode].children.push_back(firstJointNode + static_cast<int>(j));
        }
        scene.nodes.push_back(0);

        // Bind rotations are identity, so a joint's inverse bind matrix only undoes its position.
        std::vector<glm::vec3> world(model.joints.size());
        std::vector<float> matrices;
        tinygltf::Skin skin;
        skin.name = model.name;
        for (std::size_t j = 0; j < model.joints.size(); ++j) {
            const Joint& joint = model.joints[j];
            world[j] = joint.offset + (joint.parent < 0 ? glm::vec3(0) : world[joint.parent]);
            const glm::vec3 p = world[j];
            // Column by column, so the translation is in the last four: a joint at height 0.95 has
            // −0.95 as element 13. The rounding also clears the -0 that comes from negating a zero
            // coordinate.
            const float column[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p.x, -p.y, -p.z, 1};
            for (float c : column) {
                matrices.push_back(static_cast<float>(round(c, kLengthStep)));
            }
            // Same order as model.joints, so a vertex's joint number serves directly as its index
            // into the skin.
            skin.joints.push_back(firstJointNode + static_cast<int>(j));
        }
        skin.skeleton = firstJointNode;
        skin.inverseBindMatrices = b.accessor(Builder::Matrices, matrices, TINYGLTF_TYPE_MAT4, false);
        m.skins.push_back(skin);
    }

    tinygltf::Mesh mesh;
    mesh.name = model.name;
    // Each primitive gets accessors of its own, so its indices count from its own first vertex.
    for (const Primitive& p : model.primitives) {
        std::vector<float> positions, normals;
        std::vector<unsigned char> joints, weights;
        for (const Vertex& v : p.vertices) {
            for (double c : vec(v.position, kLengthStep)) {
                positions.push_back(static_cast<float>(c));
            }
            for (double c : vec(v.normal, kUnitStep)) {
                normals.push_back(static_cast<float>(c));
            }
            if (skinned) {
                assert(v.joint >= 0 && v.joint < 256);
                joints.insert(joints.end(), {static_cast<unsigned char>(v.joint), 0, 0, 0});
                // Each vertex follows one joint wholly: as a normalized byte, 255 reads as 1.0,
                // and the other three places weigh nothing.
                weights.insert(weights.end(), {255, 0, 0, 0});
            }
        }
        tinygltf::Primitive g;
        g.material = p.material;
        g.mode = TINYGLTF_MODE_TRIANGLES;
        g.attributes["POSITION"] = b.accessor(Builder::Vertices, positions, TINYGLTF_TYPE_VEC3, true);
        g.attributes["NORMAL"] = b.accessor(Builder::Vertices, normals, TINYGLTF_TYPE_VEC3, false);
        if (skinned) {
            g.attributes["JOINTS_0"] = b.accessor(Builder::Vertices, joints.data(), joints.size(), p.vertices.size(),
                                                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4);
            g.attributes["WEIGHTS_0"] = b.accessor(Builder::Vertices, weights.data(), weights.size(), p.vertices.size(),
                                                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, true);
        }
        // The size is worked out for 16-bit indices, so p.indices has to hold that type.
        g.indices = b.accessor(Builder::Indices, p.indices.data(), p.indices.size() * sizeof(std::uint16_t),
                               p.indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR);
        mesh.primitives.push_back(g);
    }
    m.meshes.push_back(mesh);

    // Added after the joints so that their node numbers stay put, and placed at the scene's root
    // beside the armature.
    tinygltf::Node meshNode;
    meshNode.name = model.name;
    meshNode.mesh = 0;
    if (skinned) {
        meshNode.skin = 0;
    }
    m.nodes.push_back(meshNode);
    scene.nodes.push_back(static_cast<int>(m.nodes.size()) - 1);

    for (const Clip& clip : model.clips) {
        addClip(m, b, model, clip, firstJointNode);
    }

    b.finish();
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    const bool ok = writer.WriteGltfSceneToStream(&m, out, false, true);
    assert(ok);
    (void)ok;
    const std::string bytes = out.str();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace models
