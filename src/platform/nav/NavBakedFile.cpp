/*
 * Converts between Detour's tile bytes and the baked file image that NavMesh stores and loads.
 * Writing puts a 40-byte header in front of the tile. Reading goes from cheap checks to costly
 * ones: length, header fields, checksum, then a walk over the tile's own structures, and the first
 * fault found ends it. The order matters, because each check relies on bounds that an earlier one
 * has established. On success the caller gets a view into its own buffer, not a copy.
 */
#include "platform/nav/NavBakedFile.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstddef>
#include <utility>

namespace sf {
namespace {

// A baked mesh is a header and Detour's data of the single tile:
//   8 bytes  magic "SFNAVMSH"
//   4 bytes  format version            4 bytes  zero
//   8 bytes  key (NavMesh::key)        8 bytes  tile data size
//   8 bytes  FNV-1a checksum of the tile data
//   the tile data
// Numbers are little-endian. Loading checks each field, then the tile's own header and
// every index inside it, before Detour sees a byte.

constexpr char kBakedMagic[8] = {'S', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr size_t kBakedHeaderSize = 40;
// 256 MiB also keeps the tile size within int, to which NavMesh::loadBaked casts it for Detour.
constexpr std::uint64_t kMaxTileData = 256ull << 20;

// Shifting writes the lowest byte first whatever the host's byte order. The caller guarantees
// eight bytes from `at`.
void putU64(std::vector<std::uint8_t>& out, size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t getU64(std::span<const std::uint8_t> in, size_t at) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v |= static_cast<std::uint64_t>(in[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

bool finite3(const float* v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

/// What is wrong with tile data, and where: the offset into the tile of the value at fault.
struct TileFault {
  // Counted from the start of the tile, not of the file; readBakedFile adds the header size. It
  // stays 0 where no single value is to blame.
  size_t offset = 0;
  const char* message = "";
};

/// Checks Detour tile data as dtNavMesh::addTile will read it: the sizes its counts imply
/// and every index, so that a damaged file cannot make a query read outside the tile.
std::optional<TileFault> checkTile(const unsigned char* data, size_t size) {
  if (size < sizeof(dtMeshHeader)) return TileFault{0, "the tile data is shorter than its header"};
  dtMeshHeader h;
  // Structures are copied out rather than cast in place, because the tile sits at an arbitrary
  // address in a byte buffer, with no promise of alignment.
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC)
    return TileFault{offsetof(dtMeshHeader, magic), "the tile data has the wrong magic"};
  if (h.version != DT_NAVMESH_VERSION)
    return TileFault{offsetof(dtMeshHeader, version), "the tile data has the wrong version"};
  // About 4.2 million. The limit keeps the products below in range, such as the int `count * 3` of
  // the vertex loop, at most 12,582,912.
  constexpr int kMaxCount = 1 << 22;
  for (auto [count, at] : {std::pair{h.polyCount, offsetof(dtMeshHeader, polyCount)},
                           {h.vertCount, offsetof(dtMeshHeader, vertCount)},
                           {h.maxLinkCount, offsetof(dtMeshHeader, maxLinkCount)},
                           {h.detailMeshCount, offsetof(dtMeshHeader, detailMeshCount)},
                           {h.detailVertCount, offsetof(dtMeshHeader, detailVertCount)},
                           {h.detailTriCount, offsetof(dtMeshHeader, detailTriCount)},
                           {h.bvNodeCount, offsetof(dtMeshHeader, bvNodeCount)}})
    if (count < 0 || count > kMaxCount) return TileFault{at, "the tile has an impossible count"};
  // With no off-mesh connections every polygon must be a ground polygon, and the layout computed
  // below needs no section for them.
  if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount || h.x != 0 || h.y != 0 ||
      h.layer != 0)
    return TileFault{0, "the tile is not a single tile of ground polygons"};
  // One detail mesh per polygon lets the polygon loop use the same index for both arrays.
  if (h.polyCount == 0 || h.vertCount == 0 || h.detailMeshCount != h.polyCount)
    return TileFault{offsetof(dtMeshHeader, polyCount), "the tile has no polygons"};
  if (!finite3(h.bmin) || !finite3(h.bmax) || !std::isfinite(h.bvQuantFactor) ||
      !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) ||
      !std::isfinite(h.walkableClimb))
    return TileFault{0, "the tile has a non-finite bound"};
  // Detour starts each section on a multiple of 4, so sizes round up: 5 becomes 8, and 8 stays 8.
  // The offsets below follow the order in which addTile lays the sections out.
  const auto part = [](size_t bytes) { return (bytes + 3) & ~size_t{3}; };
  const size_t n = static_cast<size_t>(h.polyCount);
  const size_t offVerts = part(sizeof(dtMeshHeader));
  const size_t offPolys = offVerts + part(sizeof(float) * 3 * static_cast<size_t>(h.vertCount));
  const size_t offLinks = offPolys + part(sizeof(dtPoly) * n);
  const size_t offDetail = offLinks + part(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount));
  const size_t offDetailVerts =
      offDetail + part(sizeof(dtPolyDetail) * static_cast<size_t>(h.detailMeshCount));
  const size_t offDetailTris =
      offDetailVerts + part(sizeof(float) * 3 * static_cast<size_t>(h.detailVertCount));
  const size_t offBv = offDetailTris + part(4 * static_cast<size_t>(h.detailTriCount));
  const size_t end = offBv + part(sizeof(dtBVNode) * static_cast<size_t>(h.bvNodeCount));
  // Equality, not just "fits": from here on, each section is known to lie inside the data, and the
  // reads below depend on that.
  if (end != size) return TileFault{0, "the tile's size does not match its counts"};

  // Detour quantises query boxes into 16 bits with this factor, and squares distances in
  // single precision: coordinates stay far below where that overflows.
  constexpr float kMaxCoordinate = 1e6f;
  // A NaN fails this comparison too, so the vertex loop needs no separate test for it.
  const auto bounded = [&](float v) { return std::abs(v) <= kMaxCoordinate; };
  // The last condition keeps quantised coordinates within 16 bits: with a factor of 5 the tile may
  // extend 13,107 m along an axis, since 5 * 13,107 = 65,535.
  for (int k = 0; k < 3; ++k)
    if (!bounded(h.bmin[k]) || !bounded(h.bmax[k]) || !(h.bmin[k] <= h.bmax[k]) ||
        !(h.bvQuantFactor > 0.0f) || !(h.bvQuantFactor * (h.bmax[k] - h.bmin[k]) <= 65535.0f))
      return TileFault{offsetof(dtMeshHeader, bmin), "the tile has impossible bounds"};
  for (auto [offset, count] :
       {std::pair{offVerts, h.vertCount}, {offDetailVerts, h.detailVertCount}})
    for (int i = 0; i < count * 3; ++i) {
      const size_t at = offset + sizeof(float) * static_cast<size_t>(i);
      float v;
      std::memcpy(&v, data + at, sizeof v);
      if (!bounded(v)) return TileFault{at, "the tile has a vertex out of bounds"};
    }
  for (size_t i = 0; i < n; ++i) {
    const size_t polyAt = offPolys + sizeof(dtPoly) * i;
    dtPoly p;
    std::memcpy(&p, data + polyAt, sizeof p);
    // The vertex count is checked before the loop below, which uses it to index the polygon's
    // fixed-size arrays.
    if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
      return TileFault{polyAt, "the tile has a malformed polygon"};
    for (int k = 0; k < p.vertCount; ++k) {
      if (p.verts[k] >= h.vertCount)
        return TileFault{polyAt, "a polygon names a vertex outside the tile"};
      // 0 means no neighbour; otherwise the value is the neighbour's index plus one, so 5 names
      // polygon 4 and is refused when n is 4. With DT_EXT_LINK set it is not a polygon index at
      // all.
      const unsigned short nei = p.neis[k];
      if (!(nei & DT_EXT_LINK) && nei != 0 && static_cast<size_t>(nei - 1) >= n)
        return TileFault{polyAt, "a polygon names a neighbour outside the tile"};
    }
    const size_t detailAt = offDetail + sizeof(dtPolyDetail) * i;
    dtPolyDetail d;
    std::memcpy(&d, data + detailAt, sizeof d);
    // Summed in 64 bits because the bases are 32-bit unsigned: 4294967295 + 1 would wrap to 0 and
    // pass.
    if (static_cast<long long>(d.vertBase) + d.vertCount > h.detailVertCount ||
        static_cast<long long>(d.triBase) + d.triCount > h.detailTriCount)
      return TileFault{detailAt, "a polygon's detail lies outside the tile"};
    // Detour's closest-point search takes the nearest edge of these triangles, those on
    // the polygon's outline among them: a polygon needs one such triangle at least.
    bool outline = false;
    for (unsigned k = 0; k < d.triCount; ++k) {
      const size_t triAt = offDetailTris + 4 * (static_cast<size_t>(d.triBase) + k);
      const unsigned char* t = data + triAt;
      // Corner numbers below the polygon's vertex count name its own vertices, and the rest its
      // detail vertices. With 4 and 2 of them, 0 to 5 are valid.
      for (int c = 0; c < 3; ++c)
        if (t[c] >= p.vertCount + d.vertCount)
          return TileFault{triAt, "a detail triangle names a missing vertex"};
      // The fourth byte holds two flag bits for each edge, hence the shifts by 2 and 4.
      outline |= (t[3] & (DT_DETAIL_EDGE_BOUNDARY | DT_DETAIL_EDGE_BOUNDARY << 2 |
                          DT_DETAIL_EDGE_BOUNDARY << 4)) != 0;
    }
    // This also refuses a polygon with no detail triangles, for which the loop never ran.
    if (!outline) return TileFault{detailAt, "a polygon has no outline in its detail triangles"};
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    const size_t nodeAt = offBv + sizeof(dtBVNode) * static_cast<size_t>(i);
    dtBVNode node;
    std::memcpy(&node, data + nodeAt, sizeof node);
    // A leaf holds a polygon index; a negative value is the number of nodes to skip when the box
    // misses. At node 7 of 10 the skip may be at most 3, which lands exactly on the end. INT32_MIN
    // is excluded because its negation does not fit an int.
    if (node.i >= 0 ? node.i >= h.polyCount
                    : node.i == INT32_MIN || -static_cast<long long>(node.i) > h.bvNodeCount - i)
      return TileFault{nodeAt, "the tile's bounding tree is malformed"};
  }
  return std::nullopt;
}

}  // namespace

// The buffer starts zeroed, which supplies the header's zero field at bytes 12 to 15. The tile is
// stored as given, without being checked here.
std::vector<std::uint8_t> writeBakedFile(std::uint64_t key, std::span<const std::uint8_t> tile) {
  const size_t size = tile.size();
  std::vector<std::uint8_t> out(kBakedHeaderSize + size, 0);
  std::memcpy(out.data(), kBakedMagic, sizeof kBakedMagic);
  for (int i = 0; i < 4; ++i)
    out[8 + static_cast<size_t>(i)] = static_cast<std::uint8_t>(kBakedVersion >> (8 * i));
  putU64(out, 16, key);
  putU64(out, 24, size);
  std::memcpy(out.data() + kBakedHeaderSize, tile.data(), size);
  Fnv sum;
  sum.bytes(out.data() + kBakedHeaderSize, size);
  putU64(out, 32, sum.h);
  return out;
}

// The returned span points into `bytes`, so the caller must keep that buffer alive while using it.
std::optional<std::span<const std::uint8_t>> readBakedFile(std::span<const std::uint8_t> bytes,
                                                           std::uint64_t key, std::string_view file,
                                                           Diagnostics& diags) {
  // Header fields are named by the offset they start at.
  auto refuse = [&](size_t offset, const char* field, const char* why) {
    DiagnosticContext at{"byte " + std::to_string(offset), {}, field};
    diags.add(std::string(file), 0, 0, at, why);
    return std::nullopt;
  };
  // This comes first because the fixed offsets read below, and the subtraction in the size check,
  // need at least 40 bytes.
  if (bytes.size() < kBakedHeaderSize)
    return refuse(bytes.size(), "", "the file is shorter than its header");
  if (std::memcmp(bytes.data(), kBakedMagic, sizeof kBakedMagic) != 0)
    return refuse(0, "magic", "the file is not a baked navigation mesh");
  std::uint32_t version = 0;
  for (int i = 0; i < 4; ++i)
    version |= static_cast<std::uint32_t>(bytes[8 + static_cast<size_t>(i)]) << (8 * i);
  // NavMesh::key hashes the version as well, so testing it before the key gives the more precise
  // message.
  if (version != kBakedVersion) return refuse(8, "version", "the file has another format version");
  if (getU64(bytes, 16) != key)
    return refuse(16, "key", "the file was baked from other geometry or settings");
  const std::uint64_t size = getU64(bytes, 24);
  // A file of 1040 bytes must state a size of 1000; both missing and trailing bytes are refused.
  if (size > kMaxTileData || size != bytes.size() - kBakedHeaderSize)
    return refuse(24, "size", "the file's size does not match its header");
  const std::span<const std::uint8_t> tile = bytes.subspan(kBakedHeaderSize);
  Fnv sum;
  sum.bytes(tile.data(), tile.size());
  // A match shows only that the bytes are those that were summed, so the tile's structure is still
  // checked next.
  if (sum.h != getU64(bytes, 32)) return refuse(32, "checksum", "the file is damaged (checksum)");
  // Tile offsets become file offsets: a fault at 100 in the tile is reported as byte 140.
  if (std::optional<TileFault> bad = checkTile(tile.data(), tile.size()))
    return refuse(kBakedHeaderSize + bad->offset, "", bad->message);
  return tile;
}

}  // namespace sf
