// Navigation mesh on Recast (building) and Detour (queries). The build follows Recast's
// single-tile pipeline: rasterise the geometry into a voxel heightfield, keep the spans an
// agent can stand on, erode them by the agent radius, split them into regions, trace their
// contours and turn those into convex polygons.

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavBakedFile.h"
#include "platform/nav/NavMeshInput.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace sf {

namespace {

constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 2048;
constexpr int kMaxGridCells = 2048 * 2048;
constexpr unsigned short kWalkableFlag = 1;
// Nearest-polygon searches grow through these half extents (m): small boxes are cheap and
// answer almost every query, the large ones catch points far off the mesh.
constexpr std::array<std::array<float, 3>, 4> kSearchExtents{
    {{1.0f, 2.0f, 1.0f}, {4.0f, 4.0f, 4.0f}, {16.0f, 8.0f, 16.0f}, {64.0f, 32.0f, 64.0f}}};

/// Collects Recast's error messages, which its default context drops.
class BuildLog : public rcContext {
 public:
  BuildLog() : rcContext(true) {}
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, static_cast<size_t>(len));
  }
};

struct HeightfieldFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct NavMeshFree {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryFree {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

}  // namespace

struct NavMesh::Impl {
  NavMeshSettings settings;
  std::unique_ptr<dtNavMesh, NavMeshFree> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryFree> query;
  dtQueryFilter filter;
  size_t polygons = 0;
  std::vector<unsigned char> baked;  ///< the tile data as created, before Detour linked it

  // Query buffers, reused by every query.
  mutable std::array<dtPolyRef, kMaxPathPolys> path{};
  mutable std::array<float, kMaxCorners * 3> straight{};
  mutable std::array<unsigned char, kMaxCorners> straightFlags{};
  mutable std::array<dtPolyRef, kMaxCorners> straightRefs{};

  bool nearest(const Vec3& point, dtPolyRef& ref, float* out) const {
    const float p[3] = {point.x, point.y, point.z};
    for (const auto& extents : kSearchExtents) {
      ref = 0;
      // A failed filter still reports success with ref 0: the ref is what counts.
      if (dtStatusSucceed(query->findNearestPoly(p, extents.data(), &filter, &ref, out)) &&
          ref != 0)
        return true;
    }
    return false;
  }

  std::string build(const NavGeometry& geometry);
  /// Takes `data` (allocated with dtAlloc, owned from here on) as the mesh's one tile.
  std::string adopt(unsigned char* data, int size, size_t polygonCount);
};

namespace {

// ---- the build, pass by pass ---------------------------------------------------------

/// What the build passes share: the geometry as Recast's triangles, the grid, the log.
struct BuildInput {
  std::vector<float> verts;
  std::vector<int> tris;
  int nverts = 0;
  int ntris = 0;
  rcConfig cfg{};
  BuildLog log;
  std::string fail(const char* step) const {
    std::string message = std::string("navigation mesh build failed: ") + step;
    if (!log.errors.empty()) message += " (" + log.errors + ")";
    return message;
  }
};

/// Input: the triangles of the geometry, with the boxes that are not upright as triangles
/// too (upright ones are added as spans later).
std::string inputTriangles(const NavGeometry& geometry, BuildInput& in) {
  if (geometry.indices.size() % 3 != 0) return "the triangle index count is not a multiple of 3";
  for (uint32_t i : geometry.indices) {
    if (i >= geometry.vertices.size()) return "a triangle index is out of range";
  }
  std::vector<float>& verts = in.verts;
  std::vector<int>& tris = in.tris;
  verts.reserve(geometry.boxes.size() * 24 + geometry.vertices.size() * 3);
  tris.reserve(geometry.boxes.size() * 36 + geometry.indices.size());
  for (const NavBox& box : geometry.boxes) {
    if (!isUpright(box)) appendBox(box, verts, tris);
  }
  const int firstVertex = static_cast<int>(verts.size() / 3);
  for (const Vec3& v : geometry.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
  for (uint32_t i : geometry.indices) tris.push_back(firstVertex + static_cast<int>(i));
  for (float f : verts) {
    if (!std::isfinite(f)) return "the geometry has a non-finite coordinate";
  }
  in.nverts = static_cast<int>(verts.size() / 3);
  in.ntris = static_cast<int>(tris.size() / 3);
  if (in.ntris == 0 && geometry.boxes.empty()) return "no static geometry to build from";
  return {};
}

/// The grid: cells from the settings, bounds around every triangle and box.
std::string planGrid(const NavGeometry& geometry, const NavMeshSettings& s, BuildInput& in) {
  rcConfig& cfg = in.cfg;
  cfg.cs = s.cellSize;
  cfg.ch = s.cellSize * 0.5f;
  cfg.walkableSlopeAngle = s.maxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  Vec3 lo{1e30f}, hi{-1e30f};
  for (int i = 0; i < in.nverts; ++i) {
    const Vec3 p{in.verts[i * 3], in.verts[i * 3 + 1], in.verts[i * 3 + 2]};
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  for (const NavBox& box : geometry.boxes) {
    const Mat3 r = glm::mat3_cast(glm::normalize(box.rotation));
    Vec3 e{0.0f};
    for (int axis = 0; axis < 3; ++axis) e += glm::abs(r[axis]) * std::abs(box.halfExtents[axis]);
    lo = glm::min(lo, box.center - e);
    hi = glm::max(hi, box.center + e);
  }
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(lo[k]) || !std::isfinite(hi[k]))
      return "the geometry has a non-finite coordinate";
    cfg.bmin[k] = lo[k];
    cfg.bmax[k] = hi[k];
  }
  // Room above the highest surface, so that its spans have clearance.
  cfg.bmax[1] += s.agentHeight;
  // The grid's size in floating point first: Recast converts it to int, which is undefined
  // for extents of billions of cells.
  const double cellsX = (static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs + 0.5;
  const double cellsZ = (static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs + 0.5;
  if (!(cellsX * cellsZ <= kMaxGridCells) || !std::isfinite(cellsX * cellsZ)) {
    auto count = [](double cells) {
      return cells < 1e15 ? std::to_string(static_cast<long long>(cells)) : std::to_string(cells);
    };
    return "the geometry spans " + count(cellsX) + " x " + count(cellsZ) +
           " cells: too large for cellSize " + std::to_string(s.cellSize);
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0) return "the geometry has no horizontal extent";
  return {};
}

/// Rasterise: the triangles and boxes into a voxel heightfield, then keep the spans an
/// agent can stand on.
std::string rasterise(const NavGeometry& geometry, const NavMeshSettings& s, BuildInput& in,
                      std::unique_ptr<rcHeightfield, HeightfieldFree>& solid) {
  const rcConfig& cfg = in.cfg;
  solid.reset(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&in.log, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                     cfg.cs, cfg.ch))
    return in.fail("heightfield");
  std::vector<unsigned char> areas(static_cast<size_t>(in.ntris), RC_NULL_AREA);
  rcMarkWalkableTriangles(&in.log, cfg.walkableSlopeAngle, in.verts.data(), in.nverts,
                          in.tris.data(), in.ntris, areas.data());
  if (!rcRasterizeTriangles(&in.log, in.verts.data(), in.nverts, in.tris.data(), areas.data(),
                            in.ntris, *solid, cfg.walkableClimb))
    return in.fail("rasterisation");
  for (const NavBox& box : geometry.boxes) {
    const bool added = isUpright(box)
                           ? addUprightBox(box, in.log, *solid, cfg.walkableClimb)
                           : fillBox(box, s.agentHeight, in.log, *solid, cfg.walkableClimb);
    if (!added) return in.fail("box spans");
  }
  rcFilterLowHangingWalkableObstacles(&in.log, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&in.log, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&in.log, cfg.walkableHeight, *solid);
  return {};
}

/// Regions: the walkable spans, eroded by the agent radius, split into regions.
std::string partition(BuildInput& in, std::unique_ptr<rcHeightfield, HeightfieldFree>& solid,
                      std::unique_ptr<rcCompactHeightfield, CompactFree>& chf) {
  const rcConfig& cfg = in.cfg;
  chf.reset(rcAllocCompactHeightfield());
  if (!chf ||
      !rcBuildCompactHeightfield(&in.log, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return in.fail("compact heightfield");
  solid.reset();
  if (!rcErodeWalkableArea(&in.log, cfg.walkableRadius, *chf)) return in.fail("erosion");
  // Layer regions: close to watershed quality for level geometry, at a fraction of the cost.
  // Monotone regions: the cheapest partition, with no holes for the polygon step to stitch
  // (layer regions around 40 obstacles cost ten times as much there). Their long polygons
  // do not show in paths, which are pulled straight through the corridor.
  if (!rcBuildRegionsMonotone(&in.log, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return in.fail("regions");
  return {};
}

/// Polygons: the regions' contours traced and turned into convex polygons.
std::string buildPolygons(BuildInput& in, rcCompactHeightfield& chf,
                          std::unique_ptr<rcPolyMesh, PolyMeshFree>& poly) {
  const rcConfig& cfg = in.cfg;
  std::unique_ptr<rcContourSet, ContoursFree> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&in.log, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return in.fail("contours");
  poly.reset(rcAllocPolyMesh());
  if (!poly || !rcBuildPolyMesh(&in.log, *contours, cfg.maxVertsPerPoly, *poly))
    return in.fail("polygons");
  if (poly->npolys == 0) return "no walkable surface in the geometry";
  if (poly->nverts >= 0xffff) return "the navigation mesh has too many vertices for one tile";
  // Detour's default filter rejects polygons without flags.
  for (int i = 0; i < poly->npolys; ++i) poly->flags[i] = kWalkableFlag;
  return {};
}

/// Detour's data of the single tile, from the polygons.
std::string detourData(const BuildInput& in, const NavMeshSettings& s, rcPolyMesh& poly,
                       unsigned char*& data, int& size) {
  dtNavMeshCreateParams params{};
  params.verts = poly.verts;
  params.vertCount = poly.nverts;
  params.polys = poly.polys;
  params.polyAreas = poly.areas;
  params.polyFlags = poly.flags;
  params.polyCount = poly.npolys;
  params.nvp = poly.nvp;
  // No detail mesh: Detour then triangulates the polygons themselves. Level geometry is
  // made of planar faces, which the polygons already follow, and the detail pass would
  // be a third of the build time.
  // Metres here, cells in rcConfig.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, poly.bmin);
  rcVcopy(params.bmax, poly.bmax);
  params.cs = in.cfg.cs;
  params.ch = in.cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &data, &size)) return in.fail("Detour data");
  return {};
}

}  // namespace

std::string NavMesh::Impl::build(const NavGeometry& geometry) {
  const NavMeshSettings& s = settings;
  if (std::string bad = checkSettings(s); !bad.empty()) return bad;
  BuildInput in;
  std::unique_ptr<rcHeightfield, HeightfieldFree> solid;
  std::unique_ptr<rcCompactHeightfield, CompactFree> chf;
  std::unique_ptr<rcPolyMesh, PolyMeshFree> poly;
  unsigned char* data = nullptr;
  int size = 0;
  if (std::string bad = inputTriangles(geometry, in); !bad.empty()) return bad;
  if (std::string bad = planGrid(geometry, s, in); !bad.empty()) return bad;
  if (std::string bad = rasterise(geometry, s, in, solid); !bad.empty()) return bad;
  if (std::string bad = partition(in, solid, chf); !bad.empty()) return bad;
  if (std::string bad = buildPolygons(in, *chf, poly); !bad.empty()) return bad;
  if (std::string bad = detourData(in, s, *poly, data, size); !bad.empty()) return bad;
  baked.assign(data, data + size);
  if (std::string bad = adopt(data, size, static_cast<size_t>(poly->npolys)); !bad.empty())
    return in.fail(bad.c_str());
  return {};
}

std::string NavMesh::Impl::adopt(unsigned char* data, int size, size_t polygonCount) {
  std::unique_ptr<dtNavMesh, NavMeshFree> nav(dtAllocNavMesh());
  if (!nav) {
    dtFree(data);
    return "Detour mesh";
  }
  if (dtStatusFailed(nav->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return "Detour mesh";
  }
  std::unique_ptr<dtNavMeshQuery, QueryFree> q(dtAllocNavMeshQuery());
  if (!q || dtStatusFailed(q->init(nav.get(), kQueryNodes))) return "Detour query";
  mesh = std::move(nav);
  query = std::move(q);
  polygons = polygonCount;
  return {};
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

bool NavMesh::build(const NavGeometry& geometry, const NavMeshSettings& settings,
                    Diagnostics& diags) {
  clear();
  impl_->settings = settings;
  std::string message = impl_->build(geometry);
  if (message.empty()) return true;
  diags.add({}, 0, 0, {}, std::move(message));
  return false;
}

bool NavMesh::build(const NavGeometry& geometry, const NavMeshSettings& settings) {
  Diagnostics ignored;
  return build(geometry, settings, ignored);
}

void NavMesh::clear() {
  impl_->baked.clear();
  impl_->query.reset();
  impl_->mesh.reset();
  impl_->polygons = 0;
}

std::uint64_t NavMesh::key(const NavGeometry& geometry, const NavMeshSettings& settings) {
  Fnv f;
  f.u64(kBakedVersion);
  f.u64(DT_NAVMESH_VERSION);
  for (float v : {settings.agentRadius, settings.agentHeight, settings.maxClimb, settings.maxSlope,
                  settings.cellSize})
    f.f32(v);
  f.u64(geometry.boxes.size());
  for (const NavBox& b : geometry.boxes) {
    for (int k = 0; k < 3; ++k) f.f32(b.center[k]);
    for (int k = 0; k < 3; ++k) f.f32(b.halfExtents[k]);
    for (int k = 0; k < 4; ++k) f.f32(b.rotation[k]);
  }
  f.u64(geometry.vertices.size());
  for (const Vec3& v : geometry.vertices)
    for (int k = 0; k < 3; ++k) f.f32(v[k]);
  f.u64(geometry.indices.size());
  for (uint32_t i : geometry.indices) f.u64(i);
  return f.h;
}

std::vector<std::uint8_t> NavMesh::bake(std::uint64_t key) const {
  if (!isBuilt()) return {};
  const dtNavMesh& nav = *impl_->mesh;
  const dtMeshTile* tile = nav.getTile(0);
  if (!tile || !tile->data || tile->dataSize <= 0) return {};
  // Detour links polygons inside the data it was given when the tile was added; the file
  // keeps the data as it was created, so a load adds it afresh.
  return writeBakedFile(key, {impl_->baked.data(), static_cast<size_t>(tile->dataSize)});
}

bool NavMesh::loadBaked(std::span<const std::uint8_t> bytes, std::uint64_t key,
                        const NavMeshSettings& settings, std::string_view file,
                        Diagnostics& diags) {
  clear();
  impl_->settings = settings;
  auto refuse = [&](std::string why) {
    diags.add(std::string(file), 0, 0, {}, std::move(why));
    return false;
  };
  const std::optional<std::span<const std::uint8_t>> found =
      readBakedFile(bytes, key, file, diags);
  if (!found) return false;
  const std::span<const std::uint8_t> tile = *found;
  dtMeshHeader header;
  std::memcpy(&header, tile.data(), sizeof header);
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
  if (!data) return refuse("out of memory");
  std::memcpy(data, tile.data(), tile.size());
  impl_->baked.assign(tile.begin(), tile.end());
  if (std::string bad =
          impl_->adopt(data, static_cast<int>(tile.size()), static_cast<size_t>(header.polyCount));
      !bad.empty()) {
    clear();
    return refuse(bad + " refused the file");
  }
  return true;
}

bool NavMesh::loadBaked(std::span<const std::uint8_t> bytes, std::uint64_t key,
                        const NavMeshSettings& settings) {
  Diagnostics ignored;
  return loadBaked(bytes, key, settings, {}, ignored);
}

bool NavMesh::isBuilt() const { return impl_->query != nullptr; }
const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }
size_t NavMesh::polygonCount() const { return impl_->polygons; }

void NavMesh::collectTriangles(std::vector<Vec3>& triangles) const {
  triangles.clear();
  if (!isBuilt()) return;
  const dtNavMesh& nav = *impl_->mesh;
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav.getTile(t);
    if (!tile || !tile->header) continue;
    auto vertex = [&](int i) {
      return Vec3{tile->verts[i * 3], tile->verts[i * 3 + 1], tile->verts[i * 3 + 2]};
    };
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      // A convex polygon as a fan from its first corner.
      for (int k = 2; k < poly.vertCount; ++k) {
        triangles.push_back(vertex(poly.verts[0]));
        triangles.push_back(vertex(poly.verts[k - 1]));
        triangles.push_back(vertex(poly.verts[k]));
      }
    }
  }
}

std::optional<Vec3> NavMesh::nearestPoint(const Vec3& point) const {
  if (!isBuilt()) return std::nullopt;
  dtPolyRef ref = 0;
  float p[3];
  if (!impl_->nearest(point, ref, p)) return std::nullopt;
  return Vec3{p[0], p[1], p[2]};
}

bool NavMesh::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  if (!isBuilt()) return false;
  const Impl& m = *impl_;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (!m.nearest(from, startRef, start) || !m.nearest(to, endRef, end)) return false;
  int count = 0;
  if (dtStatusFailed(m.query->findPath(startRef, endRef, start, end, &m.filter, m.path.data(),
                                       &count, kMaxPathPolys)) ||
      count == 0)
    return false;
  if (m.path[static_cast<size_t>(count - 1)] != endRef) {
    // A partial path: end at the point of its last polygon closest to the destination.
    m.query->closestPointOnPoly(m.path[static_cast<size_t>(count - 1)], end, end, nullptr);
  }
  int cornerCount = 0;
  if (dtStatusFailed(m.query->findStraightPath(start, end, m.path.data(), count, m.straight.data(),
                                               m.straightFlags.data(), m.straightRefs.data(),
                                               &cornerCount, kMaxCorners, 0)))
    return false;
  for (int i = 0; i < cornerCount; ++i) {
    const float* c = &m.straight[static_cast<size_t>(i) * 3];
    corners.push_back({c[0], c[1], c[2]});
  }
  return !corners.empty();
}

std::vector<Vec3> NavMesh::findPath(const Vec3& from, const Vec3& to) const {
  std::vector<Vec3> corners;
  findPath(from, to, corners);
  return corners;
}

}  // namespace sf
