/*
 * Packs a built navigation mesh into the bytes of a file and unpacks them again. hashOf sums up
 * the geometry and settings, encode writes that hash and a checksum of the data into the header
 * before Detour's tile data, and decode takes the bytes back only if every check holds, giving a
 * reason otherwise. The order of the checks matters: each length is tested before anything is read
 * at an offset that relies on it.
 */
#include "engine/nav/BakedMesh.h"

#include "engine/nav/NavigationWorld.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <filesystem>

namespace dt::baked {

namespace {

// The 64-bit FNV-1a hash. It depends on order, so the same values fed in another order give
// another result.
struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void u32(std::uint32_t v)
    {
        unsigned char b[4];
        // Fed low byte first whatever the machine's byte order, so a hash stored on one machine
        // can be compared on another.
        for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        bytes(b, 4);
    }
    // Hashes the bits, not the value: 0 and -0 count as different.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
};

void putU32(std::string& out, std::uint32_t v)
{
    // The cast keeps the low eight bits of each shift: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void putU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
std::uint64_t getLe(std::string_view bytes, std::size_t at, int n)
{
    std::uint64_t v = 0;
    // Through unsigned char first, or a byte from 0x80 up could be sign-extended and set all the
    // higher bits. The caller sees to it that at + n lies within the bytes.
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

std::uint64_t checksum(const unsigned char* data, std::size_t size)
{
    Fnv f;
    f.bytes(data, size);
    return f.h;
}

// The length Detour's tile of that header takes, worked out as dtNavMesh::addTile lays it out.
std::size_t tileSize(const dtMeshHeader& h)
{
    // In size_t: a file's counts may be anything, and their products must not overflow.
    auto part = [](std::size_t each, int count) { return (each * static_cast<std::size_t>(count) + 3) & ~static_cast<std::size_t>(3); };
    // Each part is rounded up to a multiple of 4, as Detour aligns them: 10 bytes take 12. A
    // negative count would turn into a huge one, so decode rules those out before it calls this.
    return part(sizeof(dtMeshHeader), 1) + part(sizeof(float) * 3, h.vertCount) + part(sizeof(dtPoly), h.polyCount) +
           part(sizeof(dtLink), h.maxLinkCount) + part(sizeof(dtPolyDetail), h.detailMeshCount) +
           part(sizeof(float) * 3, h.detailVertCount) + part(4, h.detailTriCount) + part(sizeof(dtBVNode), h.bvNodeCount) +
           part(sizeof(dtOffMeshConnection), h.offMeshConCount);
}

} // namespace

std::string pathFor(const std::string& sceneFile)
{
    return std::filesystem::path(sceneFile).replace_extension(".nav").string();
}

std::uint64_t hashOf(const NavGeometry& g, const NavMeshSettings& s)
{
    Fnv f;
    // With both versions in the hash, a change of either makes older files out of date.
    f.u32(kVersion);
    f.u32(DT_NAVMESH_VERSION);
    for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope}) f.f32(v);
    // Each list is preceded by its length, so values can't pass from the end of one list to the
    // start of the next and give the same hash.
    f.u32(static_cast<std::uint32_t>(g.vertices.size()));
    for (float v : g.vertices) f.f32(v);
    f.u32(static_cast<std::uint32_t>(g.triangles.size()));
    for (int t : g.triangles) f.u32(static_cast<std::uint32_t>(t));
    f.u32(static_cast<std::uint32_t>(g.solids.size()));
    for (auto [first, end] : g.solids) {
        f.u32(static_cast<std::uint32_t>(first));
        f.u32(static_cast<std::uint32_t>(end));
    }
    return f.h;
}

std::string encode(std::uint64_t hash, const unsigned char* data, int size)
{
    // decode reads by fixed offsets, so this order must stay: mark at 0, version at 8, length at
    // 12, hash at 16, checksum at 24, and two zero words at 32 that fill the header up to 40.
    std::string out(kMagic, sizeof kMagic);
    putU32(out, kVersion);
    putU32(out, static_cast<std::uint32_t>(size));
    putU64(out, hash);
    putU64(out, checksum(data, static_cast<std::size_t>(size)));
    putU32(out, 0);
    putU32(out, 0);
    out.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return out;
}

bool decode(std::string_view bytes, std::uint64_t hash, unsigned char*& data, int& size, std::string& reason)
{
    data = nullptr;
    size = 0;
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return reason = "not a navigation mesh of this game (no \"DTNAVMSH\" at its start)", false;
    if (bytes.size() < kHeaderSize) return reason = fmt::format("cut short: {} bytes, less than its header", bytes.size()), false;
    if (const auto version = getLe(bytes, 8, 4); version != kVersion)
        return reason = fmt::format("format version {}, where this build reads version {}", version, kVersion), false;
    const std::uint64_t length = getLe(bytes, 12, 4);
    // The subtraction can't wrap, as the size was tested against the header above. A file of 100
    // bytes must state 60.
    if (length != bytes.size() - kHeaderSize)
        return reason = fmt::format("its header says {} bytes of mesh, the file holds {}", length, bytes.size() - kHeaderSize), false;
    const auto* payload = reinterpret_cast<const unsigned char*>(bytes.data() + kHeaderSize);
    // Tested before the hash, so a damaged mesh is reported as damaged even when it is out of date
    // as well.
    if (checksum(payload, length) != getLe(bytes, 24, 8)) return reason = "damaged: its mesh does not match its checksum", false;
    if (getLe(bytes, 16, 8) != hash)
        return reason = "out of date: the scene's colliders or navigation settings changed since it was baked", false;
    dtMeshHeader header;
    if (length < sizeof header) return reason = "holds no Detour mesh", false;
    // Copied out, since the payload may not be aligned for a dtMeshHeader.
    std::memcpy(&header, payload, sizeof header);
    // The negative counts are caught before tileSize runs, by short circuit. The exact length then
    // means that the arrays the header announces fill the payload, no more and no less.
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION || header.vertCount < 0 || header.polyCount < 0 ||
        header.maxLinkCount < 0 || header.detailMeshCount < 0 || header.detailVertCount < 0 || header.detailTriCount < 0 ||
        header.bvNodeCount < 0 || header.offMeshConCount < 0 || tileSize(header) != length)
        return reason = "its Detour mesh is not one this build can read", false;
    // data stays null on each failure before this, so the caller has a buffer to free or hand on
    // only after true.
    data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(length), DT_ALLOC_PERM));
    if (!data) return reason = "no memory for its mesh", false;
    std::memcpy(data, payload, length);
    size = static_cast<int>(length);
    return true;
}

} // namespace dt::baked
