#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dt {

struct NavGeometry;
struct NavMeshSettings;

// A scene's navigation mesh written to a file beside the scene (scenes/level1.json has
// scenes/level1.nav), so that loading the scene need not build it. The file is Detour's tile data
// behind a header of our own: a mark, the format's version, the length and checksum of the data,
// and a hash of the geometry and settings the mesh was built from, which says whether it still fits
// the scene. Numbers are little-endian.
namespace baked {

inline constexpr char kMagic[8] = {'D', 'T', 'N', 'A', 'V', 'M', 'S', 'H'};
// Goes up whenever the file's form or the way a mesh is built from its geometry changes.
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 40;

std::string pathFor(const std::string& sceneFile);
std::uint64_t hashOf(const NavGeometry& geometry, const NavMeshSettings& settings);
std::string encode(std::uint64_t hash, const unsigned char* data, int size);

// A file's bytes checked against the hash the scene has now: the Detour data in a buffer of
// Detour's own allocator (for the mesh to take over), or false with the reason it cannot be used.
bool decode(std::string_view bytes, std::uint64_t hash, unsigned char*& data, int& size, std::string& reason);

} // namespace baked
} // namespace dt
