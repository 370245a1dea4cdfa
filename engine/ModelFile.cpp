/*
 * Turns a glTF file into a ModelAsset: joints, inverse bind matrices, materials, triangle
 * primitives and animation clips. The file is read into memory and parsed by tinygltf, then
 * Builder converts the parsed model in stages that depend on each other's results, with Reader
 * checking accessor ranges and number formats before data is copied. The first failure stores a
 * text in the shared reason string and stops the load. ModelCache sits on top and reuses a loaded
 * asset while the file's time and size stay the same.
 */
#include "engine/ModelFile.h"

#include "engine/App.h"

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace dt {

namespace fs = std::filesystem;
namespace tg = tinygltf;

// Inner is applied first, then outer. With an outer move of (1, 0, 0), scale 2 and no rotation, an
// inner move of (3, 0, 0) lands at 1 + 2 * 3 = 7 on x. A pose has no room for shear, so the result
// is exact when outer's scale is uniform or inner does not rotate.
JointPose composePose(const JointPose& outer, const JointPose& inner)
{
    return {outer.t + outer.r * (outer.s * inner.t), glm::normalize(outer.r * inner.r), outer.s * inner.s};
}

// Read right to left: scale, then rotate, then translate, the same order that composePose assumes.
Mat4 poseMatrix(const JointPose& p)
{
    return glm::translate(Mat4(1.0f), p.t) * glm::mat4_cast(p.r) * glm::scale(Mat4(1.0f), p.s);
}

// Returns -1 for an unknown name. The search order does not matter for loaded assets, since the
// loader refuses two joints of one name.
int ModelAsset::findJoint(std::string_view name) const
{
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into `clips`, so it is valid only while the asset lives and that vector is
// unchanged.
const ModelClip* ModelAsset::findClip(std::string_view name) const
{
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// The poses keep the joints' order, so a joint index also serves as an index into the result.
std::vector<JointPose> ModelAsset::restPose() const
{
    std::vector<JointPose> out;
    out.reserve(joints.size());
    for (const auto& j : joints) out.push_back(j.rest);
    return out;
}

namespace {

// Larger files are refused before they are read: the biggest character is well under a megabyte.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

bool finite(float v) { return std::isfinite(v); }

// The first line of a library message, without its trailing blanks.
std::string firstLine(const std::string& text)
{
    // Without a line break, find gives npos and substr takes the whole text.
    std::string s = text.substr(0, text.find('\n'));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// An accessor's elements, each `components` values of `componentType`, `stride` bytes apart. The
// whole range was checked to lie inside its buffer view and the view inside its buffer.
struct View {
    // Points into the parsed model's buffer and owns nothing, so a View must not outlive that
    // model.
    const unsigned char* data = nullptr;
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;

    // Multi-byte values are copied out with memcpy because a stride or offset from the file need
    // not be aligned for the type. Normalized integers are scaled to 0..1 or -1..1, others keep
    // their value. The caller keeps `i` and `c` within `count` and `components`.
    float component(std::size_t i, int c) const
    {
        const unsigned char* p = data + i * stride;
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, p + 4 * c, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            float v = p[c];
            return normalized ? v / 255.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            float v = static_cast<signed char>(p[c]);
            // The signed range has one more negative value: -128 / 127 is about -1.008, so it is
            // clamped to -1.
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t u;
            std::memcpy(&u, p + 2 * c, 2);
            return normalized ? u / 65535.0f : static_cast<float>(u);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t s;
            std::memcpy(&s, p + 2 * c, 2);
            return normalized ? std::max(s / 32767.0f, -1.0f) : static_cast<float>(s);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t u;
            std::memcpy(&u, p + 4 * c, 4);
            return static_cast<float>(u);
        }
        }
        return 0.0f;
    }
    // Reads an index without passing through float, which holds whole numbers exactly only up to
    // 16,777,216. It looks at the first component, so callers check that there is just one.
    std::uint32_t index(std::size_t i) const
    {
        const unsigned char* p = data + i * stride;
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            return u;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t u;
            std::memcpy(&u, p, 4);
            return u;
        }
        }
        return 0;
    }
};

class Reader {
public:
    Reader(const tg::Model& m, std::string& reason) : m_(m), reason_(reason) {}

    // Returns false so that a check can store its message and leave in one statement.
    bool fail(std::string r)
    {
        reason_ = std::move(r);
        return false;
    }

    // The library takes an accessor whose range runs past its buffer; we do not.
    bool view(int index, const std::string& what, View& out)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_.accessors.size())
            return fail(what + ": accessor " + std::to_string(index) + " does not exist");
        const tg::Accessor& a = m_.accessors[index];
        const std::string at = what + " (accessor " + std::to_string(index) + ")";
        if (a.sparse.isSparse) return fail(at + ": sparse accessors are not supported");
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m_.bufferViews.size())
            return fail(at + ": no buffer view");
        const tg::BufferView& bv = m_.bufferViews[a.bufferView];
        if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= m_.buffers.size()) return fail(at + ": its buffer view names no buffer");
        const std::size_t bufferSize = m_.buffers[bv.buffer].data.size();
        const int size = tg::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        const int comps = tg::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        const int stride = a.ByteStride(bv);
        // The library reports unknown types and unusable strides as values below zero. They must
        // be caught here, before the casts to size_t below would turn them into huge numbers.
        if (size <= 0 || comps <= 0 || stride <= 0) return fail(at + ": unknown component type or element type");
        const std::size_t element = static_cast<std::size_t>(size) * comps;
        if (static_cast<std::size_t>(stride) < element) return fail(at + ": its elements overlap (stride smaller than an element)");
        // The offset is compared first so that the subtraction cannot wrap; adding offset and
        // length instead could overflow.
        if (bv.byteOffset > bufferSize || bv.byteLength > bufferSize - bv.byteOffset)
            return fail(at + ": its buffer view runs past the end of its buffer");
        // The last byte the accessor reads, in wide arithmetic so that no count wraps round.
        const unsigned __int128 end =
            static_cast<unsigned __int128>(a.byteOffset) +
            (a.count ? static_cast<unsigned __int128>(stride) * (a.count - 1) + element : 0);
        // The last element counts with its own size, not a full stride. Three 12-byte elements
        // with stride 16 at offset 4 end at 4 + 16 * 2 + 12 = 48, so a view of 48 bytes is enough.
        if (end > bv.byteLength) return fail(at + ": it runs past the end of its buffer view");
        out.data = m_.buffers[bv.buffer].data.data() + bv.byteOffset + a.byteOffset;
        out.stride = static_cast<std::size_t>(stride);
        out.count = a.count;
        out.componentType = a.componentType;
        out.components = comps;
        out.normalized = a.normalized;
        return true;
    }

    // A view whose elements have exactly this many components and can be read as floats. Integer
    // data passes only when the caller allows it and the accessor is marked normalized.
    bool floats(int index, const std::string& what, int components, View& out, bool allowNormalized = false)
    {
        if (!view(index, what, out)) return false;
        const bool isFloat = out.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
        if (out.components != components || !(isFloat || (allowNormalized && out.normalized)))
            return fail(what + " (accessor " + std::to_string(index) + "): expected " + std::to_string(components) +
                        (components == 1 ? " float" : " floats") + " per element");
        // Every value is checked once here, so callers can copy the numbers without testing them
        // again.
        for (std::size_t i = 0; i < out.count; ++i)
            for (int c = 0; c < components; ++c)
                if (!finite(out.component(i, c))) return fail(what + " (accessor " + std::to_string(index) + "): holds a number that is not finite");
        return true;
    }

private:
    const tg::Model& m_;
    std::string& reason_;
};

// Reads a node's local transform, from its matrix if it has one, else from the separate parts.
// Parts the node does not give leave `out` as it was passed in. Returns false for numbers that do
// not fit a float and for a scale or rotation that cannot be normalized.
bool nodePose(const tg::Node& n, JointPose& out)
{
    auto ok = [](const std::vector<double>& v) {
        // A finite double may still become infinite as a float, so the limit lies just under the
        // largest float, about 3.4028e38.
        for (double d : v)
            if (!std::isfinite(d) || std::abs(d) > 3.4e38) return false;
        return true;
    };
    if (!ok(n.matrix) || !ok(n.translation) || !ok(n.rotation) || !ok(n.scale)) return false;
    if (n.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[i]);
        out.t = Vec3(m[3]);
        // The length of each of the first three columns is the scale along that axis. A zero
        // length is refused because the columns are divided by it next to leave a pure rotation.
        out.s = Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        if (out.s.x <= 0 || out.s.y <= 0 || out.s.z <= 0) return false;
        glm::mat3 r(Vec3(m[0]) / out.s.x, Vec3(m[1]) / out.s.y, Vec3(m[2]) / out.s.z);
        out.r = glm::normalize(glm::quat_cast(r));
        return true;
    }
    if (n.translation.size() == 3) out.t = Vec3(n.translation[0], n.translation[1], n.translation[2]);
    if (n.scale.size() == 3) out.s = Vec3(n.scale[0], n.scale[1], n.scale[2]);
    if (n.rotation.size() == 4) {
        // glTF stores x, y, z, w while this constructor takes w first: the file's [0, 0, 0, 1]
        // becomes Quat(1, 0, 0, 0), no rotation.
        Quat q(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
               static_cast<float>(n.rotation[2]));
        // Written as a negated comparison so that a NaN length fails as well as one near zero.
        if (!(glm::length(q) > 1e-6f)) return false;
        out.r = glm::normalize(q);
    }
    return true;
}

bool readFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& reason)
{
    // The error_code overloads report trouble through `ec` instead of throwing, so a failed query
    // ends as a reason text.
    std::error_code ec;
    if (!fs::exists(path, ec)) return reason = "no such file", false;
    if (!fs::is_regular_file(path, ec)) return reason = "is not a regular file", false;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return reason = "cannot read the file", false;
    if (size > kMaxFileBytes) return reason = "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB", false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return reason = "cannot open the file", false;
    bytes.resize(static_cast<std::size_t>(size));
    // An empty file skips the read and succeeds with no bytes; a file that yields fewer bytes than
    // its size fails.
    if (size && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return reason = "cannot read the file", false;
    return true;
}

// Images are the renderer's business and none of ours: they are taken as they are, undecoded.
bool keepImage(tg::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) { return true; }

class Builder {
public:
    Builder(const tg::Model& m, ModelAsset& out, std::string& reason) : m_(m), out_(out), reason_(reason), read_(m, reason) {}

    bool build()
    {
        // The order matters and the first failure ends the chain. nodes fills parent_ and pose_
        // and rules out loops, skeleton needs both and fills jointOf_ and the joints, and the
        // later stages use those to translate node numbers into joint numbers.
        return nodes() && skeleton() && inverseBinds() && materials() && meshes() && animations();
    }

private:
    bool fail(std::string r) { return read_.fail(std::move(r)); }

    std::string nodeName(int n) const
    {
        // An unnamed node is shown by its index, so a message can still point at it.
        const std::string& name = m_.nodes[n].name;
        return name.empty() ? std::to_string(n) : inQuotes(name);
    }

    bool nodes()
    {
        const std::size_t n = m_.nodes.size();
        parent_.assign(n, -1);
        pose_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (!nodePose(m_.nodes[i], pose_[i])) return fail("node " + nodeName(static_cast<int>(i)) + " has a transform that is not a finite pose");
            for (int c : m_.nodes[i].children) {
                if (c < 0 || static_cast<std::size_t>(c) >= n) return fail("node " + nodeName(static_cast<int>(i)) + " names a child that does not exist");
                // This also catches a child listed twice by the same node, and a node that lists
                // itself.
                if (parent_[c] != -1 || c == static_cast<int>(i)) return fail("node " + nodeName(c) + " has more than one parent");
                parent_[c] = static_cast<int>(i);
            }
        }
        // A node tree with a loop has a node that never reaches a root.
        for (std::size_t i = 0; i < n; ++i) {
            // Without a loop, a node has at most n - 1 ancestors. If two nodes are each other's
            // parent, n is 2 and the third step fails. The later walks up parent_ and the
            // recursion in visit have no loop check of their own and rely on this one.
            std::size_t steps = 0;
            for (int p = parent_[i]; p != -1; p = parent_[p])
                if (++steps > n) return fail("the node tree has a loop through node " + nodeName(static_cast<int>(i)));
        }
        return true;
    }

    bool skeleton()
    {
        const std::size_t n = m_.nodes.size();
        isJoint_.assign(n, false);
        for (std::size_t s = 0; s < m_.skins.size(); ++s)
            for (int j : m_.skins[s].joints) {
                if (j < 0 || static_cast<std::size_t>(j) >= n) return fail("skin " + std::to_string(s) + " names a joint node that does not exist");
                // Joints of all skins go into one shared skeleton, so a node used by several skins
                // becomes one joint.
                isJoint_[j] = true;
            }
        // A node counts when any ancestor has this name, at whatever depth. Nodes with a mesh are
        // left out and ride on a joint instead, as meshes() arranges.
        if (m_.skins.empty()) {
            // Without a skin, the nodes under the armature are the joints (a vehicle's wheels).
            for (std::size_t i = 0; i < n; ++i)
                for (int p = parent_[i]; p != -1; p = parent_[p])
                    if (m_.nodes[p].name == "Armature" && m_.nodes[i].mesh < 0) isJoint_[i] = true;
        }
        // Stays -1 for nodes that are not joints, which later stages test for.
        jointOf_.assign(n, -1);
        for (std::size_t i = 0; i < n; ++i)
            if (parent_[i] == -1) visit(static_cast<int>(i), -1, JointPose{}, false);
        // Joints are looked up by name, by findJoint and when Model binds its objects, so a second
        // joint of the same name could not be told apart.
        std::set<std::string> names;
        for (const auto& j : out_.joints)
            if (!names.insert(j.name).second) return fail("two joints are named " + inQuotes(j.name));
        return true;
    }

    // Depth first, so that every joint comes after its parent joint.
    void visit(int node, int parentJoint, JointPose fold, bool folded)
    {
        // Children hang on the nearest joint above them: the joint made here, or the one passed in
        // when this node is none.
        int here = parentJoint;
        if (isJoint_[node]) {
            ModelJoint j;
            j.name = m_.nodes[node].name.empty() ? "node " + std::to_string(node) : m_.nodes[node].name;
            j.parent = parentJoint;
            j.rest = pose_[node];
            j.fold = fold;
            j.folded = folded;
            // The index is taken before the push, so it is the place the new joint will have.
            here = static_cast<int>(out_.joints.size());
            jointOf_[node] = here;
            out_.joints.push_back(std::move(j));
            // A joint's children are placed relative to the joint itself, so folding starts afresh
            // below it.
            fold = JointPose{};
            folded = false;
        } else {
            // Nodes that are not joints get no object, so their poses are gathered and handed to
            // the next joint down. An armature node scaled by 0.01 above a root joint becomes that
            // joint's fold, while the root joint's own children get none.
            fold = composePose(fold, pose_[node]);
            // Stays false while all the poses passed over are the default one, which lets users
            // such as Model::writePose skip the multiplication.
            folded = folded || !(pose_[node] == JointPose{});
        }
        for (int c : m_.nodes[node].children) visit(c, here, fold, folded);
    }

    // The model-space pose of a joint in the bind pose.
    Mat4 bindWorld(int joint) const
    {
        Mat4 m(1.0f);
        // Climbs from the joint to its root, putting each ancestor on the left. The fold lies
        // outside the rest pose because it stands for the nodes between this joint and its parent
        // joint.
        for (int j = joint; j != -1; j = out_.joints[j].parent) m = poseMatrix(out_.joints[j].fold) * poseMatrix(out_.joints[j].rest) * m;
        return m;
    }

    bool inverseBinds()
    {
        out_.inverseBind.resize(out_.joints.size());
        // Every joint first gets the inverse of its own rest placement. This is what remains for
        // joints without a skin and for skins that bring no matrices.
        for (std::size_t j = 0; j < out_.joints.size(); ++j) out_.inverseBind[j] = glm::inverse(bindWorld(static_cast<int>(j)));
        for (std::size_t s = 0; s < m_.skins.size(); ++s) {
            const tg::Skin& skin = m_.skins[s];
            if (skin.inverseBindMatrices < 0) continue;
            View v;
            if (!read_.floats(skin.inverseBindMatrices, "the inverse bind matrices of skin " + std::to_string(s), 16, v)) return false;
            // More matrices than joints are accepted and the extra ones are not used.
            if (v.count < skin.joints.size()) return fail("skin " + std::to_string(s) + " has fewer inverse bind matrices than joints");
            for (std::size_t k = 0; k < skin.joints.size(); ++k) {
                Mat4 m;
                // glTF and glm both store matrices column by column, so the sixteen values are
                // copied in order.
                for (int c = 0; c < 16; ++c) glm::value_ptr(m)[c] = v.component(k, c);
                // The file orders matrices by the skin's joint list, while the asset orders them
                // by joint number, so k goes through the node to the joint.
                out_.inverseBind[jointOf_[skin.joints[k]]] = m;
            }
        }
        return true;
    }

    bool materials()
    {
        for (const auto& mat : m_.materials) {
            ModelMaterial mm;
            mm.name = mat.name;
            const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
            // A factor without exactly four numbers leaves the material's default colour.
            if (f.size() == 4) mm.baseColor = Vec4(f[0], f[1], f[2], f[3]);
            out_.materials.push_back(std::move(mm));
        }
        return true;
    }

    // Starts at the node itself, so a mesh on a joint node belongs to that joint. Gives -1 when no
    // joint lies on the way to the root.
    int nearestJoint(int node) const
    {
        for (int p = node; p != -1; p = parent_[p])
            if (jointOf_[p] != -1) return jointOf_[p];
        return -1;
    }

    Mat4 nodeWorld(int node) const
    {
        Mat4 m(1.0f);
        // Multiplies the poses of all nodes up to the root, joints or not, so the result is in
        // model space.
        for (int p = node; p != -1; p = parent_[p]) m = poseMatrix(pose_[p]) * m;
        return m;
    }

    bool meshes()
    {
        // Goes by node rather than by mesh: a mesh used by two nodes yields its primitives twice,
        // each with its own placement and joint.
        for (std::size_t ni = 0; ni < m_.nodes.size(); ++ni) {
            const tg::Node& node = m_.nodes[ni];
            if (node.mesh < 0) continue;
            const std::string nodeText = "node " + nodeName(static_cast<int>(ni));
            if (static_cast<std::size_t>(node.mesh) >= m_.meshes.size()) return fail(nodeText + " names a mesh that does not exist");
            const tg::Skin* skin = nullptr;
            if (node.skin >= 0) {
                if (static_cast<std::size_t>(node.skin) >= m_.skins.size()) return fail(nodeText + " names a skin that does not exist");
                skin = &m_.skins[node.skin];
            }
            // An unskinned mesh rides rigidly on the nearest joint above it, in the bind pose.
            const int rigidJoint = skin ? -1 : nearestJoint(static_cast<int>(ni));
            // Skinned vertices keep the mesh's own space, since glTF places them by the joints and
            // ignores the mesh node's transform. Unskinned ones are moved into model space here,
            // the space that bindWorld describes.
            const Mat4 place = skin ? Mat4(1.0f) : nodeWorld(static_cast<int>(ni));
            const tg::Mesh& mesh = m_.meshes[node.mesh];
            for (std::size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
                const tg::Primitive& prim = mesh.primitives[pi];
                const std::string what = "primitive " + std::to_string(pi) + " of mesh " + inQuotes(mesh.name);
                if (prim.mode != TINYGLTF_MODE_TRIANGLES) return fail(what + ": only triangles are supported");
                ModelPrimitive out;
                if (prim.material >= 0) {
                    if (static_cast<std::size_t>(prim.material) >= m_.materials.size()) return fail(what + " names a material that does not exist");
                    out.material = m_.materials[prim.material].name;
                }
                // A missing attribute gives -1, so optional ones can be tested with the same sign
                // check as the file's other indices.
                auto attr = [&](const char* name) {
                    auto it = prim.attributes.find(name);
                    return it == prim.attributes.end() ? -1 : it->second;
                };
                View pos;
                if (attr("POSITION") < 0) return fail(what + " has no POSITION");
                if (!read_.floats(attr("POSITION"), what + " POSITION", 3, pos)) return false;
                const Mat3Like m3(place);
                for (std::size_t i = 0; i < pos.count; ++i)
                    out.positions.push_back(Vec3(place * Vec4(pos.component(i, 0), pos.component(i, 1), pos.component(i, 2), 1.0f)));
                if (attr("NORMAL") >= 0) {
                    View nv;
                    if (!read_.floats(attr("NORMAL"), what + " NORMAL", 3, nv)) return false;
                    // The output arrays are parallel, with entry i of each belonging to vertex i,
                    // so differing counts are refused.
                    if (nv.count != pos.count) return fail(what + ": NORMAL and POSITION differ in count");
                    for (std::size_t i = 0; i < nv.count; ++i) out.normals.push_back(m3.apply(Vec3(nv.component(i, 0), nv.component(i, 1), nv.component(i, 2))));
                }
                if (skin && attr("JOINTS_0") >= 0) {
                    View jv, wv;
                    if (!read_.view(attr("JOINTS_0"), what + " JOINTS_0", jv)) return false;
                    if (jv.components != 4 || (jv.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                               jv.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))
                        return fail(what + " JOINTS_0: expected 4 unsigned bytes or shorts per vertex");
                    if (attr("WEIGHTS_0") < 0) return fail(what + " has JOINTS_0 but no WEIGHTS_0");
                    // Weights may also come as normalized integers, where a byte of 255 reads as
                    // 1, so that form is allowed here.
                    if (!read_.floats(attr("WEIGHTS_0"), what + " WEIGHTS_0", 4, wv, true)) return false;
                    if (jv.count != pos.count || wv.count != pos.count) return fail(what + ": JOINTS_0, WEIGHTS_0 and POSITION differ in count");
                    for (std::size_t i = 0; i < jv.count; ++i) {
                        std::array<std::uint16_t, 4> js{};
                        for (int c = 0; c < 4; ++c) {
                            const auto k = static_cast<std::size_t>(jv.component(i, c));
                            if (k >= skin->joints.size()) return fail(what + " JOINTS_0: a joint index past the skin's joints");
                            // The file's number is a place in the skin's joint list, not a joint
                            // of the asset. With skin joints [7, 3], a value of 1 means node 3 and
                            // is stored as jointOf_[3]. Skeleton marked every skin joint, so that
                            // entry is not -1.
                            js[c] = static_cast<std::uint16_t>(jointOf_[skin->joints[k]]);
                        }
                        out.joints.push_back(js);
                        out.weights.push_back(Vec4(wv.component(i, 0), wv.component(i, 1), wv.component(i, 2), wv.component(i, 3)));
                    }
                } else if (rigidJoint >= 0) {
                    const auto j = static_cast<std::uint16_t>(rigidJoint);
                    // All the weight lies on the first slot; the other three repeat the joint so
                    // that they hold a valid index. When there is neither skin data nor a joint
                    // above, both arrays stay empty.
                    out.joints.assign(pos.count, {j, j, j, j});
                    out.weights.assign(pos.count, Vec4(1, 0, 0, 0));
                }
                // A primitive without indices leaves the list empty, and its vertices are then
                // taken in order.
                if (prim.indices >= 0) {
                    View iv;
                    if (!read_.view(prim.indices, what + " indices", iv)) return false;
                    if (iv.components != 1 || (iv.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                               iv.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                               iv.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
                        return fail(what + " indices: expected unsigned integers");
                    for (std::size_t i = 0; i < iv.count; ++i) {
                        const std::uint32_t k = iv.index(i);
                        // Checked against this primitive's own vertices, because its indices start
                        // again at 0.
                        if (k >= pos.count) return fail(what + " indices: a vertex index past the vertices");
                        out.indices.push_back(k);
                    }
                }
                out_.primitives.push_back(std::move(out));
            }
        }
        return true;
    }

    struct Mat3Like {
        // Normals need the inverse transpose to stay perpendicular under uneven scale. A stretch
        // of 2 along x multiplies a normal's x by 0.5, so (1, 1, 0) becomes (0.5, 1, 0) before it
        // is brought back to unit length.
        explicit Mat3Like(const Mat4& m) : n(glm::transpose(glm::inverse(glm::mat3(m)))) {}
        Vec3 apply(const Vec3& v) const
        {
            Vec3 r = n * v;
            const float len = glm::length(r);
            // A zero normal is passed on as it is, since dividing by its length would give NaN.
            return len > 0 ? r / len : r;
        }
        glm::mat3 n;
    };

    bool animations()
    {
        std::set<std::string> names;
        for (std::size_t ai = 0; ai < m_.animations.size(); ++ai) {
            const tg::Animation& anim = m_.animations[ai];
            ModelClip clip;
            clip.name = anim.name.empty() ? "animation " + std::to_string(ai) : anim.name;
            const std::string what = "clip " + inQuotes(clip.name);
            // findClip returns the first match, so a second clip of the same name could never be
            // reached. The made-up names of unnamed clips are checked too.
            if (!names.insert(clip.name).second) return fail("two clips are named " + inQuotes(clip.name));
            for (std::size_t ci = 0; ci < anim.channels.size(); ++ci) {
                const tg::AnimationChannel& ch = anim.channels[ci];
                const std::string at = what + ", channel " + std::to_string(ci);
                if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= anim.samplers.size()) return fail(at + " names a sampler that does not exist");
                if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= m_.nodes.size()) return fail(at + " names a node that does not exist");
                ModelChannel out;
                // Values per key: three for translation and scale, four for a rotation's
                // quaternion.
                int components = 3;
                if (ch.target_path == "translation") out.path = ModelChannel::Path::Translation;
                else if (ch.target_path == "scale") out.path = ModelChannel::Path::Scale;
                else if (ch.target_path == "rotation") out.path = ModelChannel::Path::Rotation, components = 4;
                else continue;   // morph weights: nothing of ours
                // Folded nodes and meshes have no object to move.
                if (jointOf_[ch.target_node] < 0) continue;
                out.joint = jointOf_[ch.target_node];
                const tg::AnimationSampler& s = anim.samplers[ch.sampler];
                if (s.interpolation == "STEP") out.step = true;
                else if (s.interpolation == "CUBICSPLINE") return fail(at + ": CUBICSPLINE interpolation is not supported (use LINEAR or STEP)");
                else if (s.interpolation != "LINEAR") return fail(at + ": unknown interpolation " + inQuotes(s.interpolation));
                View in, vals;
                if (!read_.floats(s.input, at + " times", 1, in)) return false;
                // Only rotations may be stored as normalized integers here; translation and scale
                // must be floats.
                if (!read_.floats(s.output, at + " values", components, vals, components == 4)) return false;
                if (in.count == 0) return fail(at + " has no keys");
                if (vals.count != in.count) return fail(at + ": times and values differ in count");
                float last = 0;
                for (std::size_t i = 0; i < in.count; ++i) {
                    const float t = in.component(i, 0);
                    // Equal neighbours are allowed, so times 0, 1, 1, 2 pass while 0, 2, 1 fails.
                    // Sampling code can rely on the times being sorted.
                    if (t < 0 || (i > 0 && t < last)) return fail(at + ": key times must start at 0 or later and never go back");
                    last = t;
                    out.times.push_back(t);
                    if (out.path == ModelChannel::Path::Rotation) {
                        // Unit once here, not at every sample.
                        const Quat q = glm::normalize(Quat(vals.component(i, 3), vals.component(i, 0), vals.component(i, 1), vals.component(i, 2)));
                        // Stored as x, y, z, w, so key i of a rotation starts at values[4 * i],
                        // and at values[3 * i] for the other paths.
                        out.values.insert(out.values.end(), {q.x, q.y, q.z, q.w});
                    } else {
                        for (int c = 0; c < components; ++c) out.values.push_back(vals.component(i, c));
                    }
                }
                // A clip lasts until the latest key of the channels that were kept; skipped
                // channels do not lengthen it.
                clip.length = std::max(clip.length, last);
                clip.channels.push_back(std::move(out));
            }
            // A clip is added even when all its channels were skipped, so its name can still be
            // found.
            out_.clips.push_back(std::move(clip));
        }
        return true;
    }

    const tg::Model& m_;
    ModelAsset& out_;
    std::string& reason_;
    Reader read_;
    // Indexed by node number, with -1 for a root.
    std::vector<int> parent_;
    std::vector<JointPose> pose_;
    std::vector<bool> isJoint_;
    // Joint number for each node number, or -1; the bridge between the file's numbering and the
    // asset's.
    std::vector<int> jointOf_;
};

} // namespace

// On failure `reason` holds the text and `out` is unchanged, because the asset is built in a local
// and moved out only after every stage has passed.
bool loadModelFile(const std::string& path, ModelAsset& out, std::string& reason)
{
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes, reason)) return false;
    // A binary glTF file starts with these four letters; the content decides, not the file's
    // extension.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    // The library takes the length as an unsigned int, so the size is checked before it is
    // narrowed below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) return reason = "is too large", false;
    tg::TinyGLTF loader;
    // Must be set before loading, as the library calls it while it parses.
    loader.SetImageLoader(keepImage, nullptr);
    tg::Model model;
    std::string err, warn;
    // Buffers kept in separate files are named relative to the model file, so the library needs
    // its folder.
    const std::string base = fs::path(path).parent_path().string();
    const auto length = static_cast<unsigned int>(bytes.size());
    bool ok = false;
    if (binary) {
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), length, base);
    } else {
        // A text file must at least look like JSON; the library reports the rest.
        std::size_t first = 0;
        while (first < bytes.size() && std::isspace(bytes[first])) ++first;
        if (first == bytes.size() || bytes[first] != '{') return reason = "is not a glTF file (neither a .glb nor glTF JSON)", false;
        ok = loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()), length, base);
    }
    if (!ok) return reason = "is not a readable glTF file: " + (err.empty() ? std::string("the library gave no reason") : firstLine(err)), false;
    ModelAsset asset;
    asset.file = path;
    Builder b(model, asset, reason);
    if (!b.build()) return false;
    out = std::move(asset);
    return true;
}

ModelRef ModelCache::load(const std::string& path, std::string& reason)
{
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    // If the time or size cannot be read, `ec` stays set, the cached entry is passed over and the
    // load below reports what is wrong.
    const std::int64_t stamp = ec ? 0 : static_cast<std::int64_t>(time.time_since_epoch().count());
    const std::uintmax_t size = ec ? 0 : fs::file_size(path, ec);
    // Held through the load as well, so two threads that ask for the same file do not both parse
    // it; loads of different files wait for each other too.
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path);
    if (it != entries_.end() && !ec && it->second.stamp == stamp && it->second.size == size) return it->second.model;
    auto model = std::make_shared<ModelAsset>();
    // A failure is not remembered, so the next call tries the file again. An older entry for the
    // path stays in the map.
    if (!loadModelFile(path, *model, reason)) return nullptr;
    // Replaces an entry whose file has changed. Users of the old model keep it through their
    // shared pointer.
    entries_[path] = Entry{model, stamp, size};
    return model;
}

ModelCache& ModelCache::ofRun()
{
    // Created on the first call, which C++ makes thread-safe, and shared by all callers until the
    // program ends.
    static ModelCache cache;
    return cache;
}

ModelRef loadModel(App&, const std::string& path, std::string& reason) { return ModelCache::ofRun().load(path, reason); }

} // namespace dt
