// libFuzzer entry point for baked navigation meshes. Each input is tried twice: as a whole
// baked file, and as the tile data of a file written around it (header, key and checksum
// matching), so that the checks of the tile itself are reached. A tile the reader accepts is
// handed to Detour and queried, as a scene does with it. Any crash or sanitizer report is a
// fault, and so is a refusal that does not report exactly one diagnostic.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "platform/core/Diagnostics.h"
#include "platform/nav/NavBakedFile.h"

namespace {

constexpr std::uint64_t kKey = 1;

struct MeshFree {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryFree {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

/// Detour's nearest-point and path queries over the tile, between two far corners.
void query(std::span<const std::uint8_t> tile) {
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
  if (!data) return;
  std::memcpy(data, tile.data(), tile.size());
  std::unique_ptr<dtNavMesh, MeshFree> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
    dtFree(data);
    return;
  }
  std::unique_ptr<dtNavMeshQuery, QueryFree> q(dtAllocNavMeshQuery());
  if (!q || dtStatusFailed(q->init(mesh.get(), 2048))) return;
  const dtQueryFilter filter;
  const float extents[3] = {64, 32, 64};
  const float from[3] = {-5, 0, -5}, to[3] = {5, 0, 5};
  dtPolyRef start = 0, end = 0;
  float startPoint[3], endPoint[3];
  if (dtStatusFailed(q->findNearestPoly(from, extents, &filter, &start, startPoint)) ||
      dtStatusFailed(q->findNearestPoly(to, extents, &filter, &end, endPoint)) || !start || !end)
    return;
  dtPolyRef path[256];
  int count = 0;
  if (dtStatusFailed(q->findPath(start, end, startPoint, endPoint, &filter, path, &count, 256)))
    return;
  float corners[3 * 256];
  int cornerCount = 0;
  q->findStraightPath(startPoint, endPoint, path, count, corners, nullptr, nullptr, &cornerCount,
                      256);
}

void tryLoad(std::span<const std::uint8_t> bytes) {
  sf::Diagnostics diags;
  const auto tile = sf::readBakedFile(bytes, kKey, "fuzz.navmesh", diags);
  if (!tile) {
    if (diags.count() != 1) __builtin_trap();
    return;
  }
  if (!diags.empty()) __builtin_trap();
  query(*tile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  tryLoad({data, size});
  tryLoad(sf::writeBakedFile(kKey, {data, size}));
  return 0;
}
