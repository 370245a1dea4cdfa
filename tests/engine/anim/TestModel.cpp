/*
 * Builds a small skeleton with animation clips in memory, serialises it to binary glTF through
 * tinygltf, and writes bytes or text to disk. The description is plain data: humanoid() fills it,
 * and writeGlb() turns it into nodes, a skin, an optional mesh, animations and a scene. Numeric
 * data goes through one Writer, which packs it into a single buffer and hands back accessor
 * indices. Joints refer to their parents by name, so a parent has to be listed before its
 * children. punchArm() computes the Punch clip's rotation independently of the file, so its times
 * and angles must change together with that clip.
 */
#include "tests/engine/anim/TestModel.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace dt::test {

namespace tg = tinygltf;

namespace {

Quat yaw(float degrees) { return angleAxis(degrees, Vec3(0, 1, 0)); }
Quat pitch(float degrees) { return angleAxis(degrees, Vec3(1, 0, 0)); }

// Flattens to x, y, z, w, the order glTF stores, while the Quat constructor takes w first: Quat(1,
// 0, 0, 0) comes out as 0, 0, 0, 1.
std::vector<float> quatValues(std::initializer_list<Quat> qs)
{
    std::vector<float> v;
    for (const Quat& q : qs) v.insert(v.end(), {q.x, q.y, q.z, q.w});
    return v;
}

// Two equal keys keep the pose constant, while the second key's time gives the clip its length.
TestClip holdSpine(const std::string& name, float length, float degrees)
{
    Quat q = pitch(degrees);
    return {name, {{"mixamorig:Spine", "rotation", "LINEAR", {0.0f, length}, quatValues({q, q})}}};
}

// Appends to the one buffer and makes an accessor of it.
struct Writer {
    tg::Model m;

    // Returns the index of the new accessor. Entries are only appended, so indices handed out
    // earlier stay valid.
    int accessor(const void* data, std::size_t bytes, int componentType, int type, std::size_t count)
    {
        if (m.buffers.empty()) m.buffers.emplace_back();
        // Padding has to come before the offset is taken, so that every view starts on a multiple
        // of 4 as float data needs: a buffer of 6 bytes grows to 8 first.
        auto& buf = m.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tg::BufferView view;
        view.buffer = 0;
        view.byteOffset = buf.size();
        view.byteLength = bytes;
        const auto* p = static_cast<const unsigned char*>(data);
        buf.insert(buf.end(), p, p + bytes);
        m.bufferViews.push_back(view);
        tg::Accessor a;
        a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        m.accessors.push_back(a);
        return static_cast<int>(m.accessors.size()) - 1;
    }
    // `per` must be the component count of `type`, since it turns floats into elements: 12 floats
    // as VEC3 with per = 3 give a count of 4.
    int floats(const std::vector<float>& v, int type, int per)
    {
        return accessor(v.data(), v.size() * sizeof(float), TINYGLTF_COMPONENT_TYPE_FLOAT, type, v.size() / per);
    }
};

} // namespace

TestModel humanoid()
{
    TestModel m;
    // An empty parent stays empty instead of getting the prefix, because writeGlb() recognises a
    // root joint by it.
    auto add = [&](const char* name, const char* parent, Vec3 t) {
        m.joints.push_back({std::string("mixamorig:") + name, *parent ? std::string("mixamorig:") + parent : std::string(), t, Quat(1, 0, 0, 0)});
    };
    add("Hips", "", {0, 0.95f, 0});
    add("Spine", "Hips", {0, 0.1f, 0});
    add("Spine1", "Spine", {0, 0.12f, 0});
    add("Spine2", "Spine1", {0, 0.12f, 0});
    add("Neck", "Spine2", {0, 0.15f, 0});
    add("Head", "Neck", {0, 0.1f, 0});
    // Left lies on negative x, right on positive. The offsets are relative to the parent and add
    // up: the right hand rests at x = 0.08 + 0.12 + 0.28 + 0.25 = 0.73.
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        const std::string L = side == 0 ? "Left" : "Right";
        auto j = [&](const std::string& n) { return L + n; };
        add(j("Shoulder").c_str(), "Spine2", {s * 0.08f, 0.1f, 0});
        add(j("Arm").c_str(), j("Shoulder").c_str(), {s * 0.12f, 0, 0});
        add(j("ForeArm").c_str(), j("Arm").c_str(), {s * 0.28f, 0, 0});
        add(j("Hand").c_str(), j("ForeArm").c_str(), {s * 0.25f, 0, 0});
        add(j("UpLeg").c_str(), "Hips", {s * 0.1f, -0.05f, 0});
        add(j("Leg").c_str(), j("UpLeg").c_str(), {0, -0.42f, 0});
        add(j("Foot").c_str(), j("Leg").c_str(), {0, -0.4f, 0});
        add(j("ToeBase").c_str(), j("Foot").c_str(), {0, -0.06f, 0.12f});
    }
    m.clips.push_back(holdSpine("Idle", 1.0f, 0));
    m.clips.push_back(holdSpine("Walk", 1.0f, 10));
    m.clips.push_back(holdSpine("Run", 0.5f, 30));
    m.clips.push_back({"Punch",
                       {{"mixamorig:RightArm", "rotation", "LINEAR", {0.0f, 0.2f, 0.4f, 0.6f},
                         quatValues({Quat(1, 0, 0, 0), yaw(-90), yaw(-90), Quat(1, 0, 0, 0)})}}});
    // Both tracks start at the hand's rest offset. The right hand interpolates between its keys,
    // while the left one holds its first value until 0.5 and then jumps.
    m.clips.push_back({"Wave",
                       {{"mixamorig:RightHand", "translation", "LINEAR", {0.0f, 0.5f, 1.0f}, {0.25f, 0, 0, 0.25f, 0.2f, 0, 0.25f, 0, 0.1f}},
                        {"mixamorig:LeftHand", "translation", "STEP", {0.0f, 0.5f}, {-0.25f, 0, 0, -0.25f, 0.3f, 0}}}});
    return m;
}

Quat punchArm(float t)
{
    if (t <= 0.0f || t >= 0.6f) return Quat(1, 0, 0, 0);
    if (t < 0.2f) return glm::slerp(Quat(1, 0, 0, 0), yaw(-90), t / 0.2f);
    if (t <= 0.4f) return yaw(-90);
    return glm::slerp(yaw(-90), Quat(1, 0, 0, 0), (t - 0.4f) / 0.2f);
}

// Throws std::out_of_range when a joint precedes its parent or a channel names an unknown joint,
// and std::runtime_error when serialising fails.
std::vector<unsigned char> writeGlb(const TestModel& written)
{
    Writer w;
    tg::Model& m = w.m;
    m.asset.version = "2.0";
    m.asset.generator = "downtown tests";
    tg::Node armature;
    armature.name = "Armature";
    armature.translation = {written.armatureOffset.x, written.armatureOffset.y, written.armatureOffset.z};
    // The armature must be node 0: parentless joints are attached to that index and the scene
    // lists it as a root.
    m.nodes.push_back(armature);
    std::map<std::string, int> index;
    for (const auto& j : written.joints) {
        tg::Node n;
        n.name = j.name;
        n.translation = {j.t.x, j.t.y, j.t.z};
        n.rotation = {j.r.x, j.r.y, j.r.z, j.r.w};
        const int at = static_cast<int>(m.nodes.size());
        index[j.name] = at;
        m.nodes.push_back(n);
        const int parent = j.parent.empty() ? 0 : index.at(j.parent);
        m.nodes[parent].children.push_back(at);
    }
    tg::Skin skin;
    // Same order as written.joints, so a joint's position in that list is also the value the
    // vertices store in JOINTS_0.
    for (const auto& j : written.joints) skin.joints.push_back(index.at(j.name));
    // Inverse bind matrices of the rest pose: the joints' model-space translations undone.
    std::vector<float> ibm;
    // Only translations are accumulated, so the matrices fit the rest pose as long as the joints
    // have identity rotations, as in humanoid().
    std::map<std::string, Vec3> world;
    for (const auto& j : written.joints) {
        Vec3 p = (j.parent.empty() ? written.armatureOffset : world.at(j.parent)) + j.t;
        world[j.name] = p;
        Mat4 inv = glm::inverse(glm::translate(Mat4(1.0f), p));
        // glm and glTF both store matrices by column, so the 16 floats can be copied as they lie.
        const float* f = &inv[0][0];
        ibm.insert(ibm.end(), f, f + 16);
    }
    skin.inverseBindMatrices = w.floats(ibm, TINYGLTF_TYPE_MAT4, 16);
    m.skins.push_back(skin);

    for (const char* slot : {"skin", "shirt"}) {
        tg::Material mat;
        mat.name = slot;
        mat.pbrMetallicRoughness.baseColorFactor = {0.8, 0.6, 0.5, 1.0};
        m.materials.push_back(mat);
    }
    if (written.mesh) {
        // A 5 cm triangle pair at every joint, rigidly on it.
        std::vector<float> pos, nrm;
        std::vector<std::uint8_t> js;
        std::vector<float> ws;
        std::vector<std::uint16_t> idx;
        for (std::size_t k = 0; k < written.joints.size(); ++k) {
            const Vec3 p = world.at(written.joints[k].name);
            // Four vertices per joint, so the third joint (k = 2) starts at vertex 8.
            const std::uint16_t base = static_cast<std::uint16_t>(pos.size() / 3);
            for (Vec3 d : {Vec3(-0.025f, 0, 0), Vec3(0.025f, 0, 0), Vec3(0, 0.05f, 0), Vec3(0, -0.05f, 0)}) {
                pos.insert(pos.end(), {p.x + d.x, p.y + d.y, p.z + d.z});
                nrm.insert(nrm.end(), {0, 0, 1});
                js.insert(js.end(), {static_cast<std::uint8_t>(k), 0, 0, 0});
                ws.insert(ws.end(), {1, 0, 0, 0});
            }
            // The second triangle runs base, base + 3, base + 1 so that both wind
            // counter-clockwise seen from +z, agreeing with the normals.
            idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                                   static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 1)});
        }
        tg::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = 1;
        prim.attributes["POSITION"] = w.floats(pos, TINYGLTF_TYPE_VEC3, 3);
        prim.attributes["NORMAL"] = w.floats(nrm, TINYGLTF_TYPE_VEC3, 3);
        prim.attributes["JOINTS_0"] = w.accessor(js.data(), js.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, js.size() / 4);
        prim.attributes["WEIGHTS_0"] = w.floats(ws, TINYGLTF_TYPE_VEC4, 4);
        prim.indices = w.accessor(idx.data(), idx.size() * 2, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, idx.size());
        tg::Mesh mesh;
        mesh.name = "Body";
        mesh.primitives.push_back(prim);
        m.meshes.push_back(mesh);
        tg::Node node;
        node.name = "Body";
        node.mesh = 0;
        node.skin = 0;
        // Has to remain the last node added, because the scene finds it as nodes.size() - 1.
        m.nodes.push_back(node);
    }
    for (const auto& c : written.clips) {
        tg::Animation a;
        a.name = c.name;
        for (const auto& ch : c.channels) {
            tg::AnimationSampler s;
            s.interpolation = ch.interpolation;
            s.input = w.floats(ch.times, TINYGLTF_TYPE_SCALAR, 1);
            // Any path other than rotation is written with three floats per key.
            const bool rot = ch.path == "rotation";
            s.output = w.floats(ch.values, rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, rot ? 4 : 3);
            a.samplers.push_back(s);
            tg::AnimationChannel target;
            // Each channel gets its own sampler, so the one just pushed is its index.
            target.sampler = static_cast<int>(a.samplers.size()) - 1;
            target.target_node = index.at(ch.joint);
            target.target_path = ch.path;
            a.channels.push_back(target);
        }
        m.animations.push_back(a);
    }
    tg::Scene scene;
    scene.nodes = {0};
    if (written.mesh) scene.nodes.push_back(static_cast<int>(m.nodes.size()) - 1);
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    // Done after all accessors exist. Only the count grows, not the buffer view, so the accessor
    // claims 1000 elements more than were written for it; a negative index leaves the model
    // intact.
    if (written.overrunAccessor >= 0) m.accessors.at(written.overrunAccessor).count += 1000;

    tg::TinyGLTF gltf;
    std::ostringstream out;
    // The two flags turn pretty printing off and select the binary container.
    if (!gltf.WriteGltfSceneToStream(&m, out, false, true)) throw std::runtime_error("cannot write the test model");
    const std::string s = out.str();
    return std::vector<unsigned char>(s.begin(), s.end());
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // Binary mode keeps newline bytes from being translated on Windows, which would corrupt the
    // data.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

} // namespace dt::test
